/*
 * Runs the complete main window against a temporary folder and checks what it reads, shows,
 * reports and stores from start-up to shutdown. The fixture prepares the folders and the base
 * folder setting; a test adds its own settings, files or arguments and then calls Start, since
 * these are read while the window is built or first shown. Messages go to a recorder that also
 * supplies the answers to questions, so an answer has to be queued before the action that asks.
 * The application object owns the run: resetting it is the shutdown, and a second Start on the
 * same settings file shows what was kept.
 */
#include "appearance/AspOptionsPage.h"
#include "appearance/EventsPage.h"
#include "appearance/HtmlPage.h"
#include "configuration/FieldsPage.h"
#include "configuration/TableSettingsPage.h"
#include "configuration/TablesPage.h"
#include "database/DatabasePage.h"
#include "engine/BVP.h"
#include "generation/UpdateThread.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/AboutDialog.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/MessageBox.h"
#include "shell/ProductInfo.h"
#include "shell/ProjectLifecycle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

#include "ShellTestFiles.h"

#include <memory>

using namespace brimvale;
using shell::TBrimvaleApp;
using shell::TMainForm;

namespace
{

// Start-up against an empty temporary settings file, an empty base folder and an empty
// program folder, with every message recorded.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash is part of the value: tests append relative paths such as
        // "themes/hv.scss" directly to it. The program folder has none, so its users add "/node"
        // with the slash.
        m_base = m_dir.filePath("base/");
        m_program = m_dir.filePath("program");
        QDir().mkpath(m_base);
        QDir().mkpath(m_program);
        Settings().WriteString("Settings\\General", "GitPath", m_base);
    }

    // Opens the store on first use, on the same ini path that Start gives the application. Tests
    // use it to seed values before the start and to read back what the window wrote.
    platform::SettingsStore& Settings()
    {
        if (!m_store)
            m_store = std::make_unique<platform::SettingsStore>(m_dir.filePath("15.0.ini"));
        return *m_store;
    }

    // Builds the application and its windows without showing them. The returned reference is good
    // only as long as m_app holds this application, so a test must not use it after m_app.reset().
    TMainForm& Start(shell::EngineFactory factory = {})
    {
        // The new application is constructed before the assignment destroys an old one. A test
        // that starts twice therefore resets m_app first, so that two applications never exist
        // together.
        m_app = std::make_unique<TBrimvaleApp>(m_dir.filePath("15.0.ini"));
        m_app->SetProgramFolder(m_program);
        m_app->SetArguments(m_arguments);
        // An empty factory leaves the application's own way of creating the engine in place.
        if (factory)
            m_app->SetEngineFactory(std::move(factory));
        return m_app->CreateWindows();
    }

    // A saved project file, written by the engine itself.
    QString SaveProject(const QString& fileName, const QString& projectName)
    {
        // This engine lives only for the call, so the window later opens a file that no other
        // engine of the test still has loaded.
        BVP engine;
        engine.NewProject(projectName);
        const QString path = m_dir.filePath(fileName);
        // Creates the parent folder for names such as "sub/orders.bvp"; for a plain name the
        // folder already exists and the call changes nothing.
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(engine.SaveProject(path)) << engine.LastError().toStdString();
        return path;
    }

    // Members are destroyed in reverse order, so the temporary folder goes last, after everything
    // that may still write to it.
    QTemporaryDir m_dir;
    QString m_base;
    QString m_program;
    QStringList m_arguments;
    std::unique_ptr<platform::SettingsStore> m_store;
    RecordingMessageService m_messages;
    // Must follow m_messages, which it is initialised with.
    ScopedMessageService m_scoped{m_messages};
    // Declared last so that it is destroyed first: the shutdown still finds the message recorder,
    // the settings file and the folders.
    std::unique_ptr<TBrimvaleApp> m_app;
};

