// The language commands of the main window over a real SQLite database: the Languages dialog,
// the multi-language switch with the default language, the locale dialog and the property
// editor.

#include "shell/LanguageCommands.h"
#include "appearance/AspOptionsPage.h"
#include "appearance/HtmlPage.h"
#include "appearance/LanguageOptions.h"
#include "configuration/CaptionEditor.h"
#include "configuration/FieldTagPanels.h"
#include "configuration/FieldsPage.h"
#include "configuration/SettingDialog.h"
#include "configuration/TableSettingsPage.h"
#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/ObjectTreePanel.h"
#include "support/OdbcEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using shell::TBrimvaleApp;
using shell::TMainForm;

namespace
{

// Gives each test its own temporary folder with three languages, a locale definition, a small
// database and a saved project, and a main window opened on them. Modal dialogs never wait for a
// user: the runner hands them to m_answer, which a test replaces to play the user's part. Messages
// go to a recorder that can also be told what to answer.
class LanguageCommandsTest : public ::testing::Test
{
protected:
    // The order matters: the folders and files come first, then the project is saved, then the
    // application starts on them. The recorder is cleared at the very end, so the counts in the
    // tests leave out messages from opening the project.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* folder : {"base/languages", "base/locales", "base/src", "program"})
            QDir().mkpath(m_dir.filePath(folder));
        Write("base/languages/english.xml",
              R"(<hv-language id="en" name="English" desc="English column"/>)");
        Write("base/languages/French.xml",
              R"(<hv-language id="fr" name="French" desc="French column"/>)");
        Write("base/languages/german.xml",
              R"(<hv-language id="de" name="German" desc="German column"/>)");
        // Two settings by id: decimal_point as text and grouping as a Boolean. The locale dialog
        // names its rows by these ids, and a key of a locale file that isn't listed here doesn't
        // survive a save.
        Write("base/src/locale.xml",
              R"(<hv-setting><section name="Locale"><setting name="Point" id="decimal_point"/>)"
              R"(<setting name="Grouping" id="grouping" type="Boolean"/></section></hv-setting>)");
        m_database = OdbcEnvironment::instance().createSqliteDatabase(
            "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, Title VARCHAR(40));");
        {
            // A separate engine prepares the project, and its block ends before the application
            // starts, so the window works only from what was saved to demo.bvp.
            BVP engine;
            engine.NewProject("demo");
            EXPECT_TRUE(engine.ConnectDatabase({}, "SQLITE", {}, m_database, false, {}, {}, {}, {},
                                               {}, {}, {}, {}, {}, {}));
            // The caption differs from the table name by its capital letter, which lets the tests
            // tell a fallback caption "Orders" from the name "orders".
            engine.Project()->Database()->Tables()->Find("orders")->SetTblCaption("Orders");
            EXPECT_TRUE(engine.SaveProject(m_dir.filePath("demo.bvp")));
        }
        m_app = std::make_unique<TBrimvaleApp>(m_dir.filePath("15.0.ini"));
        m_app->Settings().WriteString("Settings\\General", "GitPath", m_dir.filePath("base/"));
        m_app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        m_app->SetProgramFolder(m_dir.filePath("program"));
        m_form = &m_app->CreateWindows();
        ASSERT_TRUE(m_form->OpenProjFile(m_dir.filePath("demo.bvp"), false));
        m_commands = m_form->findChild<shell::LanguageCommands*>();
        ASSERT_TRUE(m_commands);
        // The lambda looks up m_answer each time a dialog runs, so a test may assign a new answer
        // between two commands without setting the runner again.
        m_commands->SetDialogRunner([this](QDialog& dialog) { return m_answer(dialog); });
        m_messages.clear();
    }
    // Writes a file under the test folder, replacing one that exists; its folder must be there
    // already. The file is closed on return, so the code under test can read it at once. A failed
    // open ends only this helper, while the caller goes on with the test marked as failed.
    void Write(const char* name, const QByteArray& text)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    BVPProjectPtr Project() const { return m_form->Engine()->Project(); }

    // Members are destroyed from the last to the first, so the order here counts: the application
    // goes while the message recorder is still in place, and the folder with the project and ini
    // file goes after both.
    QTemporaryDir m_dir;
    QString m_database;
    RecordingMessageService m_messages;
    ScopedMessageService m_scoped{m_messages};
    std::unique_ptr<TBrimvaleApp> m_app;
    // Neither pointer owns its object: the window comes from m_app and the commands are found
    // among the window's children, so both are valid only while m_app lives.
    TMainForm* m_form = nullptr;
    shell::LanguageCommands* m_commands = nullptr;
    // By default each dialog is cancelled, so a test that sets no answer changes nothing through
    // one.
    std::function<int(QDialog&)> m_answer = [](QDialog&) { return int(QDialog::Rejected); };
};

} // namespace

