/*
 * Shows the relationships of the current object in a grid and carries them through the diagram
 * editor and back. Attach supplies the services and the row table, SetControls the grid and the
 * order model; until then the methods here mostly do nothing. An accepted edit flows in three
 * steps: the rows are rebuilt from the editor, the object's relationships are deleted from the
 * engine, and the rows are added to it one by one. Rows the engine refuses leave the table, so the
 * grid ends up showing what was written.
 */
#include "database/RelationshipsPanel.h"

#include "engine/BVP.h"
#include "platform/CommaText.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace brimvale::database
{

using configuration::RelationshipRow;
using configuration::RelationshipTable;

RelationshipsPanel::RelationshipsPanel(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_toolbar(new QToolBar),
      m_edit(new QAction(tr("Modify..."), this))
{
    setObjectName("RelationshipsPanel");
    m_toolbar->setObjectName("tbRelationship");
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Marks the place where SetControls inserts the move buttons, ahead of "Modify..."; hidden
    // while there are none.
    m_orderSeparator = m_toolbar->addSeparator();
    m_orderSeparator->setVisible(false);
    m_edit->setObjectName("dxBarBtnEditRelationships");
    m_edit->setToolTip(tr("Modify..."));
    m_edit->setIconText(m_edit->text());
    m_toolbar->addAction(m_edit);
    connect(m_edit, &QAction::triggered, this,
            platform::Guarded([this] { dxBarBtnEditRelationshipsClick(); }));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_toolbar);
}

// The table is kept as a plain pointer and not owned, so it must outlive its use by the panel.
// While it is null, "Modify..." does nothing.
void RelationshipsPanel::Attach(RelationshipsHost host, RelationshipTable* table)
{
    m_host = std::move(host);
    m_table = table;
}

// Meant to be called once, since each call with a grid and an order connects modelReset again.
// Without a grid the move buttons are still placed.
void RelationshipsPanel::SetControls(QTableView* grid, configuration::RelationshipOrder* order,
                                     const QList<QWidget*>& moves)
{
    m_grid = grid;
    m_order = order;
    for (QWidget* move : moves)
        m_toolbar->insertWidget(m_orderSeparator, move);
    m_orderSeparator->setVisible(!moves.isEmpty());
    if (!grid)
        return;
    m_layout->addWidget(grid, 1);
    if (order)
        connect(order, &QAbstractItemModel::modelReset, this, [this] { FitColumns(); });
    FitColumns();
}

void RelationshipsPanel::FitColumns()
{
    if (!m_grid)
        return;
    m_grid->resizeColumnsToContents();
    m_grid->resizeRowsToContents();
    m_grid->viewport()->update();
}

void RelationshipsPanel::RegisterCommands(platform::CommandRegistry& registry)
{
    registry.Place(m_edit, QString(), QString());
}

int RelationshipsPanel::FocusedRow() const
{
    if (!m_order || !m_grid || !m_grid->selectionModel())
        return -1;
    const QModelIndex current = m_grid->selectionModel()->currentIndex();
    // Grid rows are positions in Seq order, not rows of the table, so the number is translated
    // before it leaves the panel.
    return current.isValid() ? m_order->SourceRow(current.row()) : -1;
}

void RelationshipsPanel::FocusRow(int row)
{
    if (!m_order || !m_grid)
        return;
    const int position = m_order->Position(row);
    // A row without a position in the order leaves the focus where it was.
    if (position < 0)
        return;
    // The index belongs to m_order, so the grid must show that model directly, with no other proxy
    // between.
    m_grid->setCurrentIndex(m_order->index(position, RelationshipTable::MasterTable));
}

void RelationshipsPanel::dxBarBtnEditRelationshipsClick()
{
    // Each callback may be empty and each may return null; in either case the command ends
    // quietly.
    const configuration::TableEditorContext& c = m_host.editors;
    const BVPTablePtr table = c.currentTable ? c.currentTable() : nullptr;
    const BVPPtr engine = c.engine ? c.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!table || !project || !m_table)
        return;
    // Below the Tables grid the panel is for the focused row's object: a folder's row is none,
    // and the last object shown is not edited under its name.
    if (const std::optional<QString> shown =
            m_host.panelObject ? m_host.panelObject() : std::nullopt;
        shown && shown->compare(table->TblName()) != 0)
        return;
    const QString name = table->TblName();

    TfrmRelationships editor(m_host, window());
    editor.SetCaption(name);
    // The editor works on fresh copies, so cancelling leaves the rows untouched.
    for (int row = 0; row < m_table->Count(); ++row) {
        const RelationshipRow& values = m_table->RowAt(row);
        auto relationship = std::make_shared<TRelationship>();
        relationship->MasterTbl = values.masterTable;
        relationship->DetailTbl = values.detailTable;
        relationship->MasterFlds = values.masterFields;
        relationship->DetailFlds = values.detailFields;
        relationship->Integrity = values.integrity;
        relationship->Update = values.update;
        relationship->Delete = values.del;
        relationship->Seq = values.seq;
        editor.AddLink(relationship);
    }
    // Without rows no AddLink call names the object, so it is put into the diagram by itself.
    if (m_table->Count() == 0)
        editor.AddTable(name, ItemType::itOriginal);
    const bool accepted = runEditor ? runEditor(editor) : editor.Execute();
    if (!accepted)
        return;

    // The editor's relationships become the rows, written to the engine only below: a row of
    // two other objects whose relationship exists already must not overwrite it.
    if (m_grid)
        m_grid->setUpdatesEnabled(false);
    // Taken from the editor before the old rows are cleared.
    const std::vector<TRelationship> relationships = editor.GetRelationships();
    m_table->Clear();
    int tag = m_table->Tag();
    for (size_t k = 0; k < relationships.size(); ++k) {
        const TRelationship& r = relationships[k];
        RelationshipRow row;
        row.id = int(k);
        row.masterTable = r.MasterTbl;
        row.detailTable = r.DetailTbl;
        row.masterFields = r.MasterFlds;
        row.detailFields = r.DetailFlds;
        row.integrity = r.Integrity;
        row.update = r.Update;
        row.del = r.Delete;
        // A Seq of 0 marks a new relationship. With a tag of 7, two new ones get 7 and 8, and 9 is
        // stored as the next tag. The engine's own Seq replaces these numbers below once the
        // relationship is found there.
        row.seq = r.Seq != 0 ? r.Seq : tag++;
        m_table->Append(row, false);
    }
    m_table->SetTag(tag);
    if (m_grid)
        m_grid->setUpdatesEnabled(true);

    // Only this object's relationships are replaced; those between other objects stay.
    for (int i = project->RelationshipCount(); i >= 1; --i) {
        // The engine counts from 1, and going backwards keeps the lower indexes valid: deleting
        // number 3 does not shift 2 or 1.
        const BVPRelationshipPtr r = project->Relationship(i);
        if (r && (r->MasterTable() == name || r->DetailTable() == name))
            project->DeleteRelationship(r->MasterTable(), r->DetailTable());
    }
    // The step is at the end of the body: after RemoveRow the next row has moved into the same
    // index and must not be skipped.
    for (int row = 0; row < m_table->Count();) {
        RelationshipRow values = m_table->RowAt(row);
        if (!project->AddRelationship(values.masterTable, values.detailTable)) {
            // An existing relationship of two other objects keeps its options, Seq and
            // fields; the grid holds only what was written.
            m_table->RemoveRow(row);
            continue;
        }
        if (const BVPRelationshipPtr r =
                project->FindRelationship(values.masterTable, values.detailTable)) {
            const QStringList master = platform::ParseCommaText(values.masterFields);
            const QStringList detail = platform::ParseCommaText(values.detailFields);
            // Fields are paired by position, and the surplus of a longer list is dropped: "A,B"
            // against "X" sets only A with X.
            for (int k = 0; k < master.size() && k < detail.size(); ++k)
                r->SetFields(master[k], detail[k]);
            r->SetIntegrity(values.integrity);
            r->SetCascadeUpdate(values.update);
            r->SetCascadeDelete(values.del);
            // The row takes over the Seq the engine holds, so the grid's order follows the engine.
            values.seq = r->Seq();
            m_table->SetRow(row, values);
        }
        ++row;
    }
    FitColumns();
}

} // namespace brimvale::database