TEST_F(MainWindowTest, StartupBuildsTheNamedWindowSilently)
{
    TMainForm& form = Start();

    EXPECT_EQ(form.windowTitle(), "Brimvale 2018");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(form.BaseFolder(), m_base);
    EXPECT_EQ(form.NodeFolder(), m_program + "/node");
    ASSERT_NE(form.Engine(), nullptr);
    EXPECT_EQ(form.Project(), nullptr);
    EXPECT_FALSE(form.PreviewAvailable());

    // findChild searches the whole tree and needs both the object name and the type to match, so
    // renaming one of these objects or changing it to something that is not a widget fails here.
    const char* widgets[] = {
        "pcMain",
        "tsGrids",
        "tsSettings",
        "tsInvisible",
        "PageControl1",
        "TabTables",
        "TabFields",
        "TabTable",
        "TabUnsupFields",
        "TabEvents",
        "PageControl2",
        "TabDatabase",
        "TabASP",
        "TabHTML",
        "TabSecurity",
        "TabGenerate",
        "pcOptions",
        "TabASPGeneralOptions",
        "TabListPageGlobalOptions",
        "pcHTML",
        "TabHTMLGeneral",
        "TabStylesheet",
        "plWB",
        "dpSettings",
        "dpDatabase",
        "dpTableOptions",
        "dpRelationships",
        "spFieldDockSite",
        "dpViewTag",
        "dpEditTag",
        "dpUserValues",
        "dpLookupTable",
        "TreeView1",
        "TableGrid",
        "FieldGrid",
        "UnSupFieldGrid",
        "tvEvents",
        "smEvent",
        "mmStyles",
        "mmUserStyles",
        "cbTheme",
        "vgTheme",
        "LMDFontListBox1",
        "cbDbType",
        "BtnConnect",
        "BtnGenerate",
        "edStartPage",
        "edTestingURL",
        "chkClearFolder",
        "rgWebServer",
        "lciFileExt",
        "lciDefPage",
        "lciPublish",
        "lciClearFolder",
        "chkSecuHardCode",
        "chkSecuUseTbl",
        "CbBxSecuTbl",
        "CbBxSecuUNameFd",
        "CbBxSecuPwdFd",
        "btnUserLevel",
        "StatusBar",
        "tbMain",
        "tbEvent",
        "FileMenu",
        "ToolsMenu",
        "MRUList",
    };
    // EXPECT rather than ASSERT lets one run report all the missing names.
    for (const char* name : widgets)
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    // Rows of the property grids are named objects of their grid.
    for (const char* name :
         {"vgrReturnOnAdd", "vgrReturnOnEdit", "vgrReturnOnRegister", "vgrValidate"})
        EXPECT_NE(form.findChild<QObject*>(name), nullptr) << name;

    const char* actions[] = {
        "FileNewItem",
        "FileOpenItem",
        "FileOpenItem2",
        "FileSaveItem",
        "FileSaveAsItem",
        "dxBarBtnSaveCopy",
        "Close1",
        "dxBarBtnHistory",
        "FileExitItem",
        "dxBarBtnShowTView",
        "dxBarBtnDbs",
        "dxBarBtnCode",
        "dxBarBtnHTML",
        "dxBarBtnSecu",
        "dxBarBtnStyles",
        "dxBarBtnTableOptions",
        "dxBarBtnRelationships",
        "dxBarBtnViewTag",
        "dxBarBtnEditTag",
        "dxBarBtnMasterDetail",
        "dxBarBtnRptTblSettings",
        "dxBarBtnRptFldSettings",
        "dxBarBtnReportColors",
        "dxBarBtnCompat",
        "dxBarBtnXMLSettings",
        "dxBarBtnGen",
        "dxBarBtnHPage",
        "dxBarBtnWordWrap",
        "dxBarBtnAutoSync",
        "HelpAbout",
    };
    // Actions are QObjects but not widgets, so they need a lookup of their own.
    for (const char* name : actions)
        EXPECT_NE(form.findChild<QAction*>(name), nullptr) << name;
    EXPECT_NE(form.findChild<QObject*>("UpdateThread"), nullptr);

    EXPECT_EQ(form.Action("FileNewItem")->text(), "&New");
    EXPECT_EQ(form.Action("FileNewItem")->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(form.Action("FileSaveAsItem")->shortcut(), QKeySequence("Shift+Ctrl+S"));
    EXPECT_EQ(form.Action("dxBarBtnHPage")->text(), "Brimvale &Home Page");
    EXPECT_EQ(form.Action("dxBarBtnCode")->text(), "ASP Settings");
    EXPECT_EQ(form.Action("dxBarBtnGen")->toolTip(), "Generate ASP");

    // Active pages, hidden and disabled items.
    EXPECT_EQ(form.pcMain()->currentWidget(), form.tsSettings());
    EXPECT_TRUE(form.pcMain()->tabBar()->isHidden());
    EXPECT_EQ(form.PageControl2()->currentWidget()->objectName(), "TabDatabase");
    EXPECT_EQ(form.PageControl1()->currentWidget()->objectName(), "TabTables");
    EXPECT_EQ(form.AspOptionsPage().pcOptions()->currentWidget()->objectName(),
              "TabASPGeneralOptions");
    EXPECT_EQ(form.PageControl2()->tabText(1), "ASP");
    EXPECT_FALSE(form.Action("dxBarBtnMasterDetail")->isVisible());
    EXPECT_FALSE(form.Action("dxBarBtnViewTag")->isEnabled());
    // The window has not been shown, so isVisible() would be false for every dock. isHidden()
    // tells a dock that was hidden on purpose from one that merely waits for its parent.
    EXPECT_TRUE(form.FieldsPage().dpUserValues()->isHidden());
    EXPECT_TRUE(form.FieldsPage().dpLookupTable()->isHidden());
    EXPECT_FALSE(form.dpRelationships()->isHidden());
    EXPECT_EQ(form.DatabasePage().cbDbType()->currentIndex(), 0);
    EXPECT_EQ(form.DatabasePage().cbDbType()->currentText(), "Microsoft Access");
    // The font list: an empty entry (no font), then the installed fonts.
    EXPECT_EQ(form.HtmlPage().LMDFontListBox1()->count(), 1 + QFontDatabase::families().size());
    EXPECT_EQ(form.HtmlPage().LMDFontListBox1()->item(0)->text(), QString());
    EXPECT_EQ(form.TableSettingsPage().vgrReturnOnRegister()->Items().value(0), "Add Page");
    // The base folder is empty, so there are no themes and no events to list, and the message
    // count above shows that this is not treated as an error.
    EXPECT_EQ(form.HtmlPage().cbTheme()->count(), 0);
    EXPECT_EQ(form.EventsPage().tvEvents()->topLevelItemCount(), 0);
    // The template check is wanted by default; its worker only records the origin for now.
    EXPECT_EQ(form.UpdateThread()->Tag(), -1);
}

TEST_F(MainWindowTest, StartupReadsTheGeneralSettings)
{
    Settings().WriteString("Settings\\General", "AutoUpdateValues", "CURRENT_USER,NOW");
    Settings().WriteString("Settings\\General", "CustomValidationFunctions", "IsSku \"Is Code\"");
    Settings().WriteBool("Settings\\General", "WordWrap", true);
    Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "false");
    // The two row heights are planted so that their removal by the start-up can be observed below.
    Settings().WriteString("Tables", "DefaultRowHeight", "40");
    Settings().WriteString("Fields", "DefaultRowHeight", "40");
    TMainForm& form = Start();

    // The comma list is split and an empty choice is put in front: "CURRENT_USER,NOW" becomes
    // three items.
    EXPECT_EQ(form.FieldsPage().AutoUpdateValueItems(), (QStringList{"", "CURRENT_USER", "NOW"}));
    const QStringList validate = form.FieldsPage().vgrValidate()->Items();
    // Thirteen entries come first, then the two custom functions at 13 and 14. The setting is
    // split at blanks, and quotes hold a name together, so IsSku "Is Code" gives two names and not
    // three.
    ASSERT_EQ(validate.size(), 15);
    EXPECT_EQ(validate.value(13), "IsSku");
    EXPECT_EQ(validate.value(14), "Is Code");
    EXPECT_TRUE(form.Action("dxBarBtnWordWrap")->isChecked());
    EXPECT_EQ(form.EventsPage().smEvent()->wrapMode(), QsciScintilla::WrapWord);
    // A start without this setting gives -1, so 0 shows that the lower-case "false" was understood
    // as switching the check off.
    EXPECT_EQ(form.UpdateThread()->Tag(), 0);
    EXPECT_FALSE(Settings().ValueExists("Tables", "DefaultRowHeight"));
    EXPECT_FALSE(Settings().ValueExists("Fields", "DefaultRowHeight"));
    EXPECT_EQ(m_messages.count(), 0);

    // The word-wrap button stores its state on every toggle.
    form.Action("dxBarBtnWordWrap")->toggle();
    // The default passed here is true, so the check fails if the toggle stored nothing as well as
    // if it stored the wrong state.
    EXPECT_FALSE(Settings().ReadBool("Settings\\General", "WordWrap", true));
}

