#include "shell/Main.h"
#include "appearance/ThemePreviewBrowser.h"
#include "engine/BVP.h"
#include "platform/TerminationSignals.h"
#include "shell/BrimvaleApp.h"
#include "shell/ShellMessageService.h"

#include <QApplication>

int main(int argc, char** argv)
{
    brimvale::appearance::PrepareWebEngine();
    QApplication application(argc, argv);
    ShellMessageService::install();

    brimvale::shell::TBrimvaleApp app;
    // Ended from outside (a logout, a shutdown): the project data of a generation, which holds the
    // site's passwords, goes at once, and the program ends in order (a generation's processes
    // with it).
    brimvale::platform::TerminationSignals terminations;
    QObject::connect(&terminations, &brimvale::platform::TerminationSignals::Terminated,
                     &application, [&app](int signal) {
                         if (app.Engine())
                             app.Engine()->RemoveScript();
                         QCoreApplication::exit(128 + signal);
                     });
    brimvale::shell::TMainForm& mainForm = app.CreateWindows();
    mainForm.show();
    return application.exec();
}
