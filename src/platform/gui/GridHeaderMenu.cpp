/*
 * Builds a header menu and runs its column commands on a stored target of tag, grid and column.
 * SetTarget stores the target and sets the enabling; Popup calls it before opening the menu, so
 * the commands act on the target set last. Best fit and auto width change the view from here,
 * while the two select entries only emit a signal for a listener to act on.
 */
#include "platform/gui/GridHeaderMenu.h"

#include "platform/gui/BandHeader.h"
#include "platform/gui/HandlerGuard.h"

#include <QTreeView>

namespace brimvale::platform
{

namespace
{

bool IsGridTag(int tag)
{
    return tag == 1 || tag == 2 || tag == 3;
}

} // namespace

GridHeaderMenu::GridHeaderMenu(QWidget* parent)
    : QMenu(parent), m_selectAll(addAction(tr("&Select all"))),
      m_unselectAll(addAction(tr("&Unselect all")))
{
    setObjectName("FieldGridPopupMenu");
    m_selectAll->setObjectName("SelectAll1");
    m_unselectAll->setObjectName("UnselectAll1");
    addSeparator();
    m_bestFit = addAction(tr("&Best fit column"));
    m_bestFit->setObjectName("Bestfit1");
    m_bestFitAll = addAction(tr("Best &fit all columns"));
    m_bestFitAll->setObjectName("Bestfit2");
    m_autoWidth = addAction(tr("&Auto width"));
    m_autoWidth->setObjectName("dxBarBtnAutoWidth");
    // Guarded<> makes a slot without parameters, so the checked state that triggered sends is
    // dropped.
    connect(m_selectAll, &QAction::triggered, this, Guarded<>([this] {
                if (IsGridTag(m_tag) && Target())
                    emit SelectAllRequested(m_tag, m_column, true);
            }));
    connect(m_unselectAll, &QAction::triggered, this, Guarded<>([this] {
                if (IsGridTag(m_tag) && Target())
                    emit SelectAllRequested(m_tag, m_column, false);
            }));
    connect(m_bestFit, &QAction::triggered, this, Guarded<>([this] { Bestfit1Click(); }));
    connect(m_bestFitAll, &QAction::triggered, this, Guarded<>([this] { Bestfit2Click(); }));
    connect(m_autoWidth, &QAction::triggered, this,
            Guarded<>([this] { dxBarBtnAutoWidthClick(); }));
    // Tag 0 is not a grid tag, so all five entries start disabled.
    SetTarget(0, nullptr, -1, false);
}

void GridHeaderMenu::SetTarget(int tag, QTreeView* grid, int logicalColumn, bool selectItems)
{
    m_tag = tag;
    m_grid = grid;
    m_column = logicalColumn;
    setProperty("tag", tag);
    m_selectAll->setEnabled(selectItems);
    m_unselectAll->setEnabled(selectItems);
    const bool columns = IsGridTag(tag) && grid;
    m_bestFit->setEnabled(columns);
    m_bestFitAll->setEnabled(columns);
    m_autoWidth->setEnabled(columns);
}

void GridHeaderMenu::Popup(int tag, QTreeView* grid, int logicalColumn, const QPoint& globalPos,
                           bool selectItems)
{
    SetTarget(tag, grid, logicalColumn, selectItems);
    // The new target stays set even when the menu does not open.
    if (grid && grid->isVisible())
        popup(globalPos);
}

QTreeView* GridHeaderMenu::Target() const
{
    // The QPointer turns null when the grid is destroyed, so a late command finds no target
    // instead of a dangling one.
    return m_grid.data();
}

void GridHeaderMenu::Bestfit1Click()
{
    QTreeView* grid = Target();
    if (!IsGridTag(m_tag) || !grid)
        return;
    // The focused column, found again by its visible position (hidden columns to its left do
    // not count).
    const int focused = grid->currentIndex().isValid() ? grid->currentIndex().column() : m_column;
    // The current cell's column wins over the one the menu was opened on; m_column counts only
    // when no cell is current.
    const int column =
        GetAbsoluteColumnIndex(grid->header(), GetColumnVisibleIndex(grid->header(), focused));
    // The qualifier is needed, as the member BestFitColumn() hides the free function of that name.
    platform::BestFitColumn(grid, column);
}

void GridHeaderMenu::Bestfit2Click()
{
    if (IsGridTag(m_tag))
        platform::BestFitAllColumns(Target());
}

void GridHeaderMenu::dxBarBtnAutoWidthClick()
{
    if (IsGridTag(m_tag))
        platform::AutoWidth(Target());
}

} // namespace brimvale::platform