TEST_F(MainWindowTest, NodePathWithoutNodeIsReportedOnceAndDefaultKept)
{
    // The folder exists but is empty, so what is reported is the missing program and not a missing
    // folder.
    const QString empty = m_dir.filePath("no-node");
    QDir().mkpath(empty);
    Settings().WriteString("Settings\\General", "NodePath", empty + "/");
    TMainForm& form = Start();

    ASSERT_EQ(m_messages.count(), 1);
    // The setting ends in a slash, while the message names the folder without it.
    EXPECT_EQ(m_messages.last().text, "node.exe not found in " + empty + ".");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    // The rejected path is not kept; the window falls back to the node folder below the program
    // folder.
    EXPECT_EQ(form.NodeFolder(), m_program + "/node");
}

TEST_F(MainWindowTest, DefinitionFilesOfTheBaseFolderAreLoaded)
{
    // The page and the two stylesheets together make the preview available. All files must be
    // written before Start, which loads them as it builds the window.
    WriteTestFile(m_base + "themes/preview/hv.htm", "<html><!--STYLE--></html>\n");
    WriteTestFile(m_base + "themes/variables.scss", "$a: 1;\n");
    WriteTestFile(m_base + "themes/hv.scss", "body { }\n");
    WriteTestFile(m_base + "themes/ocean.xml", R"(<theme name="Ocean"/>)");
    WriteTestFile(m_base + "themes/theme.xml",
                  R"(<hv-theme><category name="Colors"><style name="Primary" id="ThemeBrandPrimary"
                 type="COLOR"/></category></hv-theme>)");
    // Describes one Server group with two kinds of script, Global and Table. The tree below is
    // expected to follow this nesting: group, kind, scope, script.
    WriteTestFile(m_base + "src/aspcodebase.xml", R"(<brimvale.codebase>
  <customscripts type="Server" desc="Server Events">
    <scriptcode type="Global" desc="Global">
      <scripts for="All Pages" id="">
        <script name="Page_Loading"/><script name="Page_Unloaded"/>
      </scripts>
    </scriptcode>
    <scriptcode type="Table" desc="Table-Specific">
      <scripts for="Common" id="common"><script name="Recordset_Selecting"/></scripts>
    </scriptcode>
  </customscripts>
  <Code ScriptType="Server" CodeType="Global" Name="Page_Loading" Language="VBScript">x</Code>
</brimvale.codebase>)");
    TMainForm& form = Start();

    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    EXPECT_TRUE(form.PreviewAvailable());
    // The text was passed in with LF line ends and is expected back with CRLF.
    EXPECT_EQ(form.HtmlPage().Preview().pageTemplate, "<html><!--STYLE--></html>\r\n");
    // The order matters: SCSS variables must be defined before the rules that use them, so
    // variables.scss comes ahead of hv.scss.
    EXPECT_EQ(form.HtmlPage().Preview().stylesheets, (QStringList{"$a: 1;\r\n", "body { }\r\n"}));
    // Two XML files lie in the themes folder, but theme.xml describes the style categories and is
    // not offered as a theme, which leaves Ocean alone in the list.
    ASSERT_EQ(form.HtmlPage().cbTheme()->count(), 1);
    EXPECT_EQ(form.HtmlPage().cbTheme()->itemText(0), "Ocean");
    EXPECT_EQ(form.HtmlPage().vgTheme()->topLevelItemCount(), 1);

    QTreeWidget* events = form.EventsPage().tvEvents();
    ASSERT_EQ(events->topLevelItemCount(), 1);
    QTreeWidgetItem* kind = events->topLevelItem(0);
    EXPECT_EQ(kind->text(0), "Server Events");
    EXPECT_EQ(events->currentItem(), kind);
    ASSERT_EQ(kind->childCount(), 2);
    // The indexes walk down the nesting: child 0 is Global, its child 0 is All Pages, and child 1
    // of that is the second script, Page_Unloaded.
    QTreeWidgetItem* leaf = kind->child(0)->child(0)->child(1);
    EXPECT_EQ(leaf->text(0), "Page_Unloaded");
    // EntryOf leads from a tree item back to the script it stands for. The entry holds the type
    // attributes "Server" and "Global", whereas the tree shows the desc text, as in "Server
    // Events".
    const appearance::TCustomScript* entry = appearance::EventsPage::EntryOf(leaf);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->CustomScriptsType, "Server");
    EXPECT_EQ(entry->ScriptCodeType, "Global");
    EXPECT_EQ(entry->ScriptName, "Page_Unloaded");
}

