/*
 * Checks the main window's behaviour: menu states, status bar, shortcuts, grid tabs, size limit,
 * help, timers, dock panels and the web server choice. Most tests get the form from Start(), drive
 * it by Trigger or direct calls, and read back widgets, actions and what the fixture recorded in
 * m_messages and m_opened. Menu-dependent actions are brought up to date when their menu is about
 * to show, so a test opens the menu again after each change before it reads them. Timer tests
 * shorten the interval or wait a little longer than it.
 */
#include "LifecycleFixture.h"

#include "configuration/FieldsPage.h"
#include "configuration/TablesPage.h"
#include "generation/GeneratePage.h"
#include "shell/HelpCommands.h"
#include "shell/MainChrome.h"
#include "shell/ShellCommands.h"
#include "shell/StatusBarController.h"
#include "support/OdbcEnvironment.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using brimvale::test::ShellWindowTest;

namespace
{

using ChromeTest = ShellWindowTest;

// Connects the open project to a new SQLite file made from the statements.
void ConnectSqlite(BVP& engine, const QString& sql)
{
    const QString file = OdbcEnvironment::instance().createSqliteDatabase(sql);
    // A failed ASSERT leaves only this helper, not the calling test, so the checks after the call
    // still run and may fail in turn.
    ASSERT_TRUE(engine.ConnectDatabase(QString(), "SQLITE", "db", file, false, QString(), QString(),
                                       QString(), QString(), QString(), QString(), QString(),
                                       QString(), QString(), QString()))
        << engine.LastError().toStdString();
}

void OpenMenu(shell::TMainForm& form, const char* name)
{
    // Emitting the signal runs the handlers that update the actions without popping up a menu,
    // which would need a user to close it.
    emit form.Chrome().Menu(name)->aboutToShow();
}

bool Enabled(shell::TMainForm& form, const char* action)
{
    // Reads the state as it stands. After a change to the project, OpenMenu has to come first or
    // the answer is the old one.
    return form.Action(action)->isEnabled();
}

TEST_F(ChromeTest, ProjectAndToolsMenusFollowTheProjectWhenTheyOpen)
{
    shell::TMainForm& form = Start();
    OpenMenu(form, "FileMenu");
    OpenMenu(form, "ToolsMenu");
    for (const char* name :
         {"FileSaveItem", "FileSaveAsItem", "dxBarBtnSaveCopy", "Close1", "dxBarBtnSaveDefault",
          "dxBarBtnGenAll", "dxBarBtnSync", "dxBarBtnScripts", "dxBarBtnCopyTableSettings",
          "dxBarBtnSortTables", "dxBarBtnDeleteTemplateCache", "dxBarBtnUpdateTemplate",
          "TemplateSource1", "DestinationFolder1"})
        EXPECT_FALSE(Enabled(form, name)) << name;
    EXPECT_TRUE(Enabled(form, "FileNewItem"));

    Trigger("FileNewItem");
    OpenMenu(form, "FileMenu");
    OpenMenu(form, "ToolsMenu");
    EXPECT_TRUE(Enabled(form, "Close1"));
    EXPECT_TRUE(Enabled(form, "dxBarBtnSaveDefault"));
    EXPECT_TRUE(Enabled(form, "dxBarBtnGenLast"));
    EXPECT_TRUE(Enabled(form, "dxBarBtnScripts"));
    EXPECT_TRUE(Enabled(form, "dxBarBtnMenuEditor"));
    for (const char* name : {"dxBarBtnLang", "dxBarBtnLocale", "dxBarBtnPropertyEditor"})
        EXPECT_TRUE(Enabled(form, name)) << name;
    EXPECT_TRUE(Enabled(form, "TemplateSource1"));
    EXPECT_TRUE(Enabled(form, "DestinationFolder1"));
    // A new project has no database connected yet, so there is nothing to sort, although the other
    // project commands are already on.
    EXPECT_FALSE(Enabled(form, "dxBarBtnSortTables"));

    // One object: sorting yes, copying settings no.
    ConnectSqlite(*form.Engine(), "CREATE TABLE orders (id INTEGER PRIMARY KEY, name TEXT)");
    OpenMenu(form, "ToolsMenu");
    EXPECT_TRUE(Enabled(form, "dxBarBtnSortTables"));
    EXPECT_FALSE(Enabled(form, "dxBarBtnCopyTableSettings"));
    // It is not the number of fields that counts: orders has two and copying stays off, while the
    // next database has one field in each object and copying is on.
    EXPECT_FALSE(Enabled(form, "dxBarBtnCopyFieldSettings"));

    ConnectSqlite(*form.Engine(), "CREATE TABLE a (id INTEGER); CREATE VIEW b AS SELECT id FROM a");
    OpenMenu(form, "ToolsMenu");
    EXPECT_TRUE(Enabled(form, "dxBarBtnCopyTableSettings"));
    EXPECT_TRUE(Enabled(form, "dxBarBtnCopyFieldSettings"));

    // The template package and its unpacked cache.
    const QString package = Path("packages/brmv20180.zip");
    QDir().mkpath(Path("packages"));
    // An empty file is enough, as the update command asks for no content here. The temporary
    // closes the file at the end of the statement.
    QFile(package).open(QIODevice::WriteOnly);
    form.Project()->SetTemplateFile(package);
    OpenMenu(form, "ToolsMenu");
    EXPECT_TRUE(Enabled(form, "dxBarBtnUpdateTemplate"));
    EXPECT_FALSE(Enabled(form, "dxBarBtnDeleteTemplateCache"));
    // The cache folder takes its name from the package file without folder and extension:
    // packages/brmv20180.zip gives Templates/brmv20180 under the documents folder.
    EXPECT_EQ(shell::GetTemplateCacheFolder(package), Path("docs/Brimvale/Templates/brmv20180"));
    QDir().mkpath(shell::GetTemplateCacheFolder(package));
    OpenMenu(form, "ToolsMenu");
    EXPECT_TRUE(Enabled(form, "dxBarBtnDeleteTemplateCache"));

    // Closed: nothing of the database counts any more.
    m_messages.answer(mrNo);
    // The answer is set before the trigger, so that a question asked during closing finds it
    // ready.
    Trigger("Close1");
    OpenMenu(form, "ToolsMenu");
    EXPECT_FALSE(Enabled(form, "dxBarBtnCopyTableSettings"));
    EXPECT_FALSE(Enabled(form, "dxBarBtnSortTables"));
    EXPECT_FALSE(Enabled(form, "dxBarBtnGenAll"));
    EXPECT_FALSE(Enabled(form, "dxBarBtnMenuEditor"));
    // The cache folder is still on disk, so this shows that the command needs an open project as
    // well as the folder.
    EXPECT_FALSE(Enabled(form, "dxBarBtnDeleteTemplateCache"));
}

TEST_F(ChromeTest, StatusBarShowsTheCurrentObjectAndField)
{
    shell::TMainForm& form = Start();
    shell::StatusBarController& status = form.Commands().StatusBar();
    for (int i = 0; i < 3; ++i) {
        // Equal minimum and maximum widths fix panels 0 to 2 at 200 pixels. Panel 3, which shows
        // the hints, is left out of the loop.
        EXPECT_EQ(form.Chrome().StatusPanel(i)->parentWidget()->minimumWidth(), 200) << i;
        EXPECT_EQ(form.Chrome().StatusPanel(i)->parentWidget()->maximumWidth(), 200) << i;
    }

    Trigger("FileNewItem");
    ConnectSqlite(*form.Engine(), "CREATE TABLE orders (id INTEGER PRIMARY KEY, name TEXT);"
                                  "CREATE VIEW recent AS SELECT id FROM orders");
    BVPDatabasePtr database = form.Project()->Database();

    struct Case {
        QString table, field;
        QString objectText;
        int objectImage;
        QString fieldText;
        int fieldImage;
    };
    // The rows tell the images apart: 20 for a table and 27 for a view, 38 for the primary key and
    // 8 for other fields. The view's id gets 8 although it is read from the key column of orders.
    const Case cases[] = {
        {"orders", "id", "orders", 20, "id", 38},
        {"orders", "name", "orders", 20, "name", 8},
        {"recent", "id", "recent", 27, "id", 8},
    };
    for (const Case& c : cases) {
        ASSERT_NE(database->Table(c.table), nullptr) << c.table.toStdString();
        // Looking up the table and selecting a field in it is all that is done to make both
        // current, and the status bar then shows both.
        ASSERT_TRUE(database->Table(c.table)->Fields()->Select(c.field));
        form.UpdateStatusBar(false);
        EXPECT_EQ(status.PanelText(1), c.objectText);
        EXPECT_EQ(status.PanelImage(1), c.objectImage) << c.table.toStdString();
        EXPECT_EQ(status.PanelText(2), c.fieldText);
        EXPECT_EQ(status.PanelImage(2), c.fieldImage) << c.field.toStdString();
    }

    // With true, all four panels are emptied although a table and field are still selected. With
    // false, as in the loop, they are filled from the selection.
    form.UpdateStatusBar(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(status.PanelText(i).isEmpty()) << i;
}

TEST_F(ChromeTest, StatusBarRootTextNeverShowsAPassword)
{
    BVP engine;
    engine.NewProject("p");
    ConnectSqlite(engine, "CREATE TABLE t (id INTEGER)");
    // The engine lives on the stack, so the shared pointer gets a deleter that does nothing. The
    // default one would delete memory that was never allocated with new.
    const BVPPtr shared(&engine, [](BVP*) {});
    const shell::ObjectKindList kinds;
    const shell::StatusBarContent content = shell::ComputeStatusBar(
        false, shared, "Provider=SQLOLEDB;User ID=sa;Password=Secret1;", kinds);
    // The database text is optional, so it has to be present before it is dereferenced below.
    ASSERT_TRUE(content.database.has_value());
    EXPECT_FALSE(content.database->contains("Secret1")) << content.database->toStdString();
    // No current object: the table image without text.
    EXPECT_EQ(content.object.text, "");
    EXPECT_EQ(content.object.image, shell::status_image::Table);
    EXPECT_EQ(content.field.image, shell::status_image::None);
}

TEST_F(ChromeTest, StatusHintStaysFiveSecondsAndIsNotRestartedByTheSameControl)
{
    shell::TMainForm& form = Start();
    shell::StatusBarController& status = form.Commands().StatusBar();
    QTimer* timer = status.Timer1();
    EXPECT_EQ(timer->objectName(), "Timer1");
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_FALSE(timer->isActive());

    // Plain objects will do as owners, since a hint's owner is told by its address.
    QObject first;
    QObject second;
    form.ShowStatusHint(&first, "Template is up to date.");
    EXPECT_EQ(status.PanelText(3), "Template is up to date.");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(status.HintOwner(), &first);

    Wait(30);
    // After 30 ms roughly 4970 ms remain. A restart by the second call would bring this back to
    // about 5000 and fail the comparison below.
    const int left = timer->remainingTime();
    form.ShowStatusHint(&first, "again");
    // A second hint from the same owner is dropped altogether: neither its text nor a new five
    // seconds takes effect.
    EXPECT_EQ(status.PanelText(3), "Template is up to date.");
    EXPECT_LE(timer->remainingTime(), left);

    form.ShowStatusHint(&second, "Other control");
    // Another owner does not have to wait for the running hint to end, but replaces text and owner
    // at once.
    EXPECT_EQ(status.PanelText(3), "Other control");
    EXPECT_EQ(status.HintOwner(), &second);

    // Shortened to 40 ms so that the test need not wait five seconds. The 150 ms below leave room
    // for a late timer.
    timer->setInterval(40);
    timer->start();
    Wait(150);
    EXPECT_TRUE(status.PanelText(3).isEmpty());
    EXPECT_EQ(status.HintOwner(), nullptr);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(ChromeTest, KeysOfTheWindow)
{
    shell::TMainForm& form = Start();
    shell::ShellCommands& commands = form.Commands();
    int generated = 0;
    QVariant genAllDuringRun;
    // Stands in for the real generation: it counts the runs, notes GenAll as it is during the run,
    // and then fails. The throw shows that the command tidies up after an error too.
    commands.SetGenerateCommand([&] {
        ++generated;
        genAllDuringRun = form.Engine()->GetSetting("GenAll");
        throw EngineError("generation failed");
    });

    // No project: F9 and Ctrl+F9 are left alone.
    EXPECT_FALSE(commands.FormShortCut(Qt::Key_F9, Qt::NoModifier));
    EXPECT_FALSE(commands.FormShortCut(Qt::Key_F9, Qt::ControlModifier));
    EXPECT_EQ(generated, 0);

    Trigger("FileNewItem");
    EXPECT_TRUE(commands.FormShortCut(Qt::Key_F9, Qt::NoModifier));
    EXPECT_EQ(generated, 1);
    EXPECT_TRUE(genAllDuringRun.toBool());
    // GenAll is true only while the run lasts. It is off again here even though the run ended with
    // an exception.
    EXPECT_FALSE(form.Engine()->GetSetting("GenAll").toBool());
    // The shortcut also brings the generate page to the front, inside the settings tab of the main
    // page control.
    EXPECT_EQ(form.PageControl2()->currentWidget(), &form.GeneratePage());
    EXPECT_EQ(form.pcMain()->currentWidget(), form.tsSettings());

    EXPECT_TRUE(commands.FormShortCut(Qt::Key_F9, Qt::ControlModifier));
    EXPECT_EQ(generated, 2);
    // Ctrl+F9 starts the same command but leaves GenAll off, so the two shortcuts differ only in
    // what the run sees in that setting.
    EXPECT_FALSE(genAllDuringRun.toBool());
    // Both runs threw, yet FormShortCut returned true and no message box came up.
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();

    // F3 belongs to the window only while the object tree or the table grid has the focus.
    form.show();
    // Qt gives a focus widget only within the active window, so without this the focus checks
    // below would see null.
    QApplication::setActiveWindow(&form);
    // Both tab levels are switched first, because a widget on a hidden page does not get the
    // focus.
    form.pcMain()->setCurrentWidget(form.tsGrids());
    form.PageControl1()->setCurrentWidget(&form.FieldsPage());
    form.FieldsPage().FieldGrid()->setFocus();
    // The field grid is neither of the two controls, so F3 is not taken and stays free for it.
    EXPECT_FALSE(commands.FormShortCut(Qt::Key_F3, Qt::NoModifier));
    form.TreeView1()->setFocus();
    // Makes sure that the focus really moved, as the next check would otherwise fail for the wrong
    // reason.
    ASSERT_EQ(QApplication::focusWidget(), form.TreeView1());
    EXPECT_TRUE(commands.FormShortCut(Qt::Key_F3, Qt::NoModifier));

    // A real key press reaches the window before the focused control.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QApplication::sendEvent(form.TreeView1(), &press);
    // From 2 to 3: the press is handled exactly once, although it was sent to the tree and not to
    // the form.
    EXPECT_EQ(generated, 3);
    EXPECT_TRUE(press.isAccepted());
}

TEST_F(ChromeTest, PostedGridTabFallsBackToFieldsThenCode)
{
    shell::TMainForm& form = Start();
    shell::ShellCommands& commands = form.Commands();
    QTabWidget* tabs = form.PageControl1();

    commands.PostGridTab(2);
    // PostGridTab only queues the change, so the index is still 0 until the events are processed.
    EXPECT_EQ(tabs->currentIndex(), 0); // only after the current event
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->currentIndex(), 2);

    // There is no page 7, so the request ends on the fields page instead of being ignored.
    commands.PostGridTab(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->currentWidget()->objectName(), "TabFields");

    // Back to page 0 first, so that ending on the fields page can only come from the call below.
    tabs->setCurrentIndex(0);
    tabs->setTabVisible(3, false);
    // SelectGridTab acts at once, with no event processing needed. A hidden page is treated like a
    // missing one.
    commands.SelectGridTab(3);
    EXPECT_EQ(tabs->currentWidget()->objectName(), "TabFields");

    tabs->setTabVisible(1, false);
    commands.SelectGridTab(-1);
    // With the fields page hidden as well, the next choice is the page named TabEvents.
    EXPECT_EQ(tabs->currentWidget()->objectName(), "TabEvents");
}

TEST_F(ChromeTest, WindowSizeLimit)
{
    EXPECT_FALSE(shell::ShellCommands::FormCanResize(400, 600));
    EXPECT_FALSE(shell::ShellCommands::FormCanResize(800, 300));
    // Both limits are exclusive: 400 wide or 300 high is refused even if the other side is ample,
    // and 401 by 301 is the smallest size allowed.
    EXPECT_TRUE(shell::ShellCommands::FormCanResize(401, 301));

    shell::TMainForm& form = Start();
    form.resize(400, 600);
    // Only the lower bound is checked, since the width the form ends up with after a refused
    // resize is not fixed here.
    EXPECT_GT(form.width(), 400);
    form.resize(401, 301);
    EXPECT_EQ(form.size(), QSize(401, 301));
}

TEST_F(ChromeTest, HelpOpensInstalledTopicsInTheBrowser)
{
    shell::TMainForm& form = Start();
    Trigger("HelpContentsItem");
    // Must hold before last() is read, which needs at least one message.
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "The help is not installed.\n\nFile " + m_base + "help/index.htm not found.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Information);
    EXPECT_TRUE(m_opened.empty());

    QDir().mkpath(m_base + "help");
    // Both pages have to exist, since a missing one brings up the message above instead of the
    // browser.
    for (const char* name : {"index.htm", "tools.htm"}) {
        QFile file(m_base + "help/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html/>");
    }
    Trigger("HelpContentsItem");
    form.OpenHelpFile("tools.htm#custom");
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[0], QUrl::fromLocalFile(m_base + "help/index.htm"));
    // The anchor is split off before the file is looked for: "tools.htm#custom" gives the file
    // tools.htm and the fragment custom. Left in the path, the # would be part of a file name that
    // does not exist.
    EXPECT_EQ(m_opened[1].toLocalFile(), m_base + "help/tools.htm");
    EXPECT_EQ(m_opened[1].fragment(), "custom");

    // A topic never leads out of the help folder.
    form.OpenHelpFile("../15.0.ini");
    EXPECT_EQ(m_opened.size(), 2u);
    // The refused topic adds one message to the one from the missing help, and the browser count
    // stays at 2.
    EXPECT_EQ(m_messages.count(), 2);
}

TEST_F(ChromeTest, IdleCallHalfASecondAfterActivation)
{
    shell::TMainForm& form = Start();
    shell::ShellCommands& commands = form.Commands();
    QTimer* timer = commands.Timer4();
    EXPECT_EQ(timer->interval(), 500);
    commands.ApplicationEvents1Activate();
    EXPECT_TRUE(timer->isActive());
    commands.ApplicationEvents1Deactivate();
    // Leaving the application within the half second cancels the pending call, and a later
    // activation starts the timer anew.
    EXPECT_FALSE(timer->isActive());
    commands.ApplicationEvents1Activate();
    Wait(650);
    // 650 ms is past the interval of 500, and the timer is not running any more: it fires once for
    // each activation.
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(ChromeTest, TagPanelsAndTheirButtonsStayInStep)
{
    shell::TMainForm& form = Start();
    configuration::FieldsPage& fields = form.FieldsPage();
    // No project is open in this test, and trigger() does nothing on a disabled action, so both
    // are enabled by hand.
    form.Action("dxBarBtnViewTag")->setEnabled(true);
    form.Action("dxBarBtnEditTag")->setEnabled(true);
    form.Action("dxBarBtnViewTag")->trigger();
    form.Action("dxBarBtnEditTag")->trigger();
    EXPECT_FALSE(fields.dpViewTag()->isHidden());
    EXPECT_FALSE(fields.dpEditTag()->isHidden());
    // Opened so that the checks below can show it going away together with the edit panel.
    fields.dpUserValues()->show();

    fields.dpViewTag()->close();
    EXPECT_FALSE(form.Action("dxBarBtnViewTag")->isChecked());
    // The dock site stays as long as a panel in it is open, here the edit panel and the user
    // values.
    EXPECT_FALSE(fields.spFieldDockSite()->isHidden());

    fields.dpEditTag()->close();
    EXPECT_FALSE(form.Action("dxBarBtnEditTag")->isChecked());
    // Closing the edit panel takes the user values with it. With no panel left, the dock site is
    // hidden too.
    EXPECT_TRUE(fields.dpUserValues()->isHidden());
    EXPECT_TRUE(fields.dpLookupTable()->isHidden());
    EXPECT_TRUE(fields.spFieldDockSite()->isHidden());
}

TEST_F(ChromeTest, WebServerChoiceEnablesTheTestingAddress)
{
    shell::TMainForm& form = Start();
    generation::GeneratePage& page = form.GeneratePage();
    Trigger("FileNewItem");
    form.Project()->SetBrowseAfterGeneration(true);

    page.WebServerButtons()->button(1)->setChecked(true);
    // The project counts servers from 1 and the buttons from 0, so button 1 is stored as 2 and
    // button 0, further down, as 1.
    EXPECT_EQ(form.Project()->WebServer(), 2);
    EXPECT_TRUE(page.edTestingURL()->isEnabled());

    // A name of blanks only counts as no name, which turns the address off although server and
    // browse flag are unchanged.
    Lifecycle().RenameProject(Lifecycle().ProjectName(), "   ");
    // The handler is called directly to work out the state again after a change that was not made
    // on the page.
    page.rgWebServerChange();
    EXPECT_FALSE(page.edTestingURL()->isEnabled());

    // The name is put back, so that the browse flag alone accounts for the next result.
    Lifecycle().RenameProject("   ", "Shop");
    form.Project()->SetBrowseAfterGeneration(false);
    page.rgWebServerChange();
    EXPECT_FALSE(page.edTestingURL()->isEnabled());

    form.Project()->SetBrowseAfterGeneration(true);
    page.WebServerButtons()->button(0)->setChecked(true);
    EXPECT_EQ(form.Project()->WebServer(), 1);
    // Name and browse flag are both in order again, so it is the choice of server 1 that keeps the
    // address off.
    EXPECT_FALSE(page.edTestingURL()->isEnabled());
}

} // namespace

namespace
{

TEST_F(ChromeTest, AHelpPageThatNoProgramOpensSaysSoWithItsPath)
{
    shell::TMainForm& form = Start();
    QDir().mkpath(m_base + "help");
    QFile page(m_base + "help/tools.htm");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html/>");
    page.close();
    // An opener that returns false plays a system with no program for the page. The file was
    // created above, so the "not installed" message cannot come up instead.
    shell::SetUrlOpener([](const QUrl&) { return false; });

    form.OpenHelpFile("tools.htm#custom");
    ASSERT_EQ(m_messages.count(), 1);
    // The message names the file alone: the anchor #custom from the request is not part of the
    // path.
    EXPECT_EQ(m_messages.last().text, platform::NoOpenerText(m_base + "help/tools.htm"));
    // Checked apart from NoOpenerText, so that the path has to appear with the platform's own
    // separators whatever that function returns.
    EXPECT_TRUE(
        m_messages.last().text.contains(QDir::toNativeSeparators(m_base + "help/tools.htm")));
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Information);
}

} // namespace
