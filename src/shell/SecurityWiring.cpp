/*
 * Builds a SecurityContext out of callbacks and hands it to the security page, which reaches the
 * engine, the Database page, the settings store and several dialogs through them. The callbacks
 * run later, when the page asks, so they read the engine, the connection and the selected database
 * type as they are at that moment. They hold copies of the workbench services and plain pointers
 * to the widgets, so those widgets must still exist whenever a callback runs. The context goes to
 * the page before the tab signal is connected, so the page has its callbacks when it is first
 * shown by that signal.
 */
#include "shell/SecurityWiring.h"

#include "appearance/MenuEditorDialog.h"
#include "configuration/SecurityPage.h"
#include "configuration/TableSecurity.h"
#include "configuration/UserLevelDialog.h"
#include "database/DatabasePage.h"
#include "database/UserLevelTables.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/gui/HandlerGuard.h"
#include "shell/CheckListDialog.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"
#include "shell/ShowAgainMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>

namespace brimvale::shell
{

namespace
{

// The folder whose "src/sql.xml" the create-table dialog reads: the program's own folder when
// it has one, else the base folder.
QString ProgramSqlFolder(const WorkbenchServices& w)
{
    const QString program = w.ProgramFolder();
    if (QFileInfo::exists(platform::JoinPath(program, QStringLiteral("src/sql.xml"))))
        return program;
    return w.BaseFolder();
}

} // namespace

void WireSecurityPage(const SecurityPageHost& host)
{
    // A copy, because the callbacks below capture it and may run after the caller's host is gone.
    const WorkbenchServices w = host.workbench;
    database::DatabasePage* databasePage = host.databasePage;
    configuration::SecurityContext context;
    context.tables = w.tableEditors();
    // One selection object is shared by loadedObjects and fields and lives as long as either
    // callback does. The kind list is dereferenced here, so it must be set before this call.
    auto selection = std::make_shared<CurrentSelection>(w.engine, *w.objectKinds);
    // Keeps the order of the kind list and leaves out objects that are not loaded, pairing each
    // name with its kind as a number.
    context.loadedObjects = [kindList = w.objectKinds, selection] {
        std::vector<std::pair<QString, int>> objects;
        const ObjectKindList& kinds = *kindList;
        for (int i = 0; i < kinds.Count(); ++i) {
            if (selection->IsLoaded(kinds.NameAt(i)))
                objects.emplace_back(kinds.NameAt(i), int(kinds.KindAt(i)));
        }
        return objects;
    };
    context.fields = [selection](const QString& table, configuration::SecurityFieldKind kind) {
        FieldNameList list;
        // Each kind of field list has its own getter on the selection. A value outside these cases
        // leaves both names and types empty.
        switch (kind) {
        case configuration::SecurityFieldKind::All:
            selection->GetFld(table, list);
            break;
        case configuration::SecurityFieldKind::UpdatableNumeric:
            selection->GetFld3(table, list, true);
            break;
        case configuration::SecurityFieldKind::UpdatableValue:
            selection->GetFld4(table, list);
            break;
        case configuration::SecurityFieldKind::UpdatableMemo:
            selection->GetFld6(table, list);
            break;
        }
        return configuration::SecurityFieldList{list.names, list.types};
    };
    // The button set is fixed to OK, so the page passes just the message id, its type and the
    // text.
    context.askShowAgain = [w](int id, MsgDlgType type, const QString& text) {
        return w.askShowAgain(id, type, text, mbOK);
    };
    context.userLevelDialog = host.userLevelDialog;
    // Without a stored value the default is the List, View and Search permissions combined as
    // bits.
    context.defaultUserIdAllow = [settings = w.settings] {
        return settings->ReadInteger("Settings/General", "DefaultUserIDAllow",
                                     configuration::Permit::List | configuration::Permit::View |
                                         configuration::Permit::Search);
    };
    context.openHelp = w.openHelp;
    // The order matters: the settings come forward first, then the tabs around the edit, and the
    // focus is set last, because a widget on a hidden tab cannot take it. A missing edit ends the
    // call before anything moves.
    context.showSenderEmail = [pages = host.settingsTabs, showSettings = host.showSettings] {
        auto* edit = pages->findChild<QLineEdit*>("edFromEmail");
        if (!edit)
            return;
        if (showSettings)
            showSettings();
        // The tabs that hold the edit come forward, the outermost first.
        QList<QPair<QTabWidget*, QWidget*>> tabs;
        // QTabWidget keeps its pages in an inner stacked widget, so a page's grandparent is the
        // tab widget. With the edit on page B of an inner tab widget that lies on page A of the
        // settings tabs, the climb finds B first, then A, and prepending gives A, B.
        for (QWidget* child = edit; child && child != pages; child = child->parentWidget()) {
            QWidget* stack = child->parentWidget();
            if (auto* tabWidget =
                    qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr))
                tabs.prepend({tabWidget, child});
        }
        for (const auto& [tabWidget, tab] : tabs)
            tabWidget->setCurrentWidget(tab);
        // A disabled edit cannot take the focus, so then the tab is shown and nothing more.
        if (edit->isEnabled())
            edit->setFocus();
    };
    // Without an engine, a project or a database the kind is dbOther, so the page gets an answer
    // before a project is open.
    context.databaseKind = [w] {
        const BVPPtr engine = w.engine();
        const BVPProjectPtr project = engine ? engine->Project() : nullptr;
        if (!project || !project->Database())
            return platform::dbOther;
        const BVPDatabasePtr db = project->Database();
        return platform::GetDbType(engine->DatabaseCount(), db->DatabaseVersion(),
                                   db->DatabaseType());
    };
    // Dereferences the engine without a test, so a caller must check that there is one first, as
    // writeUserLevelRows does.
    auto source = [w, databasePage] {
        const BVPPtr engine = w.engine();
        return database::ViewSourceOf(*engine, databasePage->cbDbType()->currentText(),
                                      databasePage->GetConnStr(true));
    };
    // The host is built anew on each call, so the program folder and the parent window are current
    // ones.
    context.createUserLevelTables = [w, databasePage, execDialog = context.tables.execDialog] {
        database::CreateUserLevelTablesHost tablesHost;
        tablesHost.engine = w.engine;
        tablesHost.module = &databasePage->DataModule();
        tablesHost.selectedType = [databasePage] {
            return databasePage->cbDbType()->currentText();
        };
        tablesHost.workbenchConnStr = [databasePage] { return databasePage->GetConnStr(true); };
        tablesHost.programFolder = ProgramSqlFolder(w);
        // Set just when a replacement runner exists; it turns the dialog's result code into
        // accepted or not.
        if (execDialog)
            tablesHost.runDialog = [execDialog](QDialog& dialog) {
                return execDialog(dialog) == QDialog::Accepted;
            };
        tablesHost.synchronize = w.synchronize;
        // The dialog open at this moment becomes the parent, so the new one stacks above it; it is
        // null when no modal dialog is open.
        tablesHost.parent = QApplication::activeModalWidget();
        return database::CreateUserLevelTables(tablesHost);
    };
    context.writeUserLevelRows =
        [w, databasePage, source](const std::vector<configuration::UserLevelWrite>& writes) {
            QString error;
            // The engine test must stay first, since source() needs an engine. An empty string is
            // returned when the rows were written and also when there is no engine to write with.
            if (!w.engine() ||
                database::WriteUserLevelRows(databasePage->DataModule(), source(), writes, error))
                return QString();
            return error;
        };
    context.checkList =
        [tables = context.tables](const QString& caption, const QStringList& items,
                                  const QList<bool>& ticks) -> std::optional<QList<bool>> {
        std::vector<configuration::CheckListEntry> entries;
        // value(i) gives false past the end of the list, so three items with one tick yield two
        // unticked entries instead of an out-of-range read.
        for (qsizetype i = 0; i < items.size(); ++i)
            entries.push_back({items.at(i), ticks.value(i)});
        return RunCheckList(tables, caption, entries);
    };
    context.checkEntries =
        [tables = context.tables](const QString& caption,
                                  const std::vector<configuration::CheckListEntry>& entries) {
            return RunCheckList(tables, caption, entries);
        };
    context.relatedFileGuard = [](const QString& file) {
        return appearance::RelatedFileGuard(file);
    };
    configuration::SecurityPage& page = *host.page;
    // The context is moved from here on and must not be used below this line.
    page.SetContext(std::move(context));
    QTabWidget* tabs = host.settingsTabs;
    // Using the page as the context object drops the connection when the page is destroyed. The
    // signal comes when the current tab changes, so a page that is already in front is not shown
    // again by this.
    QObject::connect(tabs, &QTabWidget::currentChanged, &page, platform::Guarded([tabs, &page] {
                         if (tabs->currentWidget() == &page)
                             page.TabSecurityShow();
                     }));
}

} // namespace brimvale::shell