TEST_F(MainWindowTest, PartialOrBrokenBaseFolder)
{
    // Preview template without its stylesheets: unavailable, silently.
    WriteTestFile(m_base + "themes/preview/hv.htm", "<html/>");
    // The text breaks off inside the customscripts tag, so it is not well-formed XML.
    WriteTestFile(m_base + "src/aspcodebase.xml", "<brimvale.codebase><customscripts");
    TMainForm& form = Start();

    EXPECT_FALSE(form.PreviewAvailable());
    // The preview is all or nothing: hv.htm is present, yet its text is not kept without the
    // stylesheets.
    EXPECT_TRUE(form.HtmlPage().Preview().pageTemplate.isEmpty());
    // A malformed code base is reported; the window builds with an empty event tree.
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(
        m_messages.last().text.startsWith("Failed to load " + m_base + "src/aspcodebase.xml"))
        << m_messages.last().text.toStdString();
    EXPECT_EQ(form.EventsPage().tvEvents()->topLevelItemCount(), 0);
}

TEST_F(MainWindowTest, EngineCreationFailureIsShownAndStartupGoesOn)
{
    // The return type has to be written out. A lambda that only throws would be deduced as
    // returning void and could not become an engine factory.
    TMainForm& form = Start([]() -> BVPPtr { throw EngineError("Class not registered"); });

    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Class not registered");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_EQ(form.Engine(), nullptr);
    // The window is built in full even without an engine, which leaves Engine() null for every
    // later command to deal with.
    EXPECT_NE(form.findChild<QTreeView*>("TableGrid"), nullptr);
    EXPECT_EQ(form.DatabasePage().cbDbType()->currentText(), "Microsoft Access");

    // Commands that need the engine report instead of acting; the window still closes.
    EXPECT_FALSE(form.OpenProjFile(m_dir.filePath("x.bvp"), true));
    // The refused open adds one message to the one from the start-up, and it does so without
    // dereferencing the missing engine.
    EXPECT_EQ(m_messages.count(), 2);
    EXPECT_TRUE(form.FormClose());
}

