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
#include "shell/BrimvaleApp.h"
#include "shell/CheckListDialog.h"
#include "shell/CurrentSelection.h"
#include "shell/Main.h"
#include "shell/ShowAgainMessages.h"
#include "shell/TableEditors.h"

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
QString ProgramSqlFolder(const TMainForm& form)
{
    const QString program = form.App().ProgramFolder();
    if (QFileInfo::exists(platform::JoinPath(program, QStringLiteral("src/sql.xml"))))
        return program;
    return form.BaseFolder();
}

} // namespace

void WireSecurityPage(TMainForm& form)
{
    configuration::SecurityContext context;
    context.tables = form.TableEditors().Context();
    auto selection =
        std::make_shared<CurrentSelection>([&form] { return form.Engine(); }, form.ObjectKinds());
    context.loadedObjects = [&form, selection] {
        std::vector<std::pair<QString, int>> objects;
        const ObjectKindList& kinds = form.ObjectKinds();
        for (int i = 0; i < kinds.Count(); ++i) {
            if (selection->IsLoaded(kinds.NameAt(i)))
                objects.emplace_back(kinds.NameAt(i), int(kinds.KindAt(i)));
        }
        return objects;
    };
    context.fields = [selection](const QString& table, configuration::SecurityFieldKind kind) {
        FieldNameList list;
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
    context.askShowAgain = [&form](int id, MsgDlgType type, const QString& text) {
        return form.ShowAgain().AskShowAgain(id, type, text, mbOK);
    };
    context.userLevelDialog = [&form] { return form.App().frmUserLevel(); };
    context.defaultUserIdAllow = [&form] {
        return form.App().Settings().ReadInteger("Settings/General", "DefaultUserIDAllow",
                                                 configuration::Permit::List |
                                                     configuration::Permit::View |
                                                     configuration::Permit::Search);
    };
    context.openHelp = [&form](const QString& topic) { form.OpenHelpFile(topic); };
    context.showSenderEmail = [&form] {
        QTabWidget* pages = form.PageControl2();
        auto* edit = pages->findChild<QLineEdit*>("edFromEmail");
        if (!edit)
            return;
        form.pcMain()->setCurrentWidget(form.tsSettings());
        // The tabs that hold the edit come forward, the outermost first.
        QList<QPair<QTabWidget*, QWidget*>> tabs;
        for (QWidget* child = edit; child && child != pages; child = child->parentWidget()) {
            QWidget* stack = child->parentWidget();
            if (auto* tabWidget =
                    qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr))
                tabs.prepend({tabWidget, child});
        }
        for (const auto& [tabWidget, tab] : tabs)
            tabWidget->setCurrentWidget(tab);
        if (edit->isEnabled())
            edit->setFocus();
    };
    context.databaseKind = [&form] {
        const BVPPtr engine = form.Engine();
        const BVPProjectPtr project = engine ? engine->Project() : nullptr;
        if (!project || !project->Database())
            return platform::dbOther;
        const BVPDatabasePtr db = project->Database();
        return platform::GetDbType(engine->DatabaseCount(), db->DatabaseVersion(),
                                   db->DatabaseType());
    };
    auto source = [&form] {
        const BVPPtr engine = form.Engine();
        return database::ViewSourceOf(*engine, form.DatabasePage().cbDbType()->currentText(),
                                      form.DatabasePage().GetConnStr(true));
    };
    context.createUserLevelTables = [&form, execDialog = context.tables.execDialog] {
        database::CreateUserLevelTablesHost host;
        host.engine = [&form] { return form.Engine(); };
        host.module = &form.DatabasePage().DataModule();
        host.selectedType = [&form] { return form.DatabasePage().cbDbType()->currentText(); };
        host.workbenchConnStr = [&form] { return form.DatabasePage().GetConnStr(true); };
        host.programFolder = ProgramSqlFolder(form);
        if (execDialog)
            host.runDialog = [execDialog](QDialog& dialog) {
                return execDialog(dialog) == QDialog::Accepted;
            };
        host.synchronize = [&form] { return form.SynchronizeDB(false); };
        host.parent = QApplication::activeModalWidget();
        return database::CreateUserLevelTables(host);
    };
    context.writeUserLevelRows = [&form, source](
                                     const std::vector<configuration::UserLevelWrite>& writes) {
        QString error;
        if (!form.Engine() ||
            database::WriteUserLevelRows(form.DatabasePage().DataModule(), source(), writes, error))
            return QString();
        return error;
    };
    context.checkList =
        [tables = context.tables](const QString& caption, const QStringList& items,
                                  const QList<bool>& ticks) -> std::optional<QList<bool>> {
        std::vector<configuration::CheckListEntry> entries;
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
    configuration::SecurityPage& page = form.SecurityPage();
    page.SetContext(std::move(context));
    QObject::connect(form.PageControl2(), &QTabWidget::currentChanged, &page,
                     platform::Guarded([&form, &page] {
                         if (form.PageControl2()->currentWidget() == &page)
                             page.TabSecurityShow();
                     }));
}

} // namespace brimvale::shell
