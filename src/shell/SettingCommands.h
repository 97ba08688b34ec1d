#pragma once

#include "configuration/SettingDialog.h"
#include "engine/BVPFwd.h"
#include "shell/WorkbenchServices.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QTabWidget;
class QWidget;

namespace brimvale::configuration
{
class FieldsPage;
}

namespace brimvale::shell
{

class CurrentSelection;
class ObjectTreePanel;
class ProjectLifecycle;

// What the setting commands use besides the workbench: the Fields tab's page and whether it is
// showing, the object tree, the project's lifecycle (its name), the node folder, and the lists
// the general settings feed.
struct SettingCommandsHost {
    WorkbenchServices workbench;
    configuration::FieldsPage* fieldsPage = nullptr;
    // Whether the Fields tab is the one showing.
    std::function<bool()> fieldsShowing;
    ObjectTreePanel* objectTree = nullptr;
    ProjectLifecycle* lifecycle = nullptr;
    std::function<QString()> nodeFolder;
    std::function<void(const QString& folder)> setNodeFolder;
    std::function<void()> loadValidateList;
    std::function<void()> loadAutoUpdateValues;
    QObject* owner = nullptr;
};

// The commands built on the setting dialog: Tools "Ad&vanced Settings", "&Delete Template
// Cache" and "Copy &Field Settings", and the field grid's "Set field properties...".
class SettingCommands : public QObject
{
    Q_OBJECT

public:
    explicit SettingCommands(SettingCommandsHost host);
    ~SettingCommands() override;

    // Runs the dialogs (tests answer in their place); empty: QDialog::exec.
    void SetDialogRunner(std::function<int(QDialog&)> runner) { m_runDialog = std::move(runner); }
    // The wait after deleting the template cache; one second unless replaced.
    void SetDeleteWait(std::function<void()> wait) { m_deleteWait = std::move(wait); }

    void dxBarBtnCustomSettingsClick();
    void dxBarBtnDeleteTemplateCacheClick();
    void dxBarBtnCopyFieldSettingsClick();
    void SetFieldPropertiesClick();
    QAction* miSetFieldProperties() const { return m_setFieldProperties; }

    // The services the setting dialog reads (engine, store, field lists, selection, help).
    configuration::SettingDialogServices DialogServices() const;
    // Advanced Settings' "NodePath": a folder holding the node executable becomes the node
    // folder; another shows "node.exe not found in <folder>."; a blank text changes nothing.
    void ApplyNodeFolder(const QString& text);

private:
    bool RunDialog(configuration::TfrmSetting& dialog);
    void UpdateSetFieldProperties();

    SettingCommandsHost m_host;
    std::unique_ptr<CurrentSelection> m_selection;
    std::function<int(QDialog&)> m_runDialog;
    std::function<void()> m_deleteWait;
    QAction* m_setFieldProperties = nullptr;
};

// Writes one property onto the named fields of a table (fields it lacks are skipped): what
// Set Field Properties does for each checked row. The date format arrives as its number.
void SetFieldProperties(const BVPTable& table, const QStringList& fieldNames,
                        const QList<std::pair<QString, QVariant>>& properties);

} // namespace brimvale::shell