TEST_F(MainWindowTest, CommandLineProjectOpensWhenTheWindowIsShown)
{
    const QString file = SaveProject("sales data.bvp", "Sales");
    // The path contains a blank, so splitting it yields at least two arguments, the last being
    // "data.bvp". The window has to join them again to find the file, which the ProjectFile check
    // below confirms.
    m_arguments = file.split(' ');
    TMainForm& form = Start();
    // Building the window does not open the project yet; that is left to the first show.
    EXPECT_TRUE(form.Project() == nullptr);

    // show() delivers the show event before it returns, so the project can be checked at once
    // without processing further events.
    form.show();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    ASSERT_NE(form.Project(), nullptr);
    EXPECT_EQ(form.Lifecycle().ProjectName(), "Sales");
    EXPECT_EQ(form.Lifecycle().ProjectFile(), file);
    EXPECT_EQ(form.windowTitle(), "Brimvale 2018 - Sales [sales data.bvp]");
    EXPECT_TRUE(form.Action("FileSaveItem")->isEnabled());
    // The state of Close1 is read after the File menu's popup handler has run, called by hand here
    // because no menu is opened.
    form.FileMenuPopup();
    EXPECT_TRUE(form.Action("Close1")->isEnabled());
}

TEST_F(MainWindowTest, SaveGenerateAndThePageCommandsFollowTheProjectAndThePage)
{
    const QString file = SaveProject("plain.bvp", "Plain");
    TMainForm& form = Start();
    ASSERT_TRUE(form.OpenProjFile(file, false));
    auto* generate = form.findChild<QAbstractButton*>("BtnGenerate");
    ASSERT_NE(generate, nullptr);
    EXPECT_TRUE(form.Action("FileSaveItem")->isEnabled());
    // Without a database there is nothing to generate.
    EXPECT_FALSE(form.Action("dxBarBtnGen")->isEnabled());
    EXPECT_FALSE(generate->isEnabled());

    // The table commands never on the Fields page, the field commands never on the Tables page
    // (either may be off on its own page for other reasons).
    const QStringList tableCommands{"dxBarBtnTableOptions", "dxBarBtnRptTblSettings",
                                    "dxBarBtnMasterDetail", "dxBarBtnRelationships"};
    const QStringList fieldCommands{"dxBarBtnViewTag", "dxBarBtnEditTag", "dxBarBtnRptFldSettings",
                                    "dxBarBtnXMLSettings"};
    // The outer page is switched before the inner one, and the ASSERT below confirms that the
    // Fields page is really current before the command states are read.
    form.pcMain()->setCurrentWidget(form.tsGrids());
    form.PageControl1()->setCurrentWidget(&form.FieldsPage());
    ASSERT_EQ(form.PageControl1()->currentWidget(), &form.FieldsPage());
    for (const QString& name : tableCommands)
        EXPECT_FALSE(form.Action(name)->isEnabled()) << name.toStdString();
    // One command that must be enabled keeps the loop above from passing merely because everything
    // is disabled.
    EXPECT_TRUE(form.Action("dxBarBtnViewTag")->isEnabled());
    form.PageControl1()->setCurrentWidget(&form.TablesPage());
    for (const QString& name : fieldCommands)
        EXPECT_FALSE(form.Action(name)->isEnabled()) << name.toStdString();
    // The same counter-check for the Tables page.
    EXPECT_TRUE(form.Action("dxBarBtnTableOptions")->isEnabled());

    // Save and generate must be off as soon as the project is closed. The remaining file commands
    // are read after the menu handler has run.
    ASSERT_TRUE(form.CloseProj(false));
    EXPECT_FALSE(form.Action("FileSaveItem")->isEnabled());
    EXPECT_FALSE(form.Action("dxBarBtnGen")->isEnabled());
    EXPECT_FALSE(generate->isEnabled());
    form.FileMenuPopup(); // as the File menu opens
    for (const char* name : {"FileSaveItem", "FileSaveAsItem", "Close1"})
        EXPECT_FALSE(form.Action(name)->isEnabled()) << name;
}

