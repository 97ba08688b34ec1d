/*
 * Adds and edits reports, and edits the sort order of a table, through one wizard class. Each
 * command fills the wizard's state, runs it, and writes the state to the engine's table only when
 * the user accepts, so a cancel changes nothing. After the write, the helpers shared by the object
 * commands, or the sort command itself, bring the displayed rows up to date. Prepare supplies the
 * lists the add and edit commands need; the sort command does without it.
 */
#include "shell/ReportCommands.h"

#include "configuration/TableGridModel.h"
#include "configuration/TableSettingsPage.h"
#include "configuration/TablesPage.h"
#include "database/ReportWizard.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/MainChrome.h"
#include "shell/ObjectCommandsSupport.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreeGridRow.h"
#include "shell/ObjectTreePanel.h"
#include "shell/TableEditors.h"

#include <QAction>
#include <QComboBox>
#include <QTreeWidget>

namespace brimvale::shell
{

// The base class is initialised before m_host, so host.owner is read before host is moved from. As
// the QObject parent, the owner also deletes this object.
ReportCommands::ReportCommands(ObjectMenuHost host) : QObject(host.owner), m_host(std::move(host))
{
    setObjectName(QStringLiteral("ReportCommands"));
}

void ReportCommands::RegisterCommands(platform::CommandRegistry& registry)
{
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    auto place = [&registry](QAction* action, const char* caption) {
        // Strips the shortcut mark, so "Edit Re&port" shows as "Edit Report" in the tool tip and
        // status bar.
        action->setToolTip(QString::fromUtf8(caption).remove(QLatin1Char('&')));
        action->setStatusTip(action->toolTip());
    };
    place(registry.AddCommand({.name = QStringLiteral("dxBarBtnAddReport"),
                               .caption = tr("&Add Report"),
                               .needsEngine = true,
                               .enabledWhen =
                                   [this] {
                                       const BVPPtr engine = m_host.workbench.engine();
                                       return engine && engine->DatabaseCount() > 0;
                                   }},
                              this, [this] { dxBarBtnAddReportClick(); }),
          "&Add Report");
    place(registry.AddCommand({.name = QStringLiteral("dxBarBtnEditReport"),
                               .caption = tr("Edit Re&port"),
                               .needsEngine = true,
                               .enabledWhen =
                                   [tree] {
                                       // The order of the tests matters: the level is checked
                                       // before parent() is used, because a top-level node has no
                                       // parent and would give null.
                                       QTreeWidgetItem* node = tree->currentItem();
                                       return node && node->isSelected() &&
                                              ObjectTreePanel::LevelOf(node) == TreeLevel::Object &&
                                              node->parent()->text(0) == QLatin1String("Reports");
                                   }},
                              this, [this] { dxBarBtnEditReportClick(); }),
          "Edit Re&port");
    // The sort button has no command of its own, so its click is passed to the registry's Run
    // instead of calling the method directly.
    m_host.tablesPage->sortEditor = [this] {
        m_host.chrome->Registry().Run([this] { TableSortColumnButtonClick(); }, true);
    };
}

// Expects an engine with an open project and database and does not test for them; callers must
// check first. It leaves the wizard's State alone, so that can be filled afterwards.
void ReportCommands::Prepare(database::TfrmRptWiz& wizard)
{
    const ObjectKindList& kinds = *m_host.workbench.objectKinds;
    for (int i = 0; i < kinds.Count(); ++i)
        wizard.TableList.push_back({kinds.NameAt(i), int(kinds.KindAt(i))});
    const BVPPtr engine = m_host.workbench.engine();
    const BVPDatabasePtr db = engine->Project()->Database();
    for (const BVPTablePtr& table : db->Tables()->items()) {
        // Tables that are not loaded or carry an error are not offered as sources.
        if (!table->TblLoaded() || !table->TblError().isEmpty())
            continue;
        const int code = database::ObjectKindCode(table->TblType());
        if (code != 0 && code != 4)
            wizard.Sources.push_back({table->TblName(), code});
    }
    // The callback keeps its own copy of the database pointer, as the wizard calls it after
    // Prepare has returned. An unknown name gives an empty field list.
    wizard.fieldsOf = [db](const QString& name) {
        database::TypedFields fields;
        if (const BVPTablePtr table = db->Tables()->Find(name))
            for (const BVPFieldPtr& field : table->Fields()->items())
                fields.push_back({field->FldName(), int(field->FldType())});
        return fields;
    };
    wizard.openHelp = [this](const QString& topic) { m_host.workbench.OpenHelp(topic); };
}

void ReportCommands::dxBarBtnAddReportClick()
{
    const BVPPtr engine = m_host.workbench.engine();
    if (!engine || !engine->Project())
        return;
    database::TfrmRptWiz wizard(m_host.workbench.window);
    Prepare(wizard);
    wizard.State().reportName =
        NewObjectName(*m_host.workbench.objectKinds, QStringLiteral("Report"));
    if (!wizard.Execute(execDialog))
        return;
    const database::ReportWizardState& state = wizard.State();
    engine->AddTable(state.reportName, state.tableName);
    // The new table is looked up by name after AddTable; when it is not found, nothing is written
    // and no row is added.
    const BVPTablePtr report = engine->Project()->Database()->Tables()->Find(state.reportName);
    if (!report)
        return;
    database::WriteReportState(*report, state, false);
    AfterAdd(m_host, QStringLiteral("Reports"), report->TblName());
}

void ReportCommands::dxBarBtnEditReportClick()
{
    const BVPPtr engine = m_host.workbench.engine();
    const BVPTablePtr report = CurrentTable(m_host);
    if (!engine || !report)
        return;
    // Declared before the wizard, so it is destroyed after it, on the early returns as well.
    configuration::ContextBookmark bookmark(m_host.workbench.tableEditors());
    const QString oldName = report->TblName();
    database::TfrmRptWiz wizard(m_host.workbench.window);
    Prepare(wizard);
    wizard.State() = database::ReadReportState(*report);
    wizard.edTableName()->setEnabled(false);
    if (!wizard.Execute(execDialog))
        return;
    const database::ReportWizardState& state = wizard.State();
    // An unchanged name skips the rename. A rename that fails returns before the write, so the
    // other edits made in the wizard are dropped too.
    if (state.reportName != oldName &&
        !RenameObjectEverywhere(m_host, QStringLiteral("Reports"), oldName, state.reportName))
        return;
    database::WriteReportState(*report, state, true);
    // The name is read again from the report, since the row to refresh now goes by the new one.
    RefreshReport(report->TblName());
}

void ReportCommands::RefreshReport(const QString& name)
{
    RefreshObject(m_host, QStringLiteral("Reports"), name);
}

// Works for whichever table is current, not only for reports; the wizard is limited to its sort
// part.
void ReportCommands::TableSortColumnButtonClick()
{
    const BVPTablePtr table = CurrentTable(m_host);
    if (!table)
        return;
    const configuration::TableEditorContext& c = m_host.workbench.tableEditors();
    configuration::ContextBookmark bookmark(c);
    database::TfrmRptWiz wizard(m_host.workbench.window);
    wizard.SetSortOnly(true);
    wizard.State() = database::ReadSortState(*table);
    if (!wizard.Execute(execDialog))
        return;
    database::WriteSortState(*table, wizard.State().sortFields);
    const QString text = c.sortText ? c.sortText(*table) : QString();
    // The table's category is not known here, so each is tried until a row is found. A missing row
    // or one of another type casts to null and the search goes on.
    for (const char* category : {"Tables", "Views", "Custom Views", "Reports", "Linked Tables"}) {
        if (auto* row = dynamic_cast<ObjectTreeGridRow*>(
                m_host.tablesPage->ObjectRow(QLatin1String(category), table->TblName()))) {
            row->SetSortText(text);
            m_host.tablesPage->Model()->RefreshAll();
            break;
        }
    }
    // The settings page shows the same sort text in its own row, which would otherwise keep the
    // old value.
    if (platform::PropertyGridRow* row = m_host.tableSettingsPage->Row("vgrTableSort"))
        row->SetValue(text);
}

} // namespace brimvale::shell
