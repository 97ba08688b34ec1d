#include "shell/SecurityWiring.h"

#include "configuration/SecurityPage.h"
#include "configuration/TableSecurity.h"
#include "configuration/userlevel.h"
#include "engine/BVP.h"
#include "engine/BVPProject.h"
#include "platform/SettingsStore.h"
#include "platform/gui/HandlerGuard.h"
#include "shell/BrimvaleApp.h"
#include "shell/CurrentSelection.h"
#include "shell/Main.h"
#include "shell/ShowAgainMessages.h"
#include "shell/TableEditors.h"

#include <QLineEdit>
#include <QTabWidget>

#include <memory>

namespace brimvale::shell
{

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
    configuration::SecurityPage& page = form.SecurityPage();
    page.SetContext(std::move(context));
    QObject::connect(form.PageControl2(), &QTabWidget::currentChanged, &page,
                     platform::Guarded([&form, &page] {
                         if (form.PageControl2()->currentWidget() == &page)
                             page.TabSecurityShow();
                     }));
}

} // namespace brimvale::shell