TEST_F(MainWindowTest, FailedOpenShowsTheEngineErrorAndLeavesNoProject)
{
    const QString file = m_dir.filePath("broken.bvp");
    WriteTestFile(file, "not a project");
    TMainForm& form = Start();

    EXPECT_FALSE(form.OpenProjFile(file, true));
    // An ASSERT, because last() below needs at least one recorded message.
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_FALSE(m_messages.last().text.isEmpty());
    // The user sees the engine's own error text. The engine survives the failed open and can still
    // be asked for it.
    EXPECT_EQ(m_messages.last().text, form.Engine()->LastError());
    EXPECT_FALSE(form.Lifecycle().HasProject());
    EXPECT_EQ(form.windowTitle(), "Brimvale 2018");
}

TEST_F(MainWindowTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindow)
{
    const QString file = SaveProject("orders.bvp", "Orders");
    TMainForm& form = Start();
    form.show();
    ASSERT_TRUE(form.OpenProjFile(file, false));
    form.Project()->SetProjectName("Orders 2");
    // Checked first because an unmodified project would close without a question, and the rest of
    // the test would prove nothing.
    ASSERT_TRUE(form.Engine()->Modified());

    // close() asks its question before it returns, so the answer has to be waiting already.
    m_messages.answer(mrCancel);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(m_messages.count(), 1);
    // The question uses the name the project was opened with, not the changed "Orders 2".
    EXPECT_EQ(m_messages.last().text, "Do you want to save the current project Orders?");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Confirmation);
    EXPECT_EQ(m_messages.last().buttons, mbYesNoCancel);
    EXPECT_TRUE(form.Lifecycle().HasProject());

    // Yes saves under the project file and closes.
    m_messages.answer(mrYes);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.Lifecycle().HasProject());
    // A fresh engine reads the file from disk, which shows that the new name was written and not
    // just held in memory.
    BVP reader;
    ASSERT_TRUE(reader.OpenProject(file, false));
    EXPECT_EQ(reader.Project()->ProjectName(), "Orders 2");
}

TEST_F(MainWindowTest, FailedSaveOnCloseKeepsTheProjectOpen)
{
    // The project gets a folder of its own, so that it can be deleted without touching the
    // settings file or the base folder.
    const QString file = SaveProject("sub/orders.bvp", "Orders");
    TMainForm& form = Start();
    ASSERT_TRUE(form.OpenProjFile(file, false));
    form.Project()->SetProjectName("Changed");
    // The project file's folder is gone, so the save cannot be written.
    ASSERT_TRUE(QDir(m_dir.filePath("sub")).removeRecursively());

    m_messages.answer(mrYes);
    EXPECT_FALSE(form.FormClose());
    // The first message is the save question, answered with Yes; the second is the error from the
    // failed save.
    ASSERT_EQ(m_messages.count(), 2);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_EQ(m_messages.last().text, form.Engine()->LastError());
    // The project stays open and still counts as modified, so the change is not lost with the
    // failed save.
    EXPECT_TRUE(form.Lifecycle().HasProject());
    EXPECT_TRUE(form.Engine()->Modified());
}

