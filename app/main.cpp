#include "shell/Main.h"
#include "appearance/ThemePreviewBrowser.h"
#include "shell/BrimvaleApp.h"
#include "shell/ShellMessageService.h"

#include <QApplication>

int main(int argc, char** argv)
{
    brimvale::appearance::PrepareWebEngine();
    QApplication application(argc, argv);
    ShellMessageService::install();

    brimvale::shell::TBrimvaleApp app;
    brimvale::shell::TMainForm& mainForm = app.CreateWindows();
    mainForm.show();
    return application.exec();
}
