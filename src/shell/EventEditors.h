#pragma once

#include "shell/WorkbenchServices.h"

class QAction;

namespace brimvale::appearance
{
class EventsPage;
class HtmlPage;
} // namespace brimvale::appearance

namespace brimvale::shell
{

// What the Code tab and the stylesheet views use besides the workbench: the pages, how the Code
// tab comes forward and the Tools command of the global scripts and stylesheets.
struct EventEditorsHost {
    WorkbenchServices workbench;
    appearance::EventsPage* eventsPage = nullptr;
    appearance::HtmlPage* htmlPage = nullptr;
    // Brings the Code tab forward.
    std::function<void()> showEventsPage;
    // "Scripts & Stylesheets" of the Tools menu; null when there is none.
    QAction* scriptsCommand = nullptr;
};

// Gives the Code tab what it reads: the engine, the current object and the bookmark of the
// engine's selection; ties the stylesheet views and the scripts command to the project.
void AttachEventEditors(const EventEditorsHost& host);

} // namespace brimvale::shell