// Starts with English as the only language and the default, then swaps it for the other two. With
// english.xml no longer chosen, the default has to move to the first remaining file, French.xml.
TEST_F(LanguageCommandsTest, TheLanguagesDialogWritesTheChoiceAndMovesTheDefault)
{
    Project()->SetMultiLanguage(true);
    Project()->SetLanguageFiles("english.xml");
    Project()->SetDefaultLanguage("english.xml");
    QStringList captions;
    m_answer = [&captions](QDialog& dialog) {
        auto& setting = static_cast<configuration::TfrmSetting&>(dialog);
        for (platform::PropertyGridRow* row : setting.vgSetting()->Rows())
            captions.append(row->objectName() + "=" + row->Caption() + ":" + row->Text());
        // German is ticked before French on purpose: the stored list still reads
        // French.xml,german.xml, so it follows the order of the rows and not that of the clicks.
        setting.vgSetting()->Row("_0")->SetValue(false);
        setting.vgSetting()->Row("_2")->SetValue(true);
        setting.vgSetting()->Row("_1")->SetValue(true);
        return int(QDialog::Accepted);
    };
    m_commands->dxBarBtnLangClick();
    EXPECT_EQ(captions, QStringList({"_0=English:True", "_1=French:False", "_2=German:False"}));
    EXPECT_EQ(Project()->LanguageFiles(), "French.xml,german.xml");
    EXPECT_EQ(Project()->DefaultLanguage(), "French.xml");

    // Cancel writes nothing.
    m_answer = [](QDialog&) { return int(QDialog::Rejected); };
    m_commands->dxBarBtnLangClick();
    EXPECT_EQ(Project()->LanguageFiles(), "French.xml,german.xml");
}

// The list is stored as german.xml,french.xml while the file on disk is French.xml. The default
// comes out as French.xml, which shows that names match whatever their case, that the spelling on
// disk wins and that the choices follow the file names, not the stored list.
TEST_F(LanguageCommandsTest, TickingMultiLanguageSetsUtf8AndADefaultAmongTheChosen)
{
    Project()->SetLanguageFiles("german.xml,french.xml");
    Project()->SetDefaultLanguage("english.xml");
    appearance::LanguageOptions& options = *m_form->AspOptionsPage().languageOptions();
    // The project was changed directly, so the page has to read it again before its controls are
    // used.
    options.Load();
    // Off: every language file is offered.
    EXPECT_EQ(options.cbDefLang()->count(), 3);
    options.chkMultiLang()->setChecked(true);
    EXPECT_TRUE(Project()->MultiLanguage());
    EXPECT_EQ(Project()->CodePage(), 65001);
    EXPECT_EQ(Project()->Charset(), "utf-8");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("Note that data stored in your database"));
    EXPECT_TRUE(m_messages.last().text.endsWith("To select languages, click Tools->Languages."));
    // On: only the chosen ones, and the default moves to the first of them.
    EXPECT_EQ(options.cbDefLang()->count(), 2);
    EXPECT_EQ(Project()->DefaultLanguage(), "French.xml");
    // The entries are French.xml at 0 and german.xml at 1, so index 1 picks German although it
    // stands first in the stored list.
    options.cbDefLang()->setCurrentIndex(1);
    EXPECT_EQ(Project()->DefaultLanguage(), "german.xml");
    options.chkMultiLang()->setChecked(false);
    EXPECT_FALSE(Project()->MultiLanguage());
    // Switching off keeps the chosen languages, with the order and lower-case spelling they were
    // given at the start.
    EXPECT_EQ(Project()->LanguageFiles(), "german.xml,french.xml");
}

