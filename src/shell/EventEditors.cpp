#include "shell/EventEditors.h"

#include "appearance/CodeEditorDialog.h"
#include "appearance/EventsPage.h"
#include "appearance/HtmlPage.h"
#include "appearance/SearchDialog.h"
#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"
#include "shell/BrimvaleApp.h"
#include "shell/CurrentSelection.h"
#include "shell/Main.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <memory>

namespace brimvale::shell
{

void AttachEventEditors(TMainForm& form)
{
    auto selection =
        std::make_shared<CurrentSelection>([&form] { return form.Engine(); }, form.ObjectKinds());
    appearance::EventsPageContext context;
    context.engine = [&form] { return form.Engine(); };
    context.currentTable = [selection] { return selection->GetCurrentTable(); };
    context.setBookmark = [selection] { selection->SetBookmark(); };
    context.gotoBookmark = [selection] { selection->GotoBookmark(); };
    context.baseFolder = [&form] { return form.BaseFolder(); };
    context.showPage = [&form] {
        if (form.pcMain()->currentWidget() != form.tsGrids())
            form.pcMain()->setCurrentWidget(form.tsGrids());
        if (form.PageControl1()->currentWidget() != &form.EventsPage())
            form.PageControl1()->setCurrentWidget(&form.EventsPage());
    };
    form.EventsPage().SetContext(std::move(context));

    // The stylesheet views: their own find and replace keys; the user stylesheet is stored as
    // it is typed.
    new appearance::StyleViewSearch(form.HtmlPage().mmStyles(), false);
    QPlainTextEdit* userStyles = form.HtmlPage().mmUserStyles();
    new appearance::StyleViewSearch(userStyles, true);
    QObject::connect(userStyles, &QPlainTextEdit::textChanged, &form,
                     platform::Guarded<>([&form, userStyles] {
                         const BVPPtr engine = form.Engine();
                         if (engine && engine->Project())
                             engine->Project()->SetUserStyles(userStyles->toPlainText());
                     }));

    // Tools > Scripts & Stylesheets: the project's global script and stylesheet lists.
    if (QAction* scripts = form.Action(QStringLiteral("dxBarBtnScripts"))) {
        QObject::connect(scripts, &QAction::triggered, &form, platform::Guarded<>([&form] {
                             const BVPPtr engine = form.Engine();
                             if (engine && engine->Project())
                                 appearance::EditScriptsAndStylesheets(engine->Project(), &form,
                                                                       &form.App().Settings());
                         }));
    }
}

} // namespace brimvale::shell
