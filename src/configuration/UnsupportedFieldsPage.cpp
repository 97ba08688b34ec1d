/*
 * Builds a read-only view shown as a flat grid, with columns for field name, data type and size.
 * The constructor creates the view and its model together, and the rows come from that model.
 * Mouse releases go to a handler that is set from outside after construction, so the view also
 * works without one.
 */
#include "configuration/UnsupportedFieldsPage.h"

#include "configuration/FieldGridModel.h"
#include "configuration/GridColumns.h"
#include "platform/gui/HandlerGuard.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace brimvale::configuration
{

namespace
{

constexpr GridColumnDef UnsupportedColumns[] = {
    {"UnSupFieldNameColumn", "Field Name", "Field"},
    {"UnSupDataTypeColumn", "Data Type", "Field"},
    {"UnSupSizeColumn", "Size", "Field"},
};

class UnsupportedGridView : public QTreeView
{
public:
    std::function<void(Qt::MouseButton, const QPoint&)> m_mouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTreeView::mouseReleaseEvent(event);
        // Without a handler the release ends here, because calling an empty std::function would
        // throw.
        if (!m_mouseUp)
            return;
        const Qt::MouseButton button = event->button();
        const QPoint pos = event->position().toPoint();
        platform::RunGuarded([&] { m_mouseUp(button, pos); });
    }
};

} // namespace

UnsupportedFieldsPage::UnsupportedFieldsPage(QWidget* parent)
    : QWidget(parent), m_grid(new UnsupportedGridView),
      m_model(new FieldGridModel(UnsupportedColumns, true, this))
{
    setObjectName("TabUnsupFields");
    m_grid->setParent(this);
    m_grid->setObjectName("UnSupFieldGrid");
    m_grid->setModel(m_model);
    m_grid->setRootIsDecorated(false);
    m_grid->setUniformRowHeights(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows come sorted by name; the header shows it.
    m_grid->header()->setSortIndicatorShown(true);
    m_grid->header()->setSortIndicator(0, Qt::AscendingOrder);
    // Sorting is not enabled on the view, so the arrow is display only; with clickable sections a
    // click could move it away from the real row order.
    m_grid->header()->setSectionsClickable(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void UnsupportedFieldsPage::SetMouseHandler(
    std::function<void(Qt::MouseButton, const QPoint&)> handler)
{
    // The cast holds because the constructor creates the grid as an UnsupportedGridView; a change
    // of type there must be made here too.
    static_cast<UnsupportedGridView*>(m_grid)->m_mouseUp = std::move(handler);
}

void UnsupportedFieldsPage::BestFit()
{
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_grid->resizeColumnToContents(column);
}

} // namespace brimvale::configuration
