#pragma once

#include "shell/ObjectCommandsSupport.h"
#include <QObject>
#include <QString>

#include <functional>

class QDialog;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::database
{
class TfrmRptWiz;
}

namespace brimvale::shell
{

// Add Report, Edit Report and the sort editor of any object, over the report wizard.
class ReportCommands : public QObject
{
    Q_OBJECT

public:
    explicit ReportCommands(ObjectMenuHost host);

    // Registers Add Report and Edit Report into the object menus and gives the table grid and
    // the table settings their sort editor.
    void RegisterCommands(platform::CommandRegistry& registry);

    void dxBarBtnAddReportClick();
    void dxBarBtnEditReportClick();
    void TableSortColumnButtonClick();
    // Re-reads a report and refreshes its icons and sort text.
    void RefreshReport(const QString& name);

    // Runs the wizard in place of exec (tests); empty: exec.
    std::function<int(QDialog&)> execDialog;

private:
    // The wizard with the project's objects and the loaded sources filled in.
    void Prepare(database::TfrmRptWiz& wizard);

    ObjectMenuHost m_host;
};

} // namespace brimvale::shell
