#pragma once

#include "shell/ObjectCommandsSupport.h"
#include <QObject>
#include <QString>

#include <functional>

class QDialog;
class BVPTable;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::configuration
{
class TfrmSetting;
}

namespace brimvale::shell
{

// Custom fields and custom files: add, edit and delete, collected in the setting dialog over
// the two small setting documents.
class CustomObjectCommands : public QObject
{
    Q_OBJECT

public:
    explicit CustomObjectCommands(ObjectMenuHost host);

    void RegisterCommands(platform::CommandRegistry& registry);

    void dxBarBtnAddCustomFieldClick();
    void dxBarBtnEditCustomFieldClick();
    void dxBarBtnDeleteCustomFieldClick();
    // The same commands from the field grid's menu for its selected rows.
    void dxBarBtnEditACustomFieldClick();
    void dxBarBtnDeleteCustomFieldsClick();
    void dxBarBtnAddFileClick();
    void dxBarBtnEditFileClick();

    // Runs the setting dialog in place of exec (tests); empty: exec.
    std::function<int(QDialog&)> execDialog;

private:
    // Sets up the dialog and shows it; true on OK.
    bool RunDialog(configuration::TfrmSetting& dialog, const QString& caption, const QString& help,
                   const QString& document, const std::function<void()>& fill = {});
    // Writes the output folder and include flag of a custom file; false (message shown) for a
    // folder outside the application root.
    bool WriteFileRows(configuration::TfrmSetting& dialog, BVPTable& file);
    void SyncCurrentObject();

    ObjectMenuHost m_host;
};

} // namespace brimvale::shell
