// The commands built on the setting dialog, in the main window over a real SQLite database:
// Advanced Settings, Delete Template Cache, Copy Field Settings and Set Field Properties.

#include "shell/SettingCommands.h"
#include "configuration/FieldGridModel.h"
#include "configuration/FieldsPage.h"
#include "configuration/GridColumns.h"
#include "configuration/SettingDialog.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/MainChrome.h"
#include "shell/ProjectLifecycle.h"
#include "shell/UserFolders.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using configuration::TfrmSetting;
using platform::PropertyGridRow;
using shell::TBrimvaleApp;
using shell::TMainForm;

namespace
{

// The two tables share UnitPrice, and productid matches ProductID except for letter case; OrderID
// and Quantity have no partner in products. The copy test counts on these matches and on
// orderdetails having four columns.
constexpr const char* kSql =
    "CREATE TABLE products (ProductID INTEGER PRIMARY KEY, ProductName VARCHAR(40),"
    " UnitPrice NUMERIC, Discontinued INTEGER);"
    "CREATE TABLE orderdetails (OrderID INTEGER, productid INTEGER, UnitPrice NUMERIC,"
    " Quantity INTEGER);";

// Runs the commands in the real main window, with three things replaced: files live in a temporary
// folder, message boxes are recorded and answered by m_messages, and the setting dialog is driven
// by m_answer instead of a user. SetUp prepares the folders and definition files; a test then
// calls Start, sets m_answer and triggers a command. Triggering is synchronous, so the results can
// be checked on the next line.
class SettingCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(m_dir.filePath("base/src"));
        QDir().mkpath(m_dir.filePath("program"));
        // The documents folder is set for the whole process, not for this fixture, which is why
        // TearDown resets it.
        shell::SetDocumentsFolder(m_dir.filePath("docs"));
        m_database = OdbcEnvironment::instance().createSqliteDatabase(kSql);
        // The definition files are copied so that a test can overwrite or remove them without
        // touching the source tree.
        for (const char* name : {"settings.xml", "field.xml"})
            QFile::copy(QStringLiteral(BRIMVALE_SOURCE_DIR "/base/src/") + name,
                        m_dir.filePath(QStringLiteral("base/src/") + name));
    }

    void TearDown() override
    {
        // The application goes first, while the documents folder it was started with is still set.
        m_app.reset();
        shell::SetDocumentsFolder(QString());
    }

    // Builds the project with an engine of its own, saves it, and lets the application open the
    // file, so the window starts from what was saved and not from shared objects. Settings needed
    // at startup are written between creating the application and creating its windows. Without a
    // project the window is left with none open.
    TMainForm& Start(bool withProject = true)
    {
        if (withProject) {
            BVP engine;
            engine.NewProject("demo");
            EXPECT_TRUE(engine.ConnectDatabase({}, "SQLITE", {}, m_database, false, {}, {}, {}, {},
                                               {}, {}, {}, {}, {}, {}))
                << engine.LastError().toStdString();
            const BVPTablePtr custom =
                engine.Project()->Database()->Tables()->Add("notes.asp", "REPORT");
            // The type REPORT together with custom makes this object a custom file rather than a
            // report. Its ProductID field gives the copy command a name to match with products.
            custom->SetTblCustomType("custom");
            custom->Fields()->Add("ProductID");
            EXPECT_TRUE(engine.SaveProject(m_dir.filePath("demo.bvp")));
        }
        m_app = std::make_unique<TBrimvaleApp>(m_dir.filePath("15.0.ini"));
        // Both values must be stored before CreateWindows: the first points the base folder at the
        // copied files, the second turns off the template check, which is on while the value is
        // unset.
        Store().WriteString("Settings\\General", "GitPath", m_dir.filePath("base/"));
        Store().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        m_app->SetProgramFolder(m_dir.filePath("program"));
        TMainForm& form = m_app->CreateWindows();
        if (withProject) {
            EXPECT_TRUE(form.OpenProjFile(m_dir.filePath("demo.bvp"), false))
                << m_messages.texts().join('\n').toStdString();
        }
        // Takes the place of showing the dialog modally. With an empty m_answer the dialog is
        // cancelled; otherwise m_answer fills it in and accept() confirms it. If the dialog's own
        // checks refuse, accept() does not close it and result() keeps its initial value,
        // Rejected, so the command sees a cancel.
        form.SettingCommands().SetDialogRunner([this](QDialog& dialog) {
            ++m_shown;
            if (!m_answer)
                return int(QDialog::Rejected);
            // The cast is unchecked and relies on the commands passing a TfrmSetting to the
            // runner; a command that shows another dialog type needs a branch of its own here.
            m_answer(static_cast<TfrmSetting&>(dialog));
            dialog.accept(); // OK, through the dialog's own checks
            return dialog.result();
        });
        // Drops what startup reported, so that message counts in a test start at 0.
        m_messages.clear();
        return form;
    }

    // Valid after Start, which creates m_app; until then the pointer is null.
    platform::SettingsStore& Store() { return m_app->Settings(); }
    static BVPTablePtr Table(TMainForm& form, const QString& name)
    {
        return form.Engine()->Project()->Database()->Tables()->Find(name);
    }
    // Shows the object's fields and selects the named rows of the field grid.
    static void SelectFields(TMainForm& form, const QString& table, const QStringList& names)
    {
        ASSERT_TRUE(form.Engine()->Project()->Database()->Table(table));
        configuration::FieldsPage& page = form.FieldsPage();
        ASSERT_TRUE(page.ShowFieldGrid(table, true));
        QTreeView* grid = page.FieldGrid();
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->selectionModel()->clearSelection();
        for (const QString& name : names) {
            const int row = page.FieldModel()->FindRow(name);
            ASSERT_GE(row, 0) << name.toStdString();
            // Select without Clear adds the row to those already selected, and Rows extends it
            // over the columns. That is why the old selection is cleared once before the loop.
            grid->selectionModel()->select(page.FieldModel()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Declared first and so destroyed last, after the application that has its settings and
    // project in this folder.
    QTemporaryDir m_dir;
    QString m_database;
    RecordingMessageService m_messages;
    // Takes m_messages and must stay declared below it. The application, declared further down, is
    // destroyed while both still exist.
    ScopedMessageService m_scoped{m_messages};
    std::unique_ptr<TBrimvaleApp> m_app;
    std::function<void(TfrmSetting&)> m_answer;
    int m_shown = 0;
};

} // namespace

TEST_F(SettingCommandsTest, AdvancedSettingsStoresGeneralRowsAndProjectSettings)
{
    TMainForm& form = Start();
    const QString nodeBefore = form.NodeFolder();
    // A folder that exists but holds no node, so that the refusal comes from the missing program
    // and not from a missing path.
    const QString noNode = m_dir.filePath("nonode");
    QDir().mkpath(noNode);
    QString help;
    bool searchPane = false;
    m_answer = [&](TfrmSetting& dialog) {
        // Copied out of the dialog and checked after m_shown has proved that it was shown at all.
        help = dialog.FHelp;
        searchPane = dialog.edSearch() != nullptr;
        auto* grid = dialog.vgSetting();
        EXPECT_EQ(grid->Row("ProjName")->Text(), "demo");
        grid->Row("AutoUpdateValues")->TypeText("CURRENT_USER,NOW");
        grid->Row("DefaultUserIDAllow")->TypeText("120");
        // The row is unset and starts as False, so one click gives True.
        grid->Row("MoveToRecycleBin")->ClickCheck();
        grid->Row("NodePath")->TypeText(noNode + "/");
        grid->Row("ProjName")->TypeText("Shop");
        grid->Row("CompressCss")->ClickCheck();
    };
    form.Action("dxBarBtnCustomSettings")->trigger();
    ASSERT_EQ(m_shown, 1);
    EXPECT_EQ(help, "tools.htm#custom");
    EXPECT_TRUE(searchPane);
    EXPECT_EQ(Store().ReadString("Settings\\General", "AutoUpdateValues"), "CURRENT_USER,NOW");
    EXPECT_EQ(Store().ReadIntegerDirect("Settings\\General", "DefaultUserIDAllow", 0), 120);
    // The number must come back as 120 from both ways of reading it, and the check row must be
    // readable as the text True and as a Boolean.
    EXPECT_EQ(Store().ReadInteger("Settings\\General", "DefaultUserIDAllow", 0), 120);
    EXPECT_EQ(Store().ReadString("Settings\\General", "MoveToRecycleBin"), "True");
    EXPECT_TRUE(Store().ReadBool("Settings\\General", "MoveToRecycleBin", false));
    // The field page follows at once, without a restart: the comma-separated text becomes a list
    // with an empty choice in front.
    EXPECT_EQ(form.FieldsPage().AutoUpdateValueItems(), (QStringList{"", "CURRENT_USER", "NOW"}));
    // A node folder without node: the message, the folder in use kept.
    EXPECT_TRUE(m_messages.texts().contains("node.exe not found in " + noNode + "."))
        << m_messages.texts().join('\n').toStdString();
    EXPECT_EQ(form.NodeFolder(), nodeBefore);
    EXPECT_EQ(form.Lifecycle().ProjectName(), "Shop");
    // Renaming must reach the engine's project as well as the lifecycle, since each answers for
    // the name.
    EXPECT_EQ(form.Engine()->GetSetting("ProjName").toString(), "Shop");
    EXPECT_EQ(form.Engine()->GetSetting("CompressCss").toString(), "False");
    // Rows left empty for values the store does not hold stay unset: the base folder keeps
    // its default; a stored value is kept as shown.
    EXPECT_FALSE(Store().ValueExists("Settings\\General", "GitPath") &&
                 Store().ReadString("Settings\\General", "GitPath").isEmpty());
    EXPECT_FALSE(Store().ValueExists("Settings\\General", "InstallPath"));
    EXPECT_EQ(Store().ReadString("Settings\\General", "UpdateTemplateOnStart"), "False");

    // The same name in other letter case renames nothing; a folder with node becomes the node
    // folder.
    const QString withNode = m_dir.filePath("node");
    QDir().mkpath(withNode);
    // An empty file named node is enough for the folder to be accepted; the command looks for the
    // file and needs no working program here.
    QFile node(withNode + "/node");
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    // The id is compared afterwards because an unchanged name alone would not show that the
    // project was left as it was.
    const QString idBefore = form.Engine()->Project()->ProjectId();
    m_messages.clear();
    m_answer = [&](TfrmSetting& dialog) {
        // The second dialog must show what the first one stored, not the defaults.
        EXPECT_EQ(dialog.vgSetting()->Row("ProjName")->Text(), "Shop");
        EXPECT_EQ(dialog.vgSetting()->Row("DefaultUserIDAllow")->Text(), "120");
        EXPECT_EQ(dialog.vgSetting()->Row("MoveToRecycleBin")->Text(), "True");
        dialog.vgSetting()->Row("ProjName")->TypeText("SHOP");
        dialog.vgSetting()->Row("NodePath")->TypeText(withNode + "/");
    };
    form.Action("dxBarBtnCustomSettings")->trigger();
    EXPECT_EQ(form.Lifecycle().ProjectName(), "Shop");
    EXPECT_EQ(form.Engine()->Project()->ProjectId(), idBefore);
    // The slash typed at the end is not part of the folder in use.
    EXPECT_EQ(form.NodeFolder(), withNode);
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

TEST_F(SettingCommandsTest, AdvancedSettingsShowsTheValuesInForceAndKeepsThemUnset)
{
    TMainForm& form = Start(false);
    // Start has stored False here; removing it makes the value unset, so that the dialog shows the
    // default in force.
    Store().DeleteKey("Settings\\General", "UpdateTemplateOnStart");
    QMap<QString, QString> shown;
    // GitPath must stay first: the fixture stores it, and the check for unset values further down
    // skips the first id with mid(1).
    const QStringList ids{"GitPath",
                          "InstallPath",
                          "ExtensionFolder",
                          "UpdateTemplateOnStart",
                          "DefaultUserIDAllow",
                          "NodePath",
                          "MainFormOnTaskbar"};
    m_answer = [&](TfrmSetting& dialog) {
        for (const QString& id : ids)
            shown[id] = dialog.vgSetting()->Row(id)->Text();
    };
    // The runner confirms the dialog although no row was changed. Storing the shown texts at this
    // point would freeze the defaults: InstallPath, for example, would no longer follow the
    // program folder.
    form.Action("dxBarBtnCustomSettings")->trigger();
    const QString program = m_dir.filePath("program");
    EXPECT_EQ(shown["GitPath"], m_dir.filePath("base/")); // stored by the fixture
    EXPECT_EQ(shown["InstallPath"], program);
    EXPECT_EQ(shown["ExtensionFolder"], "ext");
    EXPECT_EQ(shown["UpdateTemplateOnStart"], "True"); // the check runs while unset
    EXPECT_EQ(shown["DefaultUserIDAllow"], "104");
    EXPECT_EQ(shown["NodePath"], "");
    EXPECT_EQ(shown["MainFormOnTaskbar"], "False");
    // Confirmed unchanged: the defaults stay defaults (they follow the program's folder).
    for (const QString& id : ids.mid(1))
        EXPECT_FALSE(Store().ValueExists("Settings\\General", id)) << id.toStdString();

    // A changed row is stored; a stored empty base folder is shown as the empty text in force.
    Store().WriteString("Settings\\General", "GitPath", "");
    m_answer = [&](TfrmSetting& dialog) {
        shown["GitPath"] = dialog.vgSetting()->Row("GitPath")->Text();
        // The row shows True as the default, so a click gives False, which differs from what was
        // shown and is therefore stored.
        dialog.vgSetting()->Row("UpdateTemplateOnStart")->ClickCheck();
        dialog.vgSetting()->Row("ExtensionFolder")->TypeText("extensions");
    };
    form.Action("dxBarBtnCustomSettings")->trigger();
    EXPECT_EQ(shown["GitPath"], "");
    EXPECT_EQ(Store().ReadString("Settings\\General", "UpdateTemplateOnStart"), "False");
    EXPECT_EQ(Store().ReadString("Settings\\General", "ExtensionFolder"), "extensions");
    // Still unset after a second OK, because a change in other rows does not cause this one to be
    // written.
    EXPECT_FALSE(Store().ValueExists("Settings\\General", "InstallPath"));
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

TEST_F(SettingCommandsTest, AdvancedSettingsStoresNothingWhenAWholeNumberIsMissing)
{
    TMainForm& form = Start();
    // Stores a number for the row, so that PressDelete below has a value to clear and leaves the
    // row empty.
    Store().WriteDword("Settings\\General", "DefaultUserIDAllow", 104);
    m_answer = [](TfrmSetting& dialog) {
        // This row and the next are valid on their own. Neither may take effect, since the empty
        // number refuses the dialog as a whole before a value is written.
        dialog.vgSetting()->Row("AutoUpdateValues")->TypeText("NOW");
        dialog.vgSetting()->Row("ProjName")->TypeText("Other");
        dialog.vgSetting()->Row("DefaultUserIDAllow")->PressDelete();
    };
    form.Action("dxBarBtnCustomSettings")->trigger();
    ASSERT_GE(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "Please enter a whole number for \"Default user ID (allow)\".");
    EXPECT_FALSE(Store().ValueExists("Settings\\General", "AutoUpdateValues"));
    EXPECT_EQ(form.Lifecycle().ProjectName(), "demo");
}

TEST_F(SettingCommandsTest, AdvancedSettingsWithoutProjectOrDefinitionFile)
{
    TMainForm& form = Start(false);
    m_answer = [](TfrmSetting& dialog) {
        dialog.vgSetting()->Row("DefaultUserIDAllow")->TypeText("7");
        // With no project open there is nothing to rename, so this text is dropped without a
        // message, while the general rows beside it are stored.
        dialog.vgSetting()->Row("ProjName")->TypeText("Ignored");
        dialog.vgSetting()->Row("CustomValidationFunctions")->TypeText("IsCode,IsRef");
    };
    form.SettingCommands().dxBarBtnCustomSettingsClick();
    EXPECT_EQ(Store().ReadInteger("Settings\\General", "DefaultUserIDAllow", 0), 7);
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
    EXPECT_FALSE(form.Engine()->ProjectOpen());
    // The validation list follows the new functions.
    EXPECT_TRUE(form.FieldsPage().vgrValidate()->Items().contains("IsRef"));

    // ConfigFile names a missing file: its full path in the message, no dialog.
    const QString missing = m_dir.filePath("none/settings.xml");
    // ConfigFile lies under Settings, not under Settings\General, and takes precedence over the
    // settings.xml in the base folder.
    Store().WriteString("Settings", "ConfigFile", missing);
    // Reset because the first dialog of this test has been counted already.
    m_shown = 0;
    form.SettingCommands().dxBarBtnCustomSettingsClick();
    EXPECT_EQ(m_shown, 0);
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "File " + missing + " not found.");
    // A file that is no setting document: the file named, no dialog.
    const QString bad = m_dir.filePath("bad.xml");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The id contains a space, which the reader refuses. The message must name the file by its
    // full path and quote the id, so that the entry can be found.
    file.write("<hv-setting><section name=\"General\"><setting id=\"a b\"/></section>"
               "<section name=\"X\"/></hv-setting>");
    file.close();
    Store().WriteString("Settings", "ConfigFile", bad);
    form.Action("dxBarBtnCustomSettings")->trigger();
    EXPECT_EQ(m_shown, 0);
    EXPECT_TRUE(m_messages.last().text.startsWith(bad + ": "))
        << m_messages.last().text.toStdString();
    EXPECT_TRUE(m_messages.last().text.contains("\"a b\""));
}

TEST_F(SettingCommandsTest, DeleteTemplateCacheAsksDeletesAndReports)
{
    TMainForm& form = Start();
    QDir().mkpath(m_dir.filePath("data"));
    // On Linux Qt finds the trash folder through this variable, so files moved to the trash below
    // land in the test's own folder.
    qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
    // Runs on leaving the test by whichever way, also when an ASSERT returns early, so the
    // variable does not reach later tests.
    const auto restore = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    // The package itself is not created; its path is enough to derive the cache folder, whose name
    // here is brmv20180.
    const QString package = m_dir.filePath("packages/brmv20180.zip");
    form.Engine()->Project()->SetTemplateFile(package);
    const QString cache = shell::GetTemplateCacheFolder(package);
    // Called before the steps that need a cache on disk, as a successful deletion takes the whole
    // folder away.
    const auto fill = [&] {
        QDir().mkpath(cache + "/pages");
        QFile file(cache + "/pages/list.asp");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    int waits = 0;
    // Replaces the pause between deleting and checking. Here it counts the pauses; further down it
    // is used to bring the folder back.
    form.SettingCommands().SetDeleteWait([&] { ++waits; });
    fill();

    // The answer has to be given in advance, because the question is answered while trigger() is
    // still running.
    m_messages.answer(mrCancel);
    emit form.Chrome().Menu("ToolsMenu")->aboutToShow(); // the command follows the cache
    form.Action("dxBarBtnDeleteTemplateCache")->trigger();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "Are you sure you want to delete " + cache +
                  "?\r\n\r\nNote that all unzipped template files under the folder, modified or "
                  "unmodifed, will be deleted. This action cannot be undone.");
    EXPECT_TRUE(QFileInfo(cache).isDir());

    m_messages.answer(mrOk);
    form.Action("dxBarBtnDeleteTemplateCache")->trigger();
    EXPECT_FALSE(QFileInfo::exists(cache));
    // One wait in total: the cancelled run stopped at the question and did not get as far as
    // deleting.
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(m_messages.last().text, "The template cache has been deleted successfully.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Information);

    // To the trash, when the setting asks for it.
    fill();
    Store().WriteBool("Settings\\General", "MoveToRecycleBin", true);
    m_messages.answer(mrOk);
    form.SettingCommands().dxBarBtnDeleteTemplateCacheClick();
    EXPECT_FALSE(QFileInfo::exists(cache));
    // The folder is moved as a whole under its own name, so its files can still be found in the
    // trash.
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("data/Trash/files/brmv20180/pages/list.asp")));

    // A folder that is still there after the wait is reported.
    fill();
    // The folder is deleted and then made again during the wait. The check comes after the wait,
    // so the command must report a failure even though its deletion worked.
    form.SettingCommands().SetDeleteWait([&] { QDir().mkpath(cache); });
    m_messages.answer(mrOk);
    form.SettingCommands().dxBarBtnDeleteTemplateCacheClick();
    EXPECT_EQ(m_messages.last().text, "Failed to delete " + cache);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
}

TEST_F(SettingCommandsTest, CopyFieldSettingsCopiesFieldByFieldAndShowsTheTarget)
{
    TMainForm& form = Start();
    const BVPFieldPtr price = Table(form, "products")->Fields()->Item("UnitPrice");
    price->SetFldCaption("Price");
    price->SetFldBold(true);
    Table(form, "products")->Fields()->Item("ProductID")->SetFldCaption("Product");
    QTreeWidget* tree = form.TreeView1();
    form.Engine()->Project()->Database()->Table("products");
    // The Fields tab shows the products.
    QTreeWidgetItem* products = tree->topLevelItem(0)->child(0)->child(0);
    // The item above is reached by position, first table under the first group; this check stops
    // the test if the tree is ordered differently.
    ASSERT_EQ(products->text(0), "products");
    tree->setCurrentItem(products);
    ASSERT_EQ(form.PageControl1()->currentWidget(), &form.FieldsPage());

    m_answer = [](TfrmSetting& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Copy Field Settings");
        EXPECT_EQ(dialog.FHelp, "tools.htm#copy");
        EXPECT_EQ(dialog.edSearch(), nullptr);
        // The list starts with an empty choice, so no table is preselected.
        EXPECT_EQ(dialog.rSourceTable()->Items().value(0), "");
        dialog.rSourceTable()->PickItem("products");
        dialog.rTargetTable()->PickItem("orderdetails");
        auto* grid = dialog.vgSetting();
        const auto rows = grid->ChildRows(dialog.rTargetTable());
        // One row for each column of the target. Rows whose column also exists in the source are
        // filled in, matched without regard to letter case: productid gets ProductID and UnitPrice
        // gets UnitPrice.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[1]->Caption(), "productid");
        EXPECT_EQ(rows[1]->Text(), "ProductID");
        EXPECT_EQ(rows[2]->Text(), "UnitPrice");
        // Typed in lower case and still resolved to UnitPrice. One source field may serve several
        // targets, here UnitPrice and Quantity.
        rows[3]->TypeText("unitprice"); // Quantity takes the price's settings too
    };
    form.Action("dxBarBtnCopyFieldSettings")->trigger();
    const BVPFieldsPtr details = Table(form, "orderdetails")->Fields();
    EXPECT_EQ(details->Item("UnitPrice")->FldCaption(), "Price");
    EXPECT_TRUE(details->Item("UnitPrice")->FldBold());
    EXPECT_EQ(details->Item("Quantity")->FldCaption(), "Price");
    EXPECT_EQ(details->Item("productid")->FldCaption(), "Product");
    // OrderID has no match in products and its row was left empty, so nothing is copied to it.
    EXPECT_EQ(details->Item("OrderID")->FldCaption(), "");
    EXPECT_EQ(tree->currentItem()->text(0), "orderdetails");

    // A custom file's node is not found under "Reports": the object shown before stays current.
    tree->setCurrentItem(products);
    m_answer = [](TfrmSetting& dialog) {
        dialog.rSourceTable()->PickItem("products");
        dialog.rTargetTable()->PickItem("notes.asp");
    };
    form.Action("dxBarBtnCopyFieldSettings")->trigger();
    // The copy has been made although the tree cannot show the target; just the move to the new
    // object is left out.
    EXPECT_EQ(Table(form, "notes.asp")->Fields()->Item("ProductID")->FldCaption(), "Product");
    EXPECT_EQ(form.Engine()->Project()->Database()->Tables()->CurrentName(), "products");
    EXPECT_EQ(tree->currentItem(), products);

    // Cancel copies nothing and leaves the selection as it was.
    price->SetFldCaption("Changed");
    // An empty function makes the runner reject the dialog, as Cancel does.
    m_answer = {};
    form.Action("dxBarBtnCopyFieldSettings")->trigger();
    EXPECT_EQ(details->Item("UnitPrice")->FldCaption(), "Price");
    EXPECT_EQ(tree->currentItem(), products);
}

TEST_F(SettingCommandsTest, SetFieldPropertiesWritesCheckedRowsOnEverySelectedField)
{
    TMainForm& form = Start();
    QAction* command = form.SettingCommands().miSetFieldProperties();
    // The command stays disabled until fields are selected in the grid.
    EXPECT_FALSE(command->isEnabled());
    SelectFields(form, "products", {"ProductName", "UnitPrice", "Discontinued"});
    EXPECT_TRUE(command->isEnabled());
    // A caption of its own, to show later that a row which is not applied leaves the field's value
    // alone instead of emptying it.
    Table(form, "products")->Fields()->Item("ProductName")->SetFldCaption("Name");
    m_answer = [](TfrmSetting& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Set Field Properties for Selected Fields");
        EXPECT_EQ(dialog.FHelp, "fieldsetup.htm");
        EXPECT_EQ(dialog.GridTag(), 1);
        auto* grid = dialog.vgSetting();
        // Picking or typing a value marks its row to be applied and clearing it takes the mark
        // away, so of these four rows three are written.
        grid->Row("FldBold")->PickItem("True");
        grid->Row("FldAlign")->PickItem("right");
        grid->Row("FldDTFormat")->PickItem("Date");
        grid->Row("FldCaption")->TypeText("Shown"); // typed, then cleared: not applied
        grid->Row("FldCaption")->PressDelete();
    };
    command->trigger();
    for (const char* name : {"ProductName", "UnitPrice", "Discontinued"}) {
        const BVPFieldPtr field = Table(form, "products")->Fields()->Item(name);
        EXPECT_TRUE(field->FldBold()) << name;
        EXPECT_EQ(field->FldAlign(), "right") << name;
        // The row offers the word Date, while the field stores a number: the picked text has to be
        // translated, to 2 in this case.
        EXPECT_EQ(field->FldDTFormat(), 2) << name;
    }
    EXPECT_EQ(Table(form, "products")->Fields()->Item("ProductName")->FldCaption(), "Name");
    // ProductID was not among the selected rows and must keep its value.
    EXPECT_FALSE(Table(form, "products")->Fields()->Item("ProductID")->FldBold());

    // Nothing checked: OK is refused and nothing is written.
    m_messages.clear();
    // An empty body is not an empty function: the dialog is shown and confirmed with no row
    // marked, whereas {} would cancel it.
    m_answer = [](TfrmSetting&) {};
    command->trigger();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "No field properties are selected.");

    // A one-section file: its top-level rows are applied too.
    QFile file(m_dir.filePath("base/src/field.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<hv-setting><section name=\"Fields\">"
               "<setting name=\"Italic\" id=\"FldItalic\" type=\"BOOLEAN\"/></section>"
               "</hv-setting>");
    // Closing writes the buffered text to disk before the command reads it, and lets the same
    // QFile be opened again further down. The command reads the definition on each run, so the new
    // file applies without a restart.
    file.close();
    m_answer = [](TfrmSetting& dialog) { dialog.vgSetting()->Row("FldItalic")->PickItem("True"); };
    command->trigger();
    EXPECT_TRUE(Table(form, "products")->Fields()->Item("UnitPrice")->FldItalic());

    // The field grid's popup for the selection runs the same command.
    m_answer = [](TfrmSetting& dialog) { dialog.vgSetting()->Row("FldItalic")->PickItem("False"); };
    // Called directly instead of opening the menu, so that the popup is prepared for the current
    // selection; the action is then found by its object name.
    form.FieldsPage().FieldGridMultiSelectPopupMenuPopup();
    QAction* popup = form.FieldsPage().FieldGridMultiSelectPopupMenu()->findChild<QAction*>(
        "miSetFieldProperties");
    ASSERT_TRUE(popup && popup->isEnabled());
    popup->trigger();
    // False is a value like True: the marked row overwrites the True set just before.
    EXPECT_FALSE(Table(form, "products")->Fields()->Item("UnitPrice")->FldItalic());

    // An id that is no field property: named before anything is shown or written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // One valid id beside an unknown one: a single unknown id stops the whole command, so the
    // valid one is not offered either.
    file.write("<hv-setting><section name=\"Fields\"><setting id=\"FldItalic\"/>"
               "<setting id=\"FldShine\"/></section></hv-setting>");
    file.close();
    m_shown = 0;
    m_messages.clear();
    // m_answer still holds the function from the popup step; m_shown staying at 0 proves that it
    // was not called.
    command->trigger();
    EXPECT_EQ(m_shown, 0);
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.contains("\"FldShine\" is not a field property"));

    // No definition file: the not-found message, no dialog.
    QFile::remove(m_dir.filePath("base/src/field.xml"));
    command->trigger();
    EXPECT_EQ(m_shown, 0);
    EXPECT_EQ(m_messages.last().text,
              "File " + m_dir.filePath("base/src/field.xml") + " not found.");
}
