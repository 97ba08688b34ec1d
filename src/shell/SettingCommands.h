#pragma once

#include "configuration/SettingDialog.h"
#include "engine/BVPFwd.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QDialog;

namespace brimvale::shell
{

class CurrentSelection;
class TMainForm;

// The commands built on the setting dialog: Tools "Ad&vanced Settings", "&Delete Template
// Cache" and "Copy &Field Settings", and the field grid's "Set field properties...".
class SettingCommands : public QObject
{
    Q_OBJECT

public:
    explicit SettingCommands(TMainForm& form);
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

    TMainForm& m_form;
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