TEST_F(MainWindowTest, UnwritablePreferencesAreReportedAndTheProgramStillCloses)
{
    const QString file = SaveProject("prefs.bvp", "Prefs");
    TMainForm& form = Start();
    ASSERT_TRUE(form.OpenProjFile(file, false));
    form.show();
    // The preferences file's path is taken by a folder: nothing can be written to it.
    ASSERT_TRUE(QFile::remove(m_dir.filePath("15.0.ini")));
    // A folder with the file's name makes writing fail whatever the user's access rights are.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("15.0.ini")));
    // Drops anything recorded so far, so the count below covers the closing alone.
    m_messages.clear();

    EXPECT_TRUE(form.close());
    // A failed preference write is reported, but unlike a failed project save it does not keep the
    // window open.
    ASSERT_EQ(m_messages.count(), 1) << m_messages.texts().join('\n').toStdString();
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_TRUE(m_messages.last().text.startsWith("Failed to set data for '"))
        << m_messages.last().text.toStdString();
    EXPECT_TRUE(m_messages.last().text.contains(m_dir.filePath("15.0.ini")))
        << m_messages.last().text.toStdString();
    // The windows and dialogs that keep their placements on the way out do not stop it.
    m_app.reset();
    EXPECT_EQ(m_messages.count(), 1);
}

TEST_F(MainWindowTest, ShutdownReleasesTheProjectBeforeTheEngine)
{
    std::weak_ptr<BVPProject> project;
    // Starts at -1 so that a deleter that never ran cannot be mistaken for a count of zero.
    long projectUsersWhenEngineWent = -1;
    TMainForm& form = Start([&]() -> BVPPtr {
        // The custom deleter runs when the last reference to the engine goes. It reads the
        // project's use count before deleting the engine, because the engine holds a reference of
        // its own until then.
        return BVPPtr(new BVP, [&](BVP* engine) {
            projectUsersWhenEngineWent = project.use_count();
            delete engine;
        });
    });
    const QString file = SaveProject("shutdown.bvp", "Shutdown");
    ASSERT_TRUE(form.OpenProjFile(file, false));
    // Weak pointers watch both objects without owning them. A shared pointer kept here would raise
    // the count under test and keep the object alive past the shutdown.
    project = form.Project();
    std::weak_ptr<BVP> engine = form.Engine();
    // Shows that the pointer did refer to a live project, so that expired() below means it was
    // released.
    ASSERT_FALSE(project.expired());

    m_app.reset();
    EXPECT_TRUE(engine.expired());
    EXPECT_TRUE(project.expired());
    // Only the engine's own reference was left when the engine went.
    EXPECT_EQ(projectUsersWhenEngineWent, 1);
}

} // namespace

namespace
{

// Runs `act` on the modal About form once it is open.
void WhenAboutOpens(std::function<void(TfrmAboutDlg*)> act)
{
    // The timer is on the heap because this function returns before the dialog opens. It then
    // fires inside the dialog's own event loop, while the code that opened the dialog is still
    // waiting.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        // With no modal window, or one of another type, the cast gives null and the timer tries
        // again 5 ms later.
        if (auto* form = qobject_cast<TfrmAboutDlg*>(QApplication::activeModalWidget())) {
            // Stopping before act runs ensures that act is called once, even if it processes
            // events. The timer is released with deleteLater because its own signal is still being
            // handled.
            poll->stop();
            poll->deleteLater();
            act(form);
        }
    });
    poll->start();
}

TEST_F(MainWindowTest, TheApplicationTitleCaptionsMessageBoxesAndTheAboutBox)
{
    TMainForm& form = Start();
    EXPECT_EQ(ApplicationTitle(), "Brimvale 2018");
    // The window system adds nothing to the main window's own caption.
    EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty() ||
                QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    // A message box without a caption of its own.
    MessageRequest request;
    request.text = "Hint";
    // buildDialog returns the box without running it, so its caption can be read with no event
    // loop and no answer.
    const std::unique_ptr<QDialog> box = form.MessageBoxDlg().buildDialog(request);
    EXPECT_EQ(box->windowTitle(), "Brimvale 2018");

    // The checks on the form sit in a callback; without this flag the test would pass if the form
    // never opened.
    bool shown = false;
    // Has to be set up before the trigger, which does not return until the form is closed.
    WhenAboutOpens([&](TfrmAboutDlg* about) {
        shown = true;
        EXPECT_EQ(about->windowTitle(), "About Brimvale");
        EXPECT_EQ(about->lblApplicationName()->text(), "Brimvale v2018.0.5");
        EXPECT_EQ(about->lblCopyright()->text(), QString::fromUtf8(shell::product::Copyright));
        EXPECT_TRUE(about->lblCopyright()->text().startsWith("Copyright"));
        EXPECT_FALSE(about->ImgIcon()->pixmap().isNull());
        // Ends the form's event loop; without it the trigger below would not return.
        about->accept();
    });
    form.Action("HelpAbout")->trigger();
    EXPECT_TRUE(shown);
}

