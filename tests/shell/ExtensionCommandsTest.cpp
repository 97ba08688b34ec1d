// Tools "Extensions" in the main window over a real SQLite database, and the custom view tag
// picker of the field's view-tag page.

#include "shell/ExtensionCommands.h"
#include "appearance/ExtensionsDialog.h"
#include "engine/BVP.h"
#include "engine/BVPExtension.h"
#include "engine/BVPExtensions.h"
#include "engine/BVPProject.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/TableEditors.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ShellTestFiles.h"

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using shell::TBrimvaleApp;
using shell::TMainForm;

namespace
{

// Builds a working folder, a project file and a main window anew for each test, and puts a
// callback in place of the modal dialog loop so that a test can act on the dialog from code.
class ExtensionCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // mkpath creates missing parents too, so "base" needs no entry of its own.
        for (const char* folder : {"base/extensions", "base/customviewtags", "program"})
            QDir().mkpath(m_dir.filePath(folder));
        // The tests rely on these values: the type "Page Tools" ends up in the name of a settings
        // section, "backtotop" is the file later read back, and the Caption attribute gives the
        // advanced grid its row.
        Write(
            "base/extensions/top.xml",
            R"(<hv-extension id="top" name="Back to Top" type="Page Tools"><file>backtotop</file>)"
            R"(<Project><Attribute name="Caption" default="Top"/></Project></hv-extension>)");
        // The code is escaped so that the XML parser reads it as text and not as a child element;
        // the picker hands it back as "<span/>".
        Write("base/customviewtags/badge.xml",
              R"(<hv-extension id="badge" name="Badge"><Code>&lt;span/&gt;</Code>)"
              R"(<Project><Attribute name="Field" type="FIELD"/></Project></hv-extension>)");
        m_database = OdbcEnvironment::instance().createSqliteDatabase(
            "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, Title VARCHAR(40));");
        {
            // This engine lives only inside the block: it writes demo.bvp and is gone before the
            // application starts, so the tests open the project from disk with the application's
            // own engine.
            BVP engine;
            engine.NewProject("demo");
            EXPECT_TRUE(engine.ConnectDatabase({}, "SQLITE", {}, m_database, false, {}, {}, {}, {},
                                               {}, {}, {}, {}, {}, {}));
            EXPECT_TRUE(engine.SaveProject(m_dir.filePath("demo.bvp")));
        }
        m_app = std::make_unique<TBrimvaleApp>(m_dir.filePath("15.0.ini"));
        m_app->Settings().WriteString("Settings\\General", "GitPath", m_dir.filePath("base/"));
        m_app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        m_app->SetProgramFolder(m_dir.filePath("program"));
        m_form = &m_app->CreateWindows();
        m_commands = m_form->findChild<shell::ExtensionCommands*>();
        ASSERT_TRUE(m_commands);
        // The lambda looks up m_answer when a dialog runs, not now, so a test can assign its own
        // answer after SetUp. The returned number stands in for the result of exec().
        m_commands->SetDialogRunner([this](QDialog& dialog) { return m_answer(dialog); });
    }
    void Write(const char* name, const QByteArray& text)
    {
        WriteTestFile(m_dir.filePath(name), text);
    }

    // Members are destroyed in reverse order, so the application goes before the message service
    // and the folder that it uses.
    QTemporaryDir m_dir;
    QString m_database;
    RecordingMessageService m_messages;
    ScopedMessageService m_scoped{m_messages};
    std::unique_ptr<TBrimvaleApp> m_app;
    // Both raw pointers refer to objects that belong to the application's windows and are valid
    // only while m_app lives.
    TMainForm* m_form = nullptr;
    shell::ExtensionCommands* m_commands = nullptr;
    // A dialog for which a test sets no answer is cancelled.
    std::function<int(QDialog&)> m_answer = [](QDialog&) { return int(QDialog::Rejected); };
};

} // namespace

