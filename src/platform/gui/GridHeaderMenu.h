#pragma once

#include <QMenu>
#include <QPointer>

class QAction;
class QTreeView;

namespace brimvale::platform
{

// The grids' header menu (FieldGridPopupMenu): Select all / Unselect all of the focused
// column, best fit of that column or of all columns, and auto width. The grid that opens it
// names itself with a tag (2 the table grid, 1 or 3 the field grid); with any other tag, or
// no grid, the column commands do nothing.
class GridHeaderMenu : public QMenu
{
    Q_OBJECT

public:
    static constexpr int TableGridTag = 2;

    explicit GridHeaderMenu(QWidget* parent = nullptr);

    // Sets the target and opens the menu at a global point (only while the grid is shown).
    // selectItems enables Select all and Unselect all.
    void Popup(int tag, QTreeView* grid, int logicalColumn, const QPoint& globalPos,
               bool selectItems);
    // Sets the target without opening the menu.
    void SetTarget(int tag, QTreeView* grid, int logicalColumn, bool selectItems);

    int Tag() const { return m_tag; }
    QTreeView* Target() const;
    int TargetColumn() const { return m_column; }

    QAction* SelectAll() const { return m_selectAll; }
    QAction* UnselectAll() const { return m_unselectAll; }
    QAction* BestFitColumn() const { return m_bestFit; }
    QAction* BestFitAll() const { return m_bestFitAll; }
    QAction* AutoWidth() const { return m_autoWidth; }

    // The column commands, on the current target.
    void Bestfit1Click();
    void Bestfit2Click();
    void dxBarBtnAutoWidthClick();

signals:
    // Select all (true) or Unselect all (false) on the target grid's column, with its tag.
    void SelectAllRequested(int tag, int logicalColumn, bool select);

private:
    QPointer<QTreeView> m_grid;
    int m_tag = 0;
    int m_column = -1;
    QAction* m_selectAll;
    QAction* m_unselectAll;
    QAction* m_bestFit;
    QAction* m_bestFitAll;
    QAction* m_autoWidth;
};

} // namespace brimvale::platform