// The input has line breaks, grouping before decimal_point and a key the definition lacks. The
// result is one line with decimal_point first and without that key. Grouping is read as 1, shown
// as "True" and written back as the number 1, not as true.
TEST_F(LanguageCommandsTest, TheLocaleDialogRewritesTheFileCompactly)
{
    Write("base/locales/fr.json", "{\n  \"grouping\": 1,\n  \"decimal_point\": \",\",\n"
                                  "  \"dropped\": true\n}\n");
    // Stands in for the file dialog and checks that it would open in the locales folder. It stays
    // set for the second call below.
    m_commands->SetFileChooser([this](const shell::FileDialogRequest& request) {
        EXPECT_EQ(request.folder, m_dir.filePath("base/locales"));
        return m_dir.filePath("base/locales/fr.json");
    });
    QString title;
    m_answer = [&title](QDialog& dialog) {
        title = dialog.windowTitle();
        auto& setting = static_cast<configuration::TfrmSetting&>(dialog);
        EXPECT_EQ(setting.vgSetting()->Row("grouping")->Text(), "True");
        EXPECT_EQ(setting.vgSetting()->Row("decimal_point")->Text(), ",");
        return int(QDialog::Accepted);
    };
    m_commands->dxBarBtnLocaleClick();
    EXPECT_EQ(title, "Locale Settings - fr.json");
    QFile file(m_dir.filePath("base/locales/fr.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), R"({"decimal_point":",","grouping":1})");

    // Without the definition the file is left alone.
    QFile::remove(m_dir.filePath("base/src/locale.xml"));
    // The chooser and the accepting answer are still in place, so the missing definition alone is
    // what makes this call end in a message.
    m_commands->dxBarBtnLocaleClick();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "File " + m_dir.filePath("base/src/locale.xml") + " not found.");
}

// A new project has the multi-language switch off, so the command ends with a message and brings
// the Settings tab to the front, where the user can go on.
TEST_F(LanguageCommandsTest, ThePropertyEditorNeedsMultiLanguage)
{
    m_commands->ShowPropertyEditor(1);
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "Multi-Language is not enabled. It must be enabled if you want to use "
              "Multi-Language Property Editor to set the properties.");
    EXPECT_EQ(m_form->pcMain()->currentWidget(), m_form->tsSettings());
}

// The Fields tab's property buttons, wired before the language commands exist, reach them.
TEST_F(LanguageCommandsTest, TheFieldsTabsPropertyButtonsOpenThePropertyEditor)
{
    const std::function<void(int)> buttons[] = {
        m_form->FieldsPage().Context().showPropertyEditor,
        m_form->FieldsPage().TagPanels()->Context().showPropertyEditor};
    for (const std::function<void(int)>& button : buttons) {
        m_messages.clear();
        // Calling an empty std::function throws, so a callback that was never wired is caught here
        // as a plain test failure.
        ASSERT_TRUE(button);
        button(2);
        ASSERT_EQ(m_messages.count(), 1);
        EXPECT_TRUE(m_messages.last().text.startsWith("Multi-Language is not enabled."));
    }
}

// The Table tab's Caption button and the page labels' translate button, through their rows.
TEST_F(LanguageCommandsTest, TheTableTabsPropertyButtonsOpenThePropertyEditor)
{
    // The page shows the table selected in the tree, so the node is chosen before a button is
    // pressed; the assertion below confirms that the page followed.
    m_form->TreeView1()->setCurrentItem(m_form->ObjectTree().FindTableNode("orders"));
    configuration::TableSettingsPage& page = m_form->TableSettingsPage();
    ASSERT_EQ(page.Row("vgrTableName")->Text(), "orders");
    // A row, the index of the button within it, and the part of the editor's title expected in
    // brackets. The page labels use index 1 because the translate button isn't the first in that
    // row.
    struct Button {
        const char* row;
        int index;
        const char* title;
    };
    const Button buttons[] = {{"vgrTblCaption", 0, "Table Captions"},
                              {"vgrMultiPageLabels", 1, "Table Page Names"}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.row);
        m_messages.clear();
        page.Row(b.row)->ClickButton(b.index);
        ASSERT_EQ(m_messages.count(), 1);
        EXPECT_TRUE(m_messages.last().text.startsWith("Multi-Language is not enabled."));
    }
    Project()->SetMultiLanguage(true);
    Project()->SetLanguageFiles("german.xml");
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.row);
        // Declared inside the loop so that it starts empty for each button: if no dialog opens,
        // the title of the previous one can't pass for it.
        QString title;
        m_answer = [&title](QDialog& dialog) {
            title = dialog.windowTitle();
            return int(QDialog::Rejected);
        };
        m_messages.clear();
        page.Row(b.row)->ClickButton(b.index);
        EXPECT_EQ(title, QString("Multi-Language Property Editor (") + b.title + ")");
    }
}