TEST_F(ExtensionCommandsTest, TheToolsCommandEditsTheOpenProject)
{
    ASSERT_TRUE(m_form->OpenProjFile(m_dir.filePath("demo.bvp"), false));
    QAction* command = m_form->Action("dxBarBtnExt");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), "&Extensions");
    EXPECT_TRUE(command->isEnabled());
    // Checked before, during and after the dialog: this command is enabled only while the dialog
    // runs.
    EXPECT_FALSE(m_form->TableEditors().miApplyColToAll()->isEnabled());
    bool ran = false;
    m_answer = [&](QDialog& d) {
        // The cast is unchecked, so this answer suits only a command that opens the extensions
        // dialog.
        auto& dialog = static_cast<appearance::TfrmExtension&>(d);
        ran = true;
        EXPECT_EQ(shell::frmExtension(), &dialog);
        EXPECT_TRUE(m_form->TableEditors().miApplyColToAll()->isEnabled());
        // The dialog is never shown here, so isVisible() would be false for every button;
        // isVisibleTo() tells whether Cancel itself was hidden.
        EXPECT_FALSE(
            dialog.DialogButtons()->button(QDialogButtonBox::Cancel)->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.windowTitle(), "Extensions - Back to Top");
        dialog.SetRowEnabled(0, true);
        dialog.pcExt()->setCurrentWidget(dialog.tsAdvanced());
        dialog.dgProj()->Row("Caption")->TypeText("Up");
        return int(QDialog::Accepted);
    };
    command->trigger();
    // Without this flag the test could miss that the dialog never opened, since the checks inside
    // the answer would simply not run.
    EXPECT_TRUE(ran);
    EXPECT_EQ(shell::frmExtension(), nullptr);
    EXPECT_FALSE(m_form->TableEditors().miApplyColToAll()->isEnabled());
    const BVPExtensionPtr entry = m_form->Engine()->Project()->Extensions()->Item("Back to Top");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->Enabled());
    EXPECT_EQ(entry->File(), "backtotop");
    // "Up" was typed over the default "Top" from the XML, so this proves that the typed value
    // reached the project.
    EXPECT_EQ(m_form->Engine()->GetExtensionProjectSetting("Back to Top", "Caption"),
              QVariant(QString("Up")));
    EXPECT_TRUE(m_form->Engine()->Modified());
}

TEST_F(ExtensionCommandsTest, EnterInASettingRowKeepsTheDialogOpen)
{
    ASSERT_TRUE(m_form->OpenProjFile(m_dir.filePath("demo.bvp"), false));
    bool shown = false;
    m_answer = [&](QDialog& d) {
        auto& dialog = static_cast<appearance::TfrmExtension&>(d);
        dialog.SetRowEnabled(0, true);
        dialog.pcExt()->setCurrentWidget(dialog.tsAdvanced());
        // Shown without a modal loop, because the visibility read further down means something
        // only for a dialog that is on screen.
        dialog.show();
        // QDialog clicks its default button on Return, which would accept and close the dialog in
        // the middle of an edit.
        EXPECT_FALSE(dialog.DialogButtons()->button(QDialogButtonBox::Ok)->isDefault());
        brimvale::platform::PropertyGridRow* row = dialog.dgProj()->Row("Caption");
        row->TypeText("Up");
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        if (row->Editor())
            QApplication::sendEvent(row->Editor(), &enter);
        // Lets queued events run first, so a close that was merely posted would also be noticed.
        QApplication::processEvents();
        shown = dialog.isVisible();
        dialog.hide();
        return int(QDialog::Rejected);
    };
    m_form->Action("dxBarBtnExt")->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(ExtensionCommandsTest, WithoutAProjectTheCommandEditsTheDefaults)
{
    QAction* command = m_form->Action("dxBarBtnExt");
    ASSERT_TRUE(command && command->isEnabled());
    m_answer = [&](QDialog& d) {
        auto& dialog = static_cast<appearance::TfrmExtension&>(d);
        dialog.SetRowEnabled(0, true);
        return int(QDialog::Accepted);
    };
    command->trigger();
    // With no project open, accepting writes to the application's settings, in a section named
    // after the extension's type.
    EXPECT_EQ(m_app->Settings().ReadString("Extensions\\Page Tools", "Template"), "backtotop");
    EXPECT_EQ(m_app->Settings().ReadString("Extensions\\Page Tools", "XmlFile"), "top.xml");
}

TEST_F(ExtensionCommandsTest, ThePickerReturnsTheSettingsTextAndTheCode)
{
    ASSERT_TRUE(m_form->OpenProjFile(m_dir.filePath("demo.bvp"), false));
    // The picker receives its own runner as an argument, so m_answer plays no part here.
    std::optional<configuration::CustomTagChoice> choice =
        shell::PickCustomTag(m_form->Services(), "Custom View Tag", "", [](QDialog& d) {
            auto& dialog = static_cast<appearance::TfrmExtension&>(d);
            dialog.SetRowEnabled(0, true);
            return int(QDialog::Accepted);
        });
    ASSERT_TRUE(choice);
    // The settings text is compact JSON made of the id and name attributes in badge.xml.
    EXPECT_EQ(choice->settings, R"({"id":"badge","name":"Badge"})");
    EXPECT_EQ(choice->code, "<span/>");
    // Cancelled: no choice.
    EXPECT_FALSE(shell::PickCustomTag(m_form->Services(), "Custom View Tag", choice->settings,
                                      [](QDialog&) { return int(QDialog::Rejected); }));
}
