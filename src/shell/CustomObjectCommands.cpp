/*
 * Adds, edits and deletes custom fields and custom files. RegisterCommands ties each command to a
 * handler and to a test of the tree's selection or of the connection; the field grid reaches its
 * two handlers through signals of the fields page. The add and edit handlers open the setting
 * dialog through RunDialog, read the answers back with RowText, pass them to the engine or the
 * table and then bring the display up to date. A cancelled dialog changes nothing, and a handler
 * returns quietly when the engine, table or field it needs is not there.
 */
#include "shell/CustomObjectCommands.h"

#include "configuration/FieldsPage.h"
#include "configuration/SettingDialog.h"
#include "configuration/TableGridModel.h"
#include "configuration/TablesPage.h"
#include "database/DatabasePage.h"
#include "database/ReportRules.h"
#include "database/SynchronizeCommands.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "shell/MainChrome.h"
#include "shell/ObjectCommandsSupport.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreePanel.h"
#include "shell/TableEditors.h"

#include <QAction>
#include <QTreeWidget>

namespace brimvale::shell
{

using configuration::TfrmSetting;

namespace
{

// A row the document does not have reads the same as a blank one, as an empty string; outer blanks
// are cut, so an answer of spaces counts as empty.
QString RowText(TfrmSetting& dialog, const char* id)
{
    platform::PropertyGridRow* row = dialog.vgSetting()->Row(QLatin1String(id));
    return row ? row->Value().toString().trimmed() : QString();
}

} // namespace

// The QObject base is built before m_host, so host.owner is read while host is still whole; the
// move comes after.
CustomObjectCommands::CustomObjectCommands(ObjectMenuHost host)
    : QObject(host.owner), m_host(std::move(host))
{
    setObjectName(QStringLiteral("CustomObjectCommands"));
}

void CustomObjectCommands::RegisterCommands(platform::CommandRegistry& registry)
{
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    // The current item of a tree can be unselected, so both are asked for; the level test then
    // keeps a command off when a node of another level is current. The lambda holds the bare tree
    // pointer, which must stay valid as long as the commands do.
    auto selected = [tree](TreeLevel level) {
        QTreeWidgetItem* node = tree->currentItem();
        return node && node->isSelected() && ObjectTreePanel::LevelOf(node) == level ? node
                                                                                     : nullptr;
    };
    // A custom field is told from a database field by its expression: a blank FldSQL turns both
    // edit and delete off.
    auto customField = [this, selected] {
        if (!selected(TreeLevel::Field))
            return false;
        const BVPFieldPtr field = CurrentField(m_host);
        return field && !field->FldSQL().trimmed().isEmpty();
    };
    auto connected = [this] {
        const BVPPtr engine = m_host.workbench.engine();
        return engine && engine->DatabaseCount() > 0;
    };
    // The category is recognised by its label in the tree, so the text must stay the same as the
    // "Custom Files" passed to AfterAdd and RefreshObject.
    auto fileNode = [selected] {
        QTreeWidgetItem* node = selected(TreeLevel::Object);
        return node && node->parent()->text(0) == QLatin1String("Custom Files");
    };
    struct Def {
        const char* name;
        const char* caption;
        std::function<bool()> enabled;
        void (CustomObjectCommands::*handler)();
    };
    const Def defs[] = {
        {"dxBarBtnAddCustomField", "Add Cu&stom Field",
         [selected] { return selected(TreeLevel::Object) != nullptr; },
         &CustomObjectCommands::dxBarBtnAddCustomFieldClick},
        {"dxBarBtnDeleteCustomField", "Delete Custo&m Field", customField,
         &CustomObjectCommands::dxBarBtnDeleteCustomFieldClick},
        {"dxBarBtnEditCustomField", "Edi&t Custom Field", customField,
         &CustomObjectCommands::dxBarBtnEditCustomFieldClick},
        {"dxBarBtnAddFile", "Add &File", connected, &CustomObjectCommands::dxBarBtnAddFileClick},
        {"dxBarBtnEditFile", "&Edit File", fileNode, &CustomObjectCommands::dxBarBtnEditFileClick},
    };
    for (const Def& def : defs) {
        // Copied out of def because defs is a local array that is gone by the time the command
        // fires.
        auto handler = def.handler;
        QAction* action = registry.AddCommand({.name = QLatin1String(def.name),
                                               .caption = tr(def.caption),
                                               .needsEngine = true,
                                               .enabledWhen = def.enabled},
                                              this, [this, handler] { (this->*handler)(); });
        // The ampersand marks the shortcut letter and has no place in a tip: "Add Cu&stom Field"
        // becomes "Add Custom Field".
        action->setToolTip(QString::fromUtf8(def.caption).remove(QLatin1Char('&')));
        action->setStatusTip(action->toolTip());
    }

    // The field grid's menu for its selected rows.
    configuration::FieldsPage& page = *m_host.fieldsPage;
    connect(&page, &configuration::FieldsPage::DeleteCustomFieldsRequested, this,
            platform::Guarded([this] { dxBarBtnDeleteCustomFieldsClick(); }));
    connect(&page, &configuration::FieldsPage::EditCustomFieldRequested, this,
            platform::Guarded([this] { dxBarBtnEditACustomFieldClick(); }));
}

void CustomObjectCommands::dxBarBtnEditACustomFieldClick()
{
    // Editing works on one field at a time, so no rows or several end here. The row is focused
    // first because the edit handler takes whatever CurrentField gives; going on after a failed
    // focus could open another field.
    const QStringList names = m_host.fieldsPage->SelectedFieldNames();
    if (names.size() != 1 || !m_host.fieldsPage->FocusField(names.first()))
        return;
    dxBarBtnEditCustomFieldClick();
}

void CustomObjectCommands::dxBarBtnDeleteCustomFieldsClick()
{
    const BVPTablePtr table = CurrentTable(m_host);
    const BVPPtr engine = m_host.workbench.engine();
    if (!table || !engine)
        return;
    const QStringList names = m_host.fieldsPage->SelectedFieldNames();
    if (names.isEmpty())
        return;
    if (ShowMessageDialog(QStringLiteral("Delete selected Custom Field(s)?"),
                          MsgDlgType::Confirmation, mbOKCancel) != mrOk)
        return;
    // The engine refuses a field of the database, whatever the menu allowed.
    QStringList errors;
    // A refusal does not stop the loop. LastError is read straight after the failed call, so each
    // message belongs to its own field: with three names and one refusal, two fields go and one
    // message is shown.
    for (const QString& name : names)
        if (!engine->DeleteCustomField(table->TblName(), name))
            errors << engine->LastError();
    // Runs even when some deletions failed, because the others have already changed the table.
    SyncCurrentObject();
    if (!errors.isEmpty())
        ShowError(errors.join(QLatin1Char('\n')));
}

bool CustomObjectCommands::RunDialog(TfrmSetting& dialog, const QString& caption,
                                     const QString& help, const QString& document,
                                     const std::function<void()>& fill)
{
    dialog.setWindowTitle(caption);
    dialog.SetHelp(help);
    dialog.LoadFromFile(document, false);
    dialog.resize(600, 250);
    dialog.vgSetting()->Tree()->setColumnWidth(0, 250);
    // A few rows typed in one after the other: Enter ends the typing and confirms.
    dialog.SetEnterPressesOk(true);
    // Comes after LoadFromFile, as fill looks up rows by id and passes over a row that is not
    // there yet.
    if (fill)
        fill();
    return dialog.Execute(execDialog);
}

void CustomObjectCommands::SyncCurrentObject()
{
    m_host.databasePage->Synchronize()->dxBarBtnSyncTableClick(false);
}

void CustomObjectCommands::dxBarBtnAddCustomFieldClick()
{
    const BVPTablePtr table = CurrentTable(m_host);
    const BVPPtr engine = m_host.workbench.engine();
    if (!table || !engine)
        return;
    TfrmSetting dialog(m_host.workbench.window, m_host.settingServices());
    if (!RunDialog(dialog, QStringLiteral("Add Custom Field"), QStringLiteral("customfields.htm"),
                   database::CustomFieldDocument()))
        return;
    const QString name = RowText(dialog, "FldName");
    QString expression = RowText(dialog, "FldSQL");
    // '' is the SQL empty string. It stands in for a blank answer, since the customField test
    // needs a non-blank FldSQL before it offers a field for editing.
    if (expression.isEmpty())
        expression = QStringLiteral("''");
    if (!engine->AddCustomField(table->TblName(), name, expression)) {
        ShowError(QStringLiteral("Failed to add Custom Field.") + engine->LastError());
        return;
    }
    // The caption goes onto the field object itself, so it has to wait until AddCustomField has
    // succeeded, and it is set before the sync.
    if (const BVPFieldPtr field = table->Fields()->Item(name)) {
        field->SetFldCaption(RowText(dialog, "FldCaption"));
        SyncCurrentObject();
    }
}

void CustomObjectCommands::dxBarBtnEditCustomFieldClick()
{
    const BVPTablePtr table = CurrentTable(m_host);
    const BVPFieldPtr field = CurrentField(m_host);
    const BVPPtr engine = m_host.workbench.engine();
    if (!table || !field || !engine)
        return;
    const QString name = field->FldName();
    const QString before = field->FldSQL();
    TfrmSetting dialog(m_host.workbench.window, m_host.settingServices());
    auto fill = [&] {
        // The name is what UpdateCustomField is given to find the field, so it is shown but
        // locked.
        if (platform::PropertyGridRow* row = dialog.vgSetting()->Row(QStringLiteral("FldName"))) {
            row->SetValue(name);
            row->SetReadOnly(true);
            row->SetDimmed(true);
        }
        if (platform::PropertyGridRow* row = dialog.vgSetting()->Row(QStringLiteral("FldSQL")))
            row->SetValue(before);
        // This row is hidden and not read back after OK; the dialog changes the expression alone.
        if (platform::PropertyGridRow* row =
                dialog.vgSetting()->Row(QStringLiteral("FldCaption"))) {
            row->SetValue(field->FldCaption());
            row->SetVisible(false);
        }
    };
    if (!RunDialog(dialog, QStringLiteral("Edit Custom Field"), QStringLiteral("customfields.htm"),
                   database::CustomFieldDocument(), fill))
        return;
    QString expression = RowText(dialog, "FldSQL");
    if (expression.isEmpty())
        expression = QStringLiteral("''");
    // An unchanged expression spares the engine call. Clearing the row of a field whose expression
    // was '' yields '' again and ends here; as RowText trims, an old value with outer blanks
    // counts as changed even if nothing was typed.
    if (expression == before)
        return;
    if (!engine->UpdateCustomField(table->TblName(), name, expression)) {
        ShowError(QStringLiteral("Failed to edit Custom Field.") + engine->LastError());
        return;
    }
    if (table->Fields()->Item(name))
        SyncCurrentObject();
}

void CustomObjectCommands::dxBarBtnDeleteCustomFieldClick()
{
    // Works from the node instead of CurrentTable: a field node carries the field name and its
    // parent the table name, so the level must be Field before parent() is used.
    QTreeWidgetItem* node = m_host.objectTree->TreeView1()->currentItem();
    const BVPPtr engine = m_host.workbench.engine();
    if (!node || !engine || ObjectTreePanel::LevelOf(node) != TreeLevel::Field)
        return;
    // The engine refuses a field of the database, whatever the menu allowed.
    if (!engine->DeleteCustomField(node->parent()->text(0), node->text(0))) {
        ShowError(engine->LastError());
        return;
    }
    SyncCurrentObject();
}

bool CustomObjectCommands::WriteFileRows(TfrmSetting& dialog, BVPTable& file)
{
    // A row missing from the document leaves the file's setting as it is, whereas a row that is
    // there but blank writes an empty folder.
    if (dialog.vgSetting()->Row(QStringLiteral("OutputFolder")))
        file.SetTblOutputFolder(RowText(dialog, "OutputFolder"));
    if (platform::PropertyGridRow* row = dialog.vgSetting()->Row(QStringLiteral("IncludeFiles"))) {
        const QVariant value = row->Value();
        file.SetTblIncludeFiles(!value.isNull() && value.toBool());
    }
    return true;
}

void CustomObjectCommands::dxBarBtnAddFileClick()
{
    const BVPPtr engine = m_host.workbench.engine();
    if (!engine || !engine->Project())
        return;
    TfrmSetting dialog(m_host.workbench.window, m_host.settingServices());
    if (!RunDialog(dialog, QStringLiteral("Custom File"), QStringLiteral("customfiles.htm"),
                   database::CustomFileDocument()))
        return;
    const QString name = RowText(dialog, "FileName");
    engine->AddTable(name, QString());
    const BVPTablePtr file = engine->Project()->Database()->Table(name);
    if (!file)
        return;
    file->SetTblCustomType(QStringLiteral("custom"));
    file->SetTblCaption(RowText(dialog, "Caption"));
    WriteFileRows(dialog, *file);
    // Comes last, so that the new object already has its type, caption and file settings when
    // AfterAdd takes it up.
    AfterAdd(m_host, QStringLiteral("Custom Files"), name);
}

void CustomObjectCommands::dxBarBtnEditFileClick()
{
    const BVPPtr engine = m_host.workbench.engine();
    const BVPTablePtr file = CurrentTable(m_host);
    if (!engine || !file)
        return;
    // Declared before the dialog, so it is destroyed after it, once editing and refreshing are
    // over.
    configuration::ContextBookmark bookmark(m_host.workbench.tableEditors());
    const QString oldName = file->TblName();
    TfrmSetting dialog(m_host.workbench.window, m_host.settingServices());
    dialog.Tag = 1;
    auto fill = [&] {
        auto set = [&dialog](const char* id, const QVariant& value) {
            if (platform::PropertyGridRow* row = dialog.vgSetting()->Row(QLatin1String(id)))
                row->SetValue(value);
        };
        set("FileName", oldName);
        set("Caption", file->TblCaption());
        set("OutputFolder", file->TblOutputFolder());
        set("IncludeFiles", file->TblIncludeFiles());
    };
    if (!RunDialog(dialog, QStringLiteral("Custom File"), QStringLiteral("customfiles.htm"),
                   database::CustomFileDocument(), fill))
        return;
    const QString name = RowText(dialog, "FileName");
    file->SetTblCaption(RowText(dialog, "Caption"));
    WriteFileRows(dialog, *file);
    // The comparison heeds letter case, so a change from "menu" to "Menu" counts as a rename.
    // Afterwards the object goes by its new name, which is why RefreshObject follows and gets
    // name, not oldName.
    if (name != oldName &&
        !RenameObjectEverywhere(m_host, QStringLiteral("Custom Files"), oldName, name))
        return;
    RefreshObject(m_host, QStringLiteral("Custom Files"), name);
}

} // namespace brimvale::shell
