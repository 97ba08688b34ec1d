/*
 * Keeps the object tree and the fields page in step, in both directions. A selection in the tree
 * reaches ShowObject, which fills the grids and places the focus; the page answers through the
 * callbacks of BuildContext, which move the tree's current node, change a node's image or reorder
 * the field nodes. Callbacks that move the current node block the signals of the tree and its
 * selection model, or the move would come back as a new selection. The current table and field are
 * read through one CurrentSelection, which this object owns.
 */
#include "shell/FieldEditors.h"

#include "configuration/FieldGridModel.h"
#include "configuration/FieldTagPanels.h"
#include "configuration/FieldsPage.h"
#include "configuration/UnsupportedFieldsPage.h"
#include "engine/BVP.h"
#include "platform/DbKinds.h"
#include "platform/gui/HandlerGuard.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreeIcons.h"
#include "shell/ObjectTreePanel.h"
#include "shell/ShowAgainMessages.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace brimvale::shell
{

using configuration::FieldsPage;

// The selection is built from m_host, not from the moved-from parameter, so m_host has to stay
// declared before m_selection in the class.
FieldEditors::FieldEditors(FieldEditorsHost host)
    : QObject(host.owner), m_host(std::move(host)),
      m_selection(std::make_unique<CurrentSelection>(m_host.workbench.engine,
                                                     *m_host.workbench.objectKinds))
{
    BuildContext();
    if (QAction* saveDefault = m_host.saveDefault)
        connect(saveDefault, &QAction::triggered, this,
                platform::Guarded<>([this] { SaveDefault1Click(); }));
}

// Defined here because the header only forward-declares CurrentSelection, and unique_ptr needs the
// complete type to delete it.
FieldEditors::~FieldEditors() = default;

// Callbacks that capture this are valid only while this object lives, so the page must not call
// them after it is gone. Those that capture w work on their own copy of the services.
void FieldEditors::BuildContext()
{
    const WorkbenchServices w = m_host.workbench;
    configuration::FieldEditorContext c;
    c.engine = w.engine;
    c.currentTable = [this] { return m_selection->GetCurrentTable(); };
    c.currentField = [this] { return m_selection->GetCurrentField(); };
    c.setBookmark = [this] { m_selection->SetBookmark(); };
    c.gotoBookmark = [this] { m_selection->GotoBookmark(); };
    // The two arguments have opposite precedence: a type found in the message table overrides the
    // caller's, while a text from the caller overrides the stored one.
    c.showAgainMessage = [w](int id, MsgDlgType type, const QString& text) {
        const std::optional<ShowAgainText> entry = showAgainEntry(id);
        w.showAgainMessage(id, entry ? entry->type : type,
                           text.isEmpty() ? showAgainMessageText(id) : text);
    };
    c.updateStatusBar = m_host.updateStatusBar;
    // Without an engine the answer is false. With an engine but no project the check still runs,
    // on the database count and an empty type.
    c.isMySql = [w] {
        const BVPPtr engine = w.engine();
        const BVPProjectPtr project = engine ? engine->Project() : nullptr;
        const BVPDatabasePtr db = project ? project->Database() : nullptr;
        return engine && platform::IsMySQL(QString(), engine->DatabaseCount(), db != nullptr,
                                           db ? db->DatabaseType() : QString());
    };
    c.loadAutoUpdateValues = m_host.loadAutoUpdateValues;
    c.selectTreeField = [this](const QString& table, const QString& field) {
        QTreeWidgetItem* node = FieldNode(table, field);
        QTreeWidget* tree = m_host.objectTree->TreeView1();
        if (!node || tree->currentItem() == node)
            return;
        // With the selection model silent, the view is not told of the new current item either, so
        // the viewport is repainted by hand below.
        const QSignalBlocker blockTree(tree);
        const QSignalBlocker blockSelection(tree->selectionModel());
        tree->setCurrentItem(node);
        tree->viewport()->update();
    };
    c.setTreeFieldImage = [this](const QString& table, const QString& field, int image) {
        if (QTreeWidgetItem* node = FieldNode(table, field))
            node->setData(0, tree_role::Image, image);
    };
    c.updateTreeFieldOrder = [this] { UpdateTreeFieldOrder(); };
    c.showExpressionHint = [w](const QString& text, int id) {
        if (text.trimmed().isEmpty())
            return;
        w.showAgainMessage(id, MsgDlgType::Information, expressionHintText(id));
    };
    // Painting and timers go on while user input stays queued, so no click or key starts another
    // command in the middle of the work.
    c.yield = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    c.addKeyField = [](const BVPTablePtr& table, const QString& field) {
        CurrentSelection::AddKeyField(table, field);
    };
    c.removeKeyField = [](const BVPTablePtr& table, const QString& field) {
        CurrentSelection::RemoveKeyField(table, field);
    };
    c.images = [](int image) { return ObjectTreeIcon(image); };
    c.showPropertyEditor = w.showPropertyEditor;
    FieldsPage& page = *m_host.fieldsPage;
    page.SetContext(std::move(c));
    if (m_host.unsupportedPage)
        page.SetUnsupportedPage(m_host.unsupportedPage);
}

// Names are compared without regard to case. An unknown table gives a null object, which ends the
// loop before its first pass and returns null.
QTreeWidgetItem* FieldEditors::FieldNode(const QString& table, const QString& field) const
{
    QTreeWidgetItem* object = m_host.objectTree->FindTableNode(table);
    for (int i = 0; object && i < object->childCount(); ++i) {
        if (object->child(i)->text(0).compare(field, Qt::CaseInsensitive) == 0)
            return object->child(i);
    }
    return nullptr;
}

// Takes the field nodes off the object's node and puts them back in the engine's order. With nodes
// C, A, X, B and engine fields A, B, C the result is A, B, C, X, since X is no field.
void FieldEditors::UpdateTreeFieldOrder()
{
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    QTreeWidgetItem* node = tree->currentItem();
    if (node && ObjectTreePanel::LevelOf(node) == TreeLevel::Field)
        node = node->parent();
    // The order is applied only when the tree stands on the engine's current table, or on one of
    // its fields; otherwise the fields would be matched against another object's nodes.
    const BVPTablePtr table = m_selection->GetCurrentTable();
    if (!node || !table || ObjectTreePanel::LevelOf(node) != TreeLevel::Object ||
        node->text(0) != table->TblName())
        return;
    const CurrentSelection::BookmarkGuard bookmark(*m_selection);
    // Remembered before the children are taken, because removing the current node makes the tree
    // choose another current item.
    QTreeWidgetItem* selected = tree->currentItem();
    const QSignalBlocker blockTree(tree);
    const QSignalBlocker blockSelection(tree->selectionModel());
    tree->setUpdatesEnabled(false);
    // Painting resumes on every way out, and before the signal blockers are released, as locals
    // are destroyed in reverse order.
    const auto resume = qScopeGuard([tree] { tree->setUpdatesEnabled(true); });
    // The field nodes in the engine's order, each moved once; nodes of no field keep their
    // place after them.
    QHash<QString, QTreeWidgetItem*> nodes;
    const QList<QTreeWidgetItem*> children = node->takeChildren();
    for (QTreeWidgetItem* child : children)
        nodes.insert(child->text(0), child);
    QList<QTreeWidgetItem*> ordered;
    ordered.reserve(children.size());
    const BVPFieldsPtr fields = table->Fields();
    // The engine's field list counts from 1. Taking a node out of the hash leaves there just the
    // nodes that match no field, which the next loop appends in their old order.
    for (int i = 1; i <= fields->Count(); ++i) {
        if (QTreeWidgetItem* child = nodes.take(fields->ItemAt(i)->FldName()))
            ordered << child;
    }
    for (QTreeWidgetItem* child : children) {
        if (nodes.contains(child->text(0)))
            ordered << child;
    }
    node->addChildren(ordered);
    // The current field's node is selected again without the tree's selection handler.
    QTreeWidgetItem* current = FieldNode(table->TblName(), fields->CurrentName());
    // When the current field has no node, the item that was current before the reordering is used
    // again.
    tree->setCurrentItem(current ? current : selected);
}

bool FieldEditors::FieldGridBusy() const
{
    return m_host.fieldsPage->FieldGridBusy();
}

void FieldEditors::ShowObject(const QString& name, bool fieldNode)
{
    FieldsPage& page = *m_host.fieldsPage;
    // The name is read before the grid fills, so the focus goes to the field chosen in the tree
    // even if filling changes the current field.
    const BVPFieldPtr field = fieldNode ? m_selection->GetCurrentField() : nullptr;
    const QString fieldName = field ? field->FldName() : QString();
    page.UpdateFGridIdx();
    page.SetFieldGridBusy(true);
    // Clears the busy state on the early return below as well; left set, it would make
    // FieldGridBusy report a fill that has ended.
    const auto idle = qScopeGuard([&page] { page.SetFieldGridBusy(false); });
    if (!page.ShowFieldGrid(name, true))
        return;
    QTabWidget* pages = m_host.gridTabs;
    if (configuration::UnsupportedFieldsPage* unsupported = m_host.unsupportedPage) {
        // The tab shows only when there are unsupported fields to list. The index is -1 when the
        // page is not among the tabs, and then no tab is touched.
        const bool rows = unsupported->UnsupportedModel()->rowCount() > 0;
        if (const int index = pages->indexOf(unsupported); index >= 0)
            pages->setTabVisible(index, rows);
        if (rows)
            unsupported->BestFit();
    }
    QTreeView* grid = page.FieldGrid();
    const int first = page.Columns().Column("FieldNameColumn");
    // Columns are fitted only for an object node, so stepping through the field nodes of a table
    // leaves the column widths alone.
    if (!fieldNode) {
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            grid->resizeColumnToContents(column);
    }
    if (page.FocusedRow() >= 0 && first >= 0)
        grid->setCurrentIndex(grid->model()->index(page.FocusedRow(), first));
    if (fieldNode && !fieldName.isEmpty())
        page.FocusField(fieldName);
    else if (!fieldNode)
        page.TagPanels()->RefreshTagToolbars(); // the pages follow the object's current field
}

void FieldEditors::SaveDefault1Click()
{
    const BVPPtr engine = m_host.workbench.engine();
    if (!engine || !engine->ProjectOpen())
        return;
    // A failed save is reported with the engine's own error text; without an open project the
    // command does nothing.
    if (!engine->SaveDefaults())
        ShowError(engine->LastError());
}

} // namespace brimvale::shell