// Shows the page that holds the splitter, so that it has its real sizes.
QSplitter* ShownSplitter(TMainForm& form, const QString& name)
{
    // splHTML sits on the second tab inside the HTML page, so three levels are switched for it.
    // SplitPanel is on the table settings page, and any other name is looked for on the Fields
    // page.
    if (name == "splHTML") {
        form.pcMain()->setCurrentWidget(form.tsSettings());
        form.PageControl2()->setCurrentWidget(&form.HtmlPage());
        form.HtmlPage().pcHTML()->setCurrentIndex(1);
    } else {
        form.pcMain()->setCurrentWidget(form.tsGrids());
        // The two branches have different pointer types, so one is cast to QWidget to give the
        // conditional expression a common type.
        form.PageControl1()->setCurrentWidget(name == "SplitPanel"
                                                  ? static_cast<QWidget*>(&form.TableSettingsPage())
                                                  : &form.FieldsPage());
    }
    // Lets the layout of the newly shown page settle; before that the splitter's sizes would not
    // be the real ones.
    QCoreApplication::processEvents();
    return form.findChild<QSplitter*>(name);
}

TEST_F(MainWindowTest, SplitterBarsComeBackAtTheNextStart)
{
    QList<QPair<QString, QList<int>>> wanted = {
        {"SplitPanel", {400, 100}}, {"splFieldSetup", {220, 80}}, {"splHTML", {100, 200}}};
    {
        TMainForm& form = Start();
        form.show();
        for (auto& [name, sizes] : wanted) {
            QSplitter* splitter = ShownSplitter(form, name);
            ASSERT_NE(splitter, nullptr) << name.toStdString();
            splitter->setSizes(sizes);
            // The splitter may not grant the requested sizes, so the list is overwritten with what
            // it really took. The second start is compared with these values.
            sizes = splitter->sizes(); // as the panes' minimum sizes allow
        }
        m_app.reset(); // shutdown saves the layouts
    }
    // Each layout is stored under the splitter's name with "Bars" added.
    for (const char* key : {"SplitPanelBars", "splFieldSetupBars", "splHTMLBars"})
        EXPECT_TRUE(Settings().ValueExists("Common", key)) << key;

    TMainForm& form = Start();
    form.show();
    for (const auto& [name, sizes] : wanted) {
        // Compares the first pane's share of the total. Sizes of 400 and 100 give 0.8, and so do
        // 480 and 120 in a larger window; a share from 0.75 to 0.85 would be accepted.
        const QList<int> now = ShownSplitter(form, name)->sizes();
        ASSERT_EQ(now.size(), 2) << name.toStdString();
        // The same proportion (the window may have another size).
        EXPECT_NEAR(double(now[0]) / (now[0] + now[1]), double(sizes[0]) / (sizes[0] + sizes[1]),
                    0.05)
            << name.toStdString() << ": " << now[0] << " " << now[1];
    }
}

TEST_F(MainWindowTest, AnInvalidPlacementCentresTheWindow)
{
    // Six fields, or a first field other than 200: ignored.
    for (const char* stored : {"200,0,1,10,10,500", "100,0,1,10,10,500,400"}) {
        Settings().WriteString("Common", "MainForm", stored);
        TMainForm& form = Start();
        const QRect screen = form.screen()->availableGeometry();
        // The distance is the horizontal plus the vertical offset, so 2 leaves one pixel of
        // rounding for each direction.
        EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 2) << stored;
        // Both stored values contain 10,10 as fourth and fifth field, so a window at that point
        // would mean the rejected placement had been used after all.
        EXPECT_NE(form.geometry().topLeft(), QPoint(10, 10)) << stored;
        EXPECT_LE(form.width(), screen.width());
        // Shuts down before the next pass. Whatever this run stores under MainForm on the way out
        // is then replaced by the next test value.
        m_app.reset();
    }
}

} // namespace
