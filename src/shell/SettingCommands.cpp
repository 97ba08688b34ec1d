/*
 * Carries out the commands that edit settings through the setting dialog, and the one that deletes
 * the template cache. In the dialog commands the rows are filled first, the dialog runs, and after
 * it is accepted the rows are walked and written to the settings store, the engine or the table's
 * fields. What shows those values is then refreshed, by reloading a list or by running the tree's
 * change handler for the current node. One CurrentSelection serves both the handlers and the
 * dialog's services, which point to it without owning it, so no dialog may outlive the
 * SettingCommands object.
 */
#include "shell/SettingCommands.h"

#include "configuration/FieldTables.h"
#include "configuration/FieldsPage.h"
#include "configuration/TableRules.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/SettingsStore.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreePanel.h"
#include "shell/ProjectLifecycle.h"
#include "shell/SettingDefaults.h"
#include "shell/StartupPaths.h"
#include "shell/UserFolders.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace brimvale::shell
{

using configuration::TfrmSetting;
using platform::PropertyGridRow;

namespace
{

constexpr const char* GeneralSection = "Settings/General";
// The row tag that sends a general setting to WriteDword; rows with another tag are stored as
// text.
constexpr int IntegerKind = 3;
// The image index of a ticked row; SetFieldPropertiesClick writes the ticked rows alone.
constexpr int CheckedImage = 1;

// The object's node of the tree, looked for under the category of its kind (a custom file is
// a "REPORT" and is therefore not found under "Reports").
QTreeWidgetItem* NodeByKind(ObjectTreePanel& tree, const BVPTable& table)
{
    // A missing category gives null, which the loop condition covers. The search looks at direct
    // children, ignores case and stops at the first match, so a null result means "no node" to the
    // caller.
    QTreeWidgetItem* category = tree.CategoryNode(configuration::CategoryOfKind(table.TblType()));
    for (int i = 0; category && i < category->childCount(); ++i) {
        if (category->child(i)->text(0).compare(table.TblName(), Qt::CaseInsensitive) == 0)
            return category->child(i);
    }
    return nullptr;
}

// Waits in a nested event loop, so painting and timers go on while mouse and keyboard input is
// held back. Handlers of other events can still run during the wait.
void WaitOneSecond()
{
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Writes straight into the engine's field objects and refreshes nothing, so the caller must redraw
// the grid. The properties are set in list order on each field; for an id listed twice the later
// value is set last.
void SetFieldProperties(const BVPTable& table, const QStringList& fieldNames,
                        const QList<std::pair<QString, QVariant>>& properties)
{
    const BVPFieldsPtr fields = table.Fields();
    if (!fields)
        return;
    for (const QString& name : fieldNames) {
        const BVPFieldPtr field = fields->Item(name);
        if (!field)
            continue;
        for (const auto& [id, value] : properties)
            field->SetProperty(id, value);
    }
}

// The order of initialization matters: the owner is read before the host is moved, and m_host is
// declared before m_selection, which reads its engine and kind list from it. Being a child of the
// owner, the object is deleted with it.
SettingCommands::SettingCommands(SettingCommandsHost host)
    : QObject(host.owner), m_host(std::move(host)),
      m_selection(std::make_unique<CurrentSelection>(m_host.workbench.engine,
                                                     *m_host.workbench.objectKinds))
{
    setObjectName("SettingCommands");
    // A command that the workbench does not know is passed over, so a missing action does not stop
    // the others from being connected.
    const auto wire = [this](const char* name, void (SettingCommands::*handler)()) {
        if (QAction* action = m_host.workbench.Command(QString::fromLatin1(name)))
            connect(action, &QAction::triggered, this,
                    platform::Guarded([this, handler] { (this->*handler)(); }));
    };
    wire("dxBarBtnCustomSettings", &SettingCommands::dxBarBtnCustomSettingsClick);
    wire("dxBarBtnDeleteTemplateCache", &SettingCommands::dxBarBtnDeleteTemplateCacheClick);
    wire("dxBarBtnCopyFieldSettings", &SettingCommands::dxBarBtnCopyFieldSettingsClick);

    // The field grid's command for its selected fields.
    m_setFieldProperties = new QAction(tr("Set field properties..."), this);
    m_setFieldProperties->setObjectName("miSetFieldProperties");
    m_setFieldProperties->setToolTip(tr("Set field properties"));
    m_setFieldProperties->setStatusTip(tr("Set field properties"));
    connect(m_setFieldProperties, &QAction::triggered, this,
            platform::Guarded([this] { SetFieldPropertiesClick(); }));
    // The field grid's popup for several selected fields asks for the same command.
    connect(m_host.fieldsPage, &configuration::FieldsPage::SetFieldPropertiesRequested, this,
            platform::Guarded([this] { SetFieldPropertiesClick(); }));
    QTreeView* grid = m_host.fieldsPage->FieldGrid();
    grid->addAction(m_setFieldProperties);
    // The connections belong to the selection model and the model the grid has now. The grid must
    // therefore have its model before this constructor runs, and replacing the model later would
    // leave the action's enabled state without updates.
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateSetFieldProperties(); });
    // A model reset clears the selection without emitting selectionChanged, so without this the
    // action could stay enabled with nothing selected.
    connect(grid->model(), &QAbstractItemModel::modelReset, this,
            [this] { UpdateSetFieldProperties(); });
    // Sets the first state, since neither signal has come yet.
    UpdateSetFieldProperties();
}

// Defined here because the header merely declares CurrentSelection, and the unique_ptr needs the
// whole type to delete it.
SettingCommands::~SettingCommands() = default;

void SettingCommands::UpdateSetFieldProperties()
{
    m_setFieldProperties->setEnabled(!m_host.fieldsPage->SelectedFieldNames().isEmpty());
}

// A false result makes the three callers return before they write anything. The runner is passed
// on even when it is empty.
bool SettingCommands::RunDialog(TfrmSetting& dialog)
{
    return dialog.Execute(m_runDialog);
}

configuration::SettingDialogServices SettingCommands::DialogServices() const
{
    configuration::SettingDialogServices services;
    const WorkbenchServices& w = m_host.workbench;
    services.engine = w.engine;
    services.store = w.settings;
    // A plain pointer, valid as long as this object; the handlers keep their dialogs on the stack,
    // so those end first.
    CurrentSelection* selection = m_selection.get();
    services.fieldNames = [selection](const QString& table) {
        FieldNameList list;
        selection->GetFld(table, list);
        return list.names;
    };
    services.currentTable = [selection] { return selection->GetCurrentTable(); };
    services.setBookmark = [selection] { selection->SetBookmark(); };
    services.gotoBookmark = [selection] { selection->GotoBookmark(); };
    services.openHelp = w.openHelp;
    // The base folder is read once for each dialog, while generalDefault below asks for the
    // program folder at every call.
    services.baseFolder = w.BaseFolder();
    services.generalDefault = [programFolder = w.programFolder](const QString& id) {
        return GeneralValueInForce(id, programFolder());
    };
    return services;
}

void SettingCommands::ApplyNodeFolder(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    // The folder in use goes in along with the text. When the choice reports an error it is shown
    // and the folder in use stays as it was.
    const NodeFolderChoice choice = ChooseNodeFolder(text, m_host.nodeFolder());
    if (!choice.error.isEmpty()) {
        ShowError(choice.error);
        return;
    }
    m_host.setNodeFolder(choice.folder);
}

void SettingCommands::dxBarBtnCustomSettingsClick()
{
    platform::SettingsStore& store = *m_host.workbench.settings;
    QString file = store.ReadString(QStringLiteral("Settings"), QStringLiteral("ConfigFile"));
    // A file named in the settings comes before the one in the base folder. The relative path is
    // appended as it is, so BaseFolder() has to end with a separator.
    if (file.isEmpty())
        file = m_host.workbench.BaseFolder() + QStringLiteral("src/settings.xml");
    // Also refuses a folder of that name, because isFile() is false for it.
    if (!QFileInfo(file).isFile()) {
        ShowError(QStringLiteral("File ") + file + QStringLiteral(" not found."));
        return;
    }
    TfrmSetting dialog(m_host.workbench.window, DialogServices(), TfrmSetting::SearchPane::Shown);
    dialog.setWindowTitle(QStringLiteral("Advanced Settings"));
    dialog.FHelp = QStringLiteral("tools.htm#custom");
    dialog.LoadFromFile(file, false);
    const BVPPtr engine = m_host.workbench.engine();
    ProjectLifecycle& lifecycle = *m_host.lifecycle;
    // The project's name is what "ProjName" renames: shown when the project holds no other.
    if (PropertyGridRow* name = dialog.vgSetting()->Row(QStringLiteral("ProjName"));
        name && name->Text().isEmpty() && engine && engine->ProjectOpen())
        name->SetValue(lifecycle.ProjectName());
    if (!RunDialog(dialog))
        return;

    // Rows of the "General" section go to the settings store, the others to the open project. The
    // section is asked of each row, so the order of rows in the file does not decide where a value
    // goes.
    for (PropertyGridRow* row : dialog.vgSetting()->Rows()) {
        if (row->IsCategory())
            continue;
        const QString id = row->objectName();
        const QString text = row->Text();
        if (TfrmSetting::SectionOf(row) == QLatin1String("General")) {
            // A row left empty, or at the value in force it showed, for a value the store
            // does not hold is not written: the reader's default (a base folder, the
            // template check) keeps applying, and keeps following the program's folder.
            if ((text.isEmpty() || text == TfrmSetting::InForceDefaultOf(row)) &&
                !store.ValueExists(GeneralSection, id))
                continue;
            // A value that does not convert to a number is stored as 0, which is what toInt()
            // returns for it.
            if (row->Tag() == IntegerKind)
                store.WriteDword(GeneralSection, id, qint32(row->Value().toInt()));
            else
                store.WriteString(GeneralSection, id, text);
            if (id == QLatin1String("CustomValidationFunctions")) {
                // An open drop-down is closed before the list is loaded again. The editor may be
                // missing or of another type, in which case there is nothing to close.
                if (auto* list =
                        qobject_cast<QComboBox*>(m_host.fieldsPage->vgrValidate()->Editor()))
                    list->hidePopup();
                m_host.loadValidateList();
            } else if (id == QLatin1String("AutoUpdateValues")) {
                // The focus moves just when it lies inside the grid, so a focused widget elsewhere
                // keeps it. This comes before the reload, so no cell editor is open while the
                // values are replaced.
                QTreeView* grid = m_host.fieldsPage->FieldGrid();
                if (QWidget* focus = QApplication::focusWidget();
                    focus && grid->isAncestorOf(focus))
                    grid->setFocus(); // leaving the cell editor closes it
                m_host.loadAutoUpdateValues();
            } else if (id == QLatin1String("NodePath")) {
                ApplyNodeFolder(text);
            }
            continue;
        }
        // Without an open project these rows are dropped, while the general rows are still stored.
        if (!engine || !engine->ProjectOpen())
            continue;
        engine->SetSetting(id, text);
        // The setting is written before the rename, and the lifecycle still holds the old name at
        // this point, which the rename needs as its source. "NodePath" is handled in both
        // sections; if a file has it in both, the row that comes later is applied last.
        if (id == QLatin1String("ProjName"))
            lifecycle.RenameProject(lifecycle.ProjectName(), text);
        else if (id == QLatin1String("NodePath"))
            ApplyNodeFolder(text);
    }
}

void SettingCommands::dxBarBtnDeleteTemplateCacheClick()
{
    const BVPProjectPtr project = m_host.workbench.Project();
    const QString folder = GetTemplateCacheFolder(project ? project->TemplateFile() : QString());
    // This test has to stay ahead of the deletion: QDir takes an empty path as the current
    // directory, so removeRecursively() would delete that one.
    if (folder.isEmpty())
        return;
    const QString question = formatMessageText(
        QStringLiteral("Are you sure you want to delete %s?\r\n\r\nNote that all unzipped "
                       "template files under the folder, modified or unmodifed, will be "
                       "deleted. This action cannot be undone."),
        {QDir::toNativeSeparators(folder)});
    if (AskOKCancel(question) != mrOk)
        return;
    // With no stored value this is false and the folder is removed for good, without passing
    // through the recycle bin.
    if (m_host.workbench.settings->ReadBool(GeneralSection, QStringLiteral("MoveToRecycleBin"),
                                            false))
        QFile::moveToTrash(folder);
    else
        QDir(folder).removeRecursively();
    // Neither deletion's result is read. After the wait, the test for the folder below decides
    // which message is shown, so a partly deleted folder is reported as a failure.
    if (m_deleteWait)
        m_deleteWait();
    else
        WaitOneSecond();
    if (QFileInfo::exists(folder))
        ShowError(QStringLiteral("Failed to delete ") + QDir::toNativeSeparators(folder));
    else
        ShowInformation(QStringLiteral("The template cache has been deleted successfully."));
}

void SettingCommands::dxBarBtnCopyFieldSettingsClick()
{
    const BVPPtr engine = m_host.workbench.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    // Copying needs a project but not a database: with a null database the settings are still
    // copied and just the refresh is left out.
    if (!project)
        return;
    TfrmSetting dialog(m_host.workbench.window, DialogServices());
    dialog.setWindowTitle(QStringLiteral("Copy Field Settings"));
    // The first entry is blank, so a row can stand without a table. Loaded tables "cars" and
    // "orders" arrive as one text split at the line breaks and give the list "", "cars", "orders".
    QStringList names{QString()};
    names << m_selection->LoadedTables().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    dialog.rSourceTable()->SetItems(names);
    dialog.rTargetTable()->SetItems(names);
    if (!RunDialog(dialog))
        return;
    const QString source = dialog.rSourceTable()->Text();
    const QString target = dialog.rTargetTable()->Text();
    const BVPDatabasePtr database = project->Database();
    // Read before the copy and the lookup of the target, so that this object can be selected again
    // if the target has no node.
    const QString previous = database ? database->Tables()->CurrentName() : QString();
    {
        // The block ends the wait cursor with the copying, before the tree is touched.
        const platform::WaitCursor wait;
        // Each child row pairs two fields: its caption is the target field, its text the source
        // field. A row captioned "Price" with the text "Cost" copies the settings of Cost in the
        // source table to Price in the target table.
        for (PropertyGridRow* row : dialog.vgSetting()->ChildRows(dialog.rTargetTable())) {
            if (!row->Caption().isEmpty())
                engine->CopyFieldSettings(source, row->Text(), target, row->Caption());
        }
    }
    // With the Fields tab hidden nothing on screen shows the copied settings, so the tree keeps
    // its current node.
    const bool fieldsShowing = m_host.fieldsShowing();
    if (!fieldsShowing || !database)
        return;
    const BVPTablePtr table = database->Table(target);
    QTreeWidgetItem* node = table ? NodeByKind(*m_host.objectTree, *table) : nullptr;
    if (!node) {
        // No node to show (a custom file is looked for under "Reports"): the object shown
        // before stays the current one.
        if (!previous.isEmpty())
            database->Tables()->Select(previous);
        return;
    }
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    // Making the current item current once more emits no change signal, so the handler is called
    // directly in that case.
    if (tree->currentItem() == node)
        m_host.objectTree->TreeView1Change(node); // shows the copied settings again
    else
        tree->setCurrentItem(node);
}

void SettingCommands::SetFieldPropertiesClick()
{
    const QString file = m_host.workbench.BaseFolder() + QStringLiteral("src/field.xml");
    if (!QFileInfo(file).isFile()) {
        ShowError(QStringLiteral("File ") + file + QStringLiteral(" not found."));
        return;
    }
    TfrmSetting dialog(m_host.workbench.window, DialogServices());
    dialog.setWindowTitle(QStringLiteral("Set Field Properties for Selected Fields"));
    dialog.FHelp = QStringLiteral("fieldsetup.htm");
    dialog.LoadFromFile(file, true);
    dialog.vgSetting()->Tree()->setColumnWidth(0, 300);

    // Every id must be a field property before anything is shown or written.
    const BVPTablePtr current = m_selection->GetCurrentTable();
    const BVPFieldsPtr fields = current ? current->Fields() : nullptr;
    const BVPFieldPtr probe = fields && fields->Count() > 0 ? fields->Item(0) : nullptr;
    // The table's first field answers for all of them. With no current table or no fields there is
    // no probe and the check is skipped. One unknown id ends the command before the dialog opens.
    if (probe) {
        for (PropertyGridRow* row : dialog.vgSetting()->Rows()) {
            if (!row->IsCategory() && !probe->HasProperty(row->objectName())) {
                ShowError(QStringLiteral("%1: \"%2\" is not a field property.")
                              .arg(file, row->objectName()));
                return;
            }
        }
    }
    if (!RunDialog(dialog))
        return;
    // Fetched again because the dialog has run in between and its services can set and revisit a
    // bookmark; the table current now is the one written to.
    const BVPTablePtr table = m_selection->GetCurrentTable();
    if (!table)
        return;
    // Every checked row, at any level (a one-section file has no categories).
    QList<std::pair<QString, QVariant>> properties;
    for (PropertyGridRow* row : dialog.vgSetting()->Rows()) {
        if (row->IsCategory() || row->ImageIndex() != CheckedImage)
            continue;
        const QString id = row->objectName();
        // An empty row passes an invalid QVariant, not an empty string, so "no value" stays
        // distinct from a blank text. For "FldDTFormat" the next step replaces it with the
        // format's number, whether the row is empty or not.
        QVariant value = row->Text().isEmpty() ? QVariant() : row->Value();
        if (id == QLatin1String("FldDTFormat"))
            value = configuration::DateFormatIndex(row->Text());
        properties.append({id, value});
    }
    // The selected names are read after the dialog closes, so the selection of that moment counts.
    // With no row ticked the list is empty and no property changes.
    SetFieldProperties(*table, m_host.fieldsPage->SelectedFieldNames(), properties);
    // Without a current node the values are still written; they are just not shown again here.
    if (QTreeWidgetItem* node = m_host.objectTree->TreeView1()->currentItem())
        m_host.objectTree->TreeView1Change(node); // the field grid shows the new values
}

} // namespace brimvale::shell
