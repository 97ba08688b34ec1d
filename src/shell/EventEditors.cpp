/*
 * Supplies the events page with callbacks onto the engine's selection, and ties the user
 * stylesheet view and the scripts command to the project. The project is looked up each time a
 * handler runs, so one opened or closed after the wiring is followed without wiring again.
 */
#include "shell/EventEditors.h"

#include "appearance/CodeEditorDialog.h"
#include "appearance/EventsPage.h"
#include "appearance/HtmlPage.h"
#include "appearance/SearchDialog.h"
#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <memory>

namespace brimvale::shell
{

void AttachEventEditors(const EventEditorsHost& host)
{
    const WorkbenchServices w = host.workbench;
    // The three lambdas below share this object and keep it alive after the function returns, for
    // as long as the page holds its context.
    auto selection = std::make_shared<CurrentSelection>(w.engine, *w.objectKinds);
    appearance::EventsPageContext context;
    context.engine = w.engine;
    context.currentTable = [selection] { return selection->GetCurrentTable(); };
    context.setBookmark = [selection] { selection->SetBookmark(); };
    context.gotoBookmark = [selection] { selection->GotoBookmark(); };
    context.baseFolder = w.baseFolder;
    context.showPage = host.showEventsPage;
    host.eventsPage->SetContext(std::move(context));

    // The stylesheet views: their own find and replace keys; the user stylesheet is stored as
    // it is typed.
    new appearance::StyleViewSearch(host.htmlPage->mmStyles(), false);
    QPlainTextEdit* userStyles = host.htmlPage->mmUserStyles();
    new appearance::StyleViewSearch(userStyles, true);
    // The signal also fires when code sets the text, so that reaches the open project like typing
    // does; without a project the change is not stored. The view is its own context object, which
    // ends the connection with it.
    QObject::connect(userStyles, &QPlainTextEdit::textChanged, userStyles,
                     platform::Guarded<>([w, userStyles] {
                         if (const BVPProjectPtr project = w.Project())
                             project->SetUserStyles(userStyles->toPlainText());
                     }));

    // Tools > Scripts & Stylesheets: the project's global script and stylesheet lists.
    if (QAction* scripts = host.scriptsCommand) {
        QObject::connect(scripts, &QAction::triggered, scripts, platform::Guarded<>([w] {
                             if (const BVPProjectPtr project = w.Project())
                                 appearance::EditScriptsAndStylesheets(project, w.window,
                                                                       w.settings);
                         }));
    }
}

} // namespace brimvale::shell