// Only German has a phrase for the caption, so the French column falls back to the table's own
// caption, "Orders". Saving writes both columns, which turns the fallback into a French phrase.
TEST_F(LanguageCommandsTest, ThePropertyEditorShowsFallbacksAndStoresEditsAsPhrases)
{
    Project()->SetMultiLanguage(true);
    Project()->SetLanguageFiles("german.xml,french.xml");
    Project()->Language()->SetTablePhrase("de", "orders", "TblCaption", "Bestellungen");
    QStringList seen;
    m_answer = [&seen](QDialog& dialog) {
        auto& editor = static_cast<configuration::TfrmCaptions&>(dialog);
        QTreeWidget* grid = editor.Grid();
        seen << editor.windowTitle() << grid->headerItem()->text(1) << grid->headerItem()->text(2);
        QTreeWidgetItem* row = grid->topLevelItem(0);
        seen << row->text(0) << row->text(1) << row->text(2);
        // Column 0 holds the table name, 1 is French and 2 is German, so this replaces
        // "Bestellungen".
        row->setText(2, "Commandes");
        dialog.reject(); // the Close button
        return int(QDialog::Rejected);
    };
    // The save question comes up while the command runs, so its answer must be set beforehand. The
    // edits are kept because of this yes, even though the dialog itself returns Rejected.
    m_messages.answer(mrYes);
    m_commands->ShowPropertyEditor(1);
    // French before German: the columns follow the file names.
    EXPECT_EQ(seen, QStringList({"Multi-Language Property Editor (Table Captions)", "French column",
                                 "German column", "orders", "Orders", "Bestellungen"}));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Save the changes for Table Captions?");
    const BVPLanguagePtr language = Project()->Language();
    EXPECT_EQ(language->GetTablePhrase("de", "orders", "TblCaption"), "Commandes");
    // The fallback shown in the other column is stored as a phrase too.
    EXPECT_EQ(language->GetTablePhrase("fr", "orders", "TblCaption"), "Orders");
}

// In a QDialog, an Enter key that the focused widget leaves unhandled goes on to the dialog and
// can press its default button. Here Enter must only finish the phrase, or do nothing to the
// dialog from the find box.
TEST_F(LanguageCommandsTest, EnterInAPhraseOrTheFindBoxKeepsThePropertyEditorOpen)
{
    Project()->SetMultiLanguage(true);
    Project()->SetLanguageFiles("german.xml");
    bool shown = false;
    m_answer = [&shown](QDialog& dialog) {
        auto& editor = static_cast<configuration::TfrmCaptions&>(dialog);
        // The runner takes the place of exec(), so the dialog has to be shown here; otherwise
        // isVisible() would be false whatever Enter did.
        dialog.show();
        QTreeWidget* grid = editor.Grid();
        QTreeWidgetItem* row = grid->topLevelItem(0);
        grid->setCurrentItem(row, 1);
        grid->editItem(row, 1);
        // An item view creates the editor of a cell as a child of its viewport, so it can be found
        // only after editItem().
        auto* edit = grid->viewport()->findChild<QLineEdit*>();
        // ASSERT_TRUE can't be used in a lambda that returns a value, hence the expectation
        // followed by an if.
        EXPECT_TRUE(edit);
        if (edit) {
            edit->setText("Bestellungen");
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            // Qt's item delegate commits the text through a queued call after Enter, so pending
            // events must run before the cell is read.
            QApplication::processEvents();
        }
        // Enter in the find box neither.
        editor.miFind()->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor.miFind(), &enter);
        QApplication::processEvents();
        // Read before reject(), which closes the dialog in any case.
        shown = dialog.isVisible();
        EXPECT_EQ(row->text(1), "Bestellungen");
        dialog.reject();
        return int(QDialog::Rejected);
    };
    m_messages.answer(mrYes);
    m_commands->ShowPropertyEditor(1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Project()->Language()->GetTablePhrase("de", "orders", "TblCaption"), "Bestellungen");
}

// Both buttons open the same editor on the site title. The first time there is no phrase and the
// row falls back to the BodyTitle setting, "Shop"; the second time it shows the phrase stored in
// between, "Laden".
TEST_F(LanguageCommandsTest, TheTitleAndFooterButtonsEditTheSiteTitlesPhrases)
{
    Project()->SetMultiLanguage(true);
    Project()->SetLanguageFiles("german.xml");
    m_form->Engine()->SetSetting("BodyTitle", "Shop");
    QStringList seen;
    m_answer = [&seen](QDialog& dialog) {
        auto& editor = static_cast<configuration::TfrmCaptions&>(dialog);
        QTreeWidgetItem* row = editor.Grid()->topLevelItem(0);
        seen << editor.windowTitle() << row->text(0) << row->text(1);
        row->setText(1, "Laden");
        dialog.reject();
        return int(QDialog::Rejected);
    };
    m_messages.answer(mrYes);
    m_form->HtmlPage().findChild<QToolButton*>("EditHTMLTitleButton")->click();
    EXPECT_EQ(seen,
              QStringList({"Multi-Language Property Editor (Site Title)", "Site Title", "Shop"}));
    EXPECT_EQ(Project()->Language()->GetProjectPhrase("de", "BodyTitle"), "Laden");

    // The answer appends to this list, so it is emptied to compare the second dialog alone.
    seen.clear();
    m_form->HtmlPage().findChild<QToolButton*>("edFooterTextButton")->click();
    EXPECT_EQ(seen,
              QStringList({"Multi-Language Property Editor (Site Title)", "Site Title", "Laden"}));
}
