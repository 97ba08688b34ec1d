/*
 * Connects the table pages, the object tree and the engine, so that the pages can work through
 * callbacks without knowing the shell. The constructor registers the commands and builds one
 * context of callbacks, which goes to the tables page, the settings page and the options panel.
 * Calls from those pages come back through it and act on the tree, the grid, the current selection
 * or the engine. The remaining methods find the tree node or grid row of an object, copy settings
 * between tables and pass the "apply to all" commands on to the extension dialog.
 */
#include "shell/TableEditors.h"

#include "appearance/AspOptionsPage.h"
#include "appearance/EventsPage.h"
#include "configuration/FieldTagPanels.h"
#include "configuration/FieldsPage.h"
#include "configuration/SettingDialog.h"
#include "configuration/TableOptionsPanel.h"
#include "configuration/TableRules.h"
#include "configuration/TableSettingsPage.h"
#include "configuration/TablesPage.h"
#include "configuration/UnsupportedFieldsPage.h"
#include "database/DbKinds.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreeGridRow.h"
#include "shell/ObjectTreeIcons.h"
#include "shell/ObjectTreePanel.h"
#include "shell/ObjectTreeRules.h"
#include "shell/ShowAgainMessages.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace brimvale::shell
{

using configuration::TableSettingsPage;
using configuration::TablesPage;

// The QObject base reads host.owner before host is moved from. The later members read m_host
// instead, so m_host has to be declared ahead of them in the class.
TableEditors::TableEditors(TableEditorsHost host)
    : QObject(host.owner), m_host(std::move(host)),
      m_selection(std::make_unique<CurrentSelection>(m_host.workbench.engine,
                                                     *m_host.workbench.objectKinds)),
      m_applyCol(new QAction(tr("Apply current property to all rows"), m_host.owner)),
      m_applyRow(new QAction(tr("Apply all properties of current row to all rows"), m_host.owner))
{
    m_applyCol->setObjectName("miApplyColToAll");
    m_applyRow->setObjectName("miApplyRowToAll");
    platform::CommandRegistry& registry = *m_host.registry;
    m_tables = registry.AddCommand(
        {.name = "dxBarBtnTables", .caption = tr("&Tables"), .menu = "ViewMenu", .group = "Pages"},
        this, [this] { m_host.tablesPage->dxBarBtnTablesClick(); });
    registry.AddCommand({.name = "dxBarBtnCopyTableSettings",
                         .caption = tr("Cop&y Table Settings"),
                         .menu = "ToolsMenu",
                         .group = "CopySettings",
                         .before = "dxBarBtnCopyFieldSettings"},
                        this, [this] { dxBarBtnCopyTableSettingsClick(); });
    connect(m_applyCol, &QAction::triggered, this,
            platform::Guarded<>([this] { miApplyColToAllClick(); }));
    connect(m_applyRow, &QAction::triggered, this,
            platform::Guarded<>([this] { miApplyRowToAllClick(); }));
    // No extension dialog provider is set yet, so both apply commands start disabled.
    UpdateApplyCommands();

    BuildContext();
    TablesPage& tables = *m_host.tablesPage;
    TableSettingsPage& settings = *m_host.tableSettingsPage;
    settings.SetTablesPage(&tables);
    settings.SetTableOptionsPanel(m_host.tableOptions);
    connect(&tables, &TablesPage::ShowTableSettingsRequested, this,
            platform::Guarded<>([this] { m_host.tableSettingsPage->ShowTableSettings(); }));
}

TableEditors::~TableEditors() = default;

// The pages received their context in the constructor, before a runner existed, so the completed
// context is handed to all three again. The copy command reads the same runner from m_context.
void TableEditors::SetDialogRunner(std::function<int(QDialog&)> runner)
{
    m_context.execDialog = std::move(runner);
    m_host.tablesPage->SetContext(m_context);
    m_host.tableSettingsPage->SetContext(m_context);
    m_host.tableOptions->SetContext(m_context);
}

// Fills the shared context. Most callbacks capture this and look up the engine or page when
// called, so they follow a changed engine, but they must not be called after this object is gone.
void TableEditors::BuildContext()
{
    configuration::TableEditorContext& c = m_context;
    c.engine = [this] { return m_host.workbench.engine(); };
    c.currentTable = [this] { return m_selection->GetCurrentTable(); };
    c.setBookmark = [this] { m_selection->SetBookmark(); };
    c.gotoBookmark = [this] { m_selection->GotoBookmark(); };
    // The type stored for the id overrides the caller's type, which counts only for an id without
    // an entry. An empty text is replaced by the stored one: id 14 with "" shows the text of
    // NoTablesToGenerate.
    c.showAgainMessage = [this](int id, MsgDlgType type, const QString& text) {
        const std::optional<ShowAgainText> entry = showAgainEntry(id);
        m_host.workbench.showAgainMessage(id, entry ? entry->type : type,
                                          text.isEmpty() ? showAgainMessageText(id) : text);
    };
    c.objectKind = [this](const QString& name) {
        return int(m_host.workbench.objectKinds->KindOf(name));
    };
    c.loadedTables = [this] { return m_selection->LoadedTables(); };
    // Without an engine nothing is loaded. The wait cursor object lives until LoadTable returns or
    // throws.
    c.loadTable = [this](const QString& name) {
        const BVPPtr engine = m_host.workbench.engine();
        if (!engine)
            return;
        const platform::WaitCursor wait;
        engine->LoadTable(name);
    };
    // The node and the row are looked up separately and either may be null; both are passed on as
    // found. Unlike SelectTreeNode, selecting here leaves the tree's signals on.
    c.updateTableNode = [this](const BVPTablePtr& table, bool select) {
        if (!table)
            return;
        QTreeWidgetItem* node = TreeNodeByKind(*table);
        configuration::TableGridRow* row = GridRowOf(*table);
        if (node && select)
            m_host.objectTree->TreeView1()->setCurrentItem(node);
        m_host.objectTree->UpdateTableNode(table, node, row);
    };
    c.updateTreeChecks = [this](const QString& name) { m_host.objectTree->UpdateTreeChecks(name); };
    c.updateTreeViewOrder = [this](const QString& category) {
        m_host.objectTree->UpdateTreeViewOrder(category);
    };
    c.selectTreeNode = [this](const QString& category, const QString& name) {
        SelectTreeNode(category, name);
    };
    // The flag is inverted: true means a batch of changes begins, so repainting is switched off
    // until the call with false.
    c.treeUpdating = [this](bool updating) {
        m_host.objectTree->TreeView1()->setUpdatesEnabled(!updating);
    };
    c.updateStatusBar = [this] { m_host.updateStatusBar(); };
    c.images = [](int image) { return ObjectTreeIcon(image); };
    c.settings = m_host.workbench.settings;
    // The sort text depends on the quote characters of the database, which come from the project's
    // quote setting and the database type. Without a project or database both quotes are empty, so
    // a text is still produced.
    c.sortText = [this](const BVPTable& table) {
        const BVPPtr engine = m_host.workbench.engine();
        const BVPProjectPtr project = engine ? engine->Project() : nullptr;
        if (!project || !project->Database())
            return ObjectTreeRules::SortText(table, QString(), QString());
        const BVPDatabasePtr db = project->Database();
        QString start, end;
        database::GetSQLQuote(
            project->SqlQuote(),
            database::GetDbType(engine->DatabaseCount(), db->DatabaseVersion(), db->DatabaseType()),
            start, end);
        return ObjectTreeRules::SortText(table, start, end);
    };
    // Rows sit one level below the category rows. The cast skips children of another row type, and
    // the model is refreshed once, after all sort texts are renewed.
    c.refreshGridRows = [this] {
        TablesPage& page = *m_host.tablesPage;
        for (int g = 0; g < page.TopLevelRowCount(); ++g) {
            configuration::TableGridRow* group = page.TopLevelRow(g);
            for (int i = 0; i < group->childCount(); ++i) {
                if (auto* row = dynamic_cast<ObjectTreeGridRow*>(group->child(i)))
                    row->SetSortText(m_context.sortText(*row->Table()));
            }
        }
        page.Model()->RefreshAll();
    };
    // The text only decides whether a hint is due: a blank expression needs none. The message
    // shown comes from the id, not from this text.
    c.showExpressionHint = [this](const QString& text, int id) {
        if (text.trimmed().isEmpty())
            return;
        m_host.workbench.showAgainMessage(id, MsgDlgType::Information, expressionHintText(id));
    };
    c.showPropertyEditor = m_host.workbench.showPropertyEditor;
    c.showTablesTab = [this] {
        QTabWidget* pages = m_host.gridTabs;
        // indexOf() gives -1 for a page that is not in this tab widget, and such a page is
        // skipped.
        auto show = [pages](QWidget* page, bool shown) {
            const int index = pages->indexOf(page);
            if (index >= 0)
                pages->setTabVisible(index, shown);
        };
        // The Tables tab is made visible before the others are hidden, so there is a tab to fall
        // back on while the current one disappears.
        show(m_host.tablesPage, true);
        for (QWidget* page : std::initializer_list<QWidget*>{
                 m_host.fieldsPage, m_host.tableSettingsPage, m_host.codePage})
            show(page, false);
        // This page is found by its object name and may be absent, in which case there is nothing
        // to hide.
        if (QWidget* unsupported = pages->findChild<QWidget*>("TabUnsupFields"))
            show(unsupported, false);
        pages->setCurrentWidget(m_host.tablesPage);
        m_host.showGrids();
    };
    // The context is handed out last, once the callbacks above are all assigned.
    m_host.tablesPage->SetContext(c);
    m_host.tableSettingsPage->SetContext(c);
    m_host.tableOptions->SetContext(c);
}

// Finds the category row at the top level first, then the object's row inside it. Custom files
// have a category of their own in the grid, whereas TreeNodeByKind goes by the table type alone.
configuration::TableGridRow* TableEditors::GridRowOf(const BVPTable& table) const
{
    const QString category = ObjectTreeRules::KindOf(table) == ObjectKind::CustomFile
                                 ? QStringLiteral("Custom Files")
                                 : configuration::CategoryOfKind(table.TblType());
    TablesPage& tables = *m_host.tablesPage;
    return tables.FindTreeListNode(table.TblName(), tables.FindTreeListNode(category, nullptr));
}

QTreeWidgetItem* TableEditors::TreeNodeByKind(const BVPTable& table) const
{
    // By kind: a custom file is a "REPORT" and is looked for under "Reports".
    QTreeWidgetItem* category =
        m_host.objectTree->CategoryNode(configuration::CategoryOfKind(table.TblType()));
    // A missing category ends the loop before its first pass, so the result is null just as for an
    // unknown name. Names are compared without regard to case.
    for (int i = 0; category && i < category->childCount(); ++i) {
        if (category->child(i)->text(0).compare(table.TblName(), Qt::CaseInsensitive) == 0)
            return category->child(i);
    }
    return nullptr;
}

// An empty name selects the category node itself. A name that is not found under the category
// leaves node null, and the selection stays as it was.
void TableEditors::SelectTreeNode(const QString& category, const QString& name)
{
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    QTreeWidgetItem* node = m_host.objectTree->CategoryNode(category);
    if (node && !name.isEmpty()) {
        QTreeWidgetItem* child = nullptr;
        for (int i = 0; i < node->childCount() && !child; ++i) {
            if (node->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
                child = node->child(i);
        }
        node = child;
    }
    if (!node)
        return;
    // Both the tree and its selection model are silenced, so this selection does not set off the
    // handlers that react to a user's click.
    const QSignalBlocker blockTree(tree);
    const QSignalBlocker blockSelection(tree->selectionModel());
    tree->setCurrentItem(node);
    // The view learns of a new selection through the model's signals, which are blocked here, so
    // the repaint has to be requested by hand.
    tree->viewport()->update();
}

void TableEditors::ShowTableGrid()
{
    m_host.tablesPage->ShowTableGrid();
}

// Loads the settings page for an object node, or for a field node whose table is not the one
// already shown. Moving between two fields of the same table therefore skips the reload and only
// refreshes the tag toolbars.
void TableEditors::ShowObject(const QString& name, bool fieldNode)
{
    TableSettingsPage& settings = *m_host.tableSettingsPage;
    if (!fieldNode || settings.Row("vgrTableName")->Text() != name)
        settings.ShowTableSettings();
    if (fieldNode)
        m_host.fieldsPage->TagPanels()->RefreshTagToolbars();
}

// Asks for a source and a target table, lets the engine copy the settings and then brings the tree
// and the grid in line with the target. A cancelled dialog ends it before anything changes.
void TableEditors::dxBarBtnCopyTableSettingsClick()
{
    const BVPPtr engine = m_host.workbench.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project)
        return;
    configuration::TfrmSetting dialog(m_host.workbench.window);
    dialog.setWindowTitle(tr("Copy Table Settings"));
    dialog.FHelp = QStringLiteral("tools.htm#copyt");
    // The list starts with an empty entry, so neither box has to begin on a real table. The loaded
    // names arrive as one text joined by CR LF.
    QStringList names{QString()};
    names << m_selection->LoadedTables().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    dialog.rSourceTable()->SetItems(names);
    dialog.rTargetTable()->SetItems(names);
    if (!dialog.Execute(m_context.execDialog))
        return;
    const QString source = dialog.rSourceTable()->Text();
    const QString target = dialog.rTargetTable()->Text();
    const platform::WaitCursor wait;
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    tree->setUpdatesEnabled(false);
    // The guard turns repainting on again on every way out, including the early returns below and
    // an exception.
    const auto restore = qScopeGuard([tree] { tree->setUpdatesEnabled(true); });
    const BVPDatabasePtr db = project->Database();
    // Read before the copy, because the code below may have to make this object current again.
    const QString previous = db ? db->Tables()->CurrentName() : QString();
    // On failure the engine's own error text is shown, and the tree node and grid row are left
    // alone.
    if (!engine->CopyTableSettings(source, target)) {
        ShowError(engine->LastError());
        return;
    }
    const BVPTablePtr table = db ? db->Table(target) : nullptr;
    if (!table)
        return;
    QTreeWidgetItem* node = TreeNodeByKind(*table);
    if (node) {
        tree->setCurrentItem(node);
    } else if (!previous.isEmpty()) {
        // No node was selected for the target (a custom file is looked for under "Reports"):
        // the object shown before stays the current one.
        db->Tables()->Select(previous);
    }
    // The grid row is looked up only when the tree node was found; otherwise UpdateTableNode gets
    // null for both.
    configuration::TableGridRow* row =
        node ? m_host.tablesPage->FindTreeListNode(
                   table->TblName(), m_host.tablesPage->FindTreeListNode(
                                         configuration::CategoryOfKind(table->TblType()), nullptr))
             : nullptr;
    m_host.objectTree->UpdateTableNode(table, node, row);
}

// Takes a function rather than the dialog itself, so each use asks afresh whether one is open. An
// empty function means there is none.
void TableEditors::SetExtensionDialog(std::function<QObject*()> dialog)
{
    m_extensionDialog = std::move(dialog);
    UpdateApplyCommands();
}

// The enabled state is a snapshot taken when this runs, so it has to run again after the dialog
// opens or closes.
void TableEditors::UpdateApplyCommands()
{
    const bool open = m_extensionDialog && m_extensionDialog();
    m_applyCol->setEnabled(open);
    m_applyRow->setEnabled(open);
}

void TableEditors::miApplyColToAllClick()
{
    // The dialog is asked for again, since it may have closed after the command was enabled. The
    // method is called by name, so the dialog must expose ApplyColToAll as a slot or invokable
    // method; renaming it there would break the call without a compile error.
    if (QObject* dialog = m_extensionDialog ? m_extensionDialog() : nullptr)
        QMetaObject::invokeMethod(dialog, "ApplyColToAll");
}

void TableEditors::miApplyRowToAllClick()
{
    // Same route as the column command, with ApplyRowToAll as the name to keep in step with the
    // dialog.
    if (QObject* dialog = m_extensionDialog ? m_extensionDialog() : nullptr)
        QMetaObject::invokeMethod(dialog, "ApplyRowToAll");
}

} // namespace brimvale::shell
