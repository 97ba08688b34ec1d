// The code editor dialog: editing a string and a file, and the project's script and
// stylesheet lists.

#include "appearance/CodeEditorDialog.h"
#include "appearance/SearchDialog.h"
#include "engine/BVP.h"
#include "engine/BVPProject.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/WindowPlacement.h"
#include "shell/FieldTagWiring.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "support/ModalDialogs.h"

using namespace brimvale::appearance;

namespace
{

// Runs the action once the dialog's modal loop runs, then closes it with the result.
void CloseWith(TfrmCodeEditor& dialog, int result, std::function<void()> action = {})
{
    // The dialog is captured by reference because the caller keeps it alive for the whole modal
    // run, while result and action are copied since CloseWith returns before the dialog appears.
    // It must therefore be called before EditString or EditFile, which block until the dialog
    // closes.
    brimvale::test::WhenDialogShown([&dialog] { return &dialog; },
                                    [result, action](QDialog* shown) {
                                        // Calling an empty std::function throws, so the default
                                        // action has to be skipped.
                                        if (action)
                                            action();
                                        shown->done(result);
                                    });
}

} // namespace

// The return value follows the way the dialog is closed, while the string is touched only when OK
// comes after an edit.
TEST(CodeEditorDialogTest, EditStringChangesTheTextOnlyOnOkAfterAChange)
{
    TfrmCodeEditor dialog(nullptr);
    dialog.SetLanguage(TpsLanguage::psPHP);
    EXPECT_EQ(dialog.windowTitle(), "HTML");
    dialog.SetLanguage(TpsLanguage::psJavaScript);
    EXPECT_EQ(dialog.windowTitle(), "Client-side Events (JavaScript)");

    QString text = "<b>x</b>";
    // Accepting without an edit returns true but leaves the string as it was, so the line end
    // handling must not run on untouched text.
    CloseWith(dialog, QDialog::Accepted);
    EXPECT_TRUE(dialog.EditString(text));
    EXPECT_EQ(text, "<b>x</b>"); // no line break added

    CloseWith(dialog, QDialog::Rejected, [&] { dialog.smEditor()->setText("changed"); });
    EXPECT_FALSE(dialog.EditString(text));
    EXPECT_EQ(text, "<b>x</b>");

    // Edited text comes back with CRLF line ends and one after the last line too: "a\nb" becomes
    // "a\r\nb\r\n".
    CloseWith(dialog, QDialog::Accepted, [&] { dialog.smEditor()->setText("a\nb"); });
    EXPECT_TRUE(dialog.EditString(text));
    EXPECT_EQ(text, "a\r\nb\r\n");
}

TEST(CodeEditorDialogTest, EditFile)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    QTemporaryDir dir;
    TfrmCodeEditor dialog(nullptr);
    // A blank path is refused without a message, whereas a missing file below is refused with one.
    EXPECT_FALSE(dialog.EditFile("  "));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(dialog.EditFile(dir.filePath("none.css")));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, "File does not exist.");

    const QString css = dir.filePath("user.css");
    QFile file(css);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The letter after the two UTF-8 bytes is written as \x64 because a hex escape takes in every
    // hex digit that follows, so a plain "d" would be read as part of \xa9.
    file.write("body { color: r\xc3\xa9\x64; }\n");
    file.close();
    const QDateTime before = QFileInfo(css).lastModified();
    CloseWith(dialog, QDialog::Accepted);
    EXPECT_TRUE(dialog.EditFile(css));
    EXPECT_EQ(QFileInfo(css).lastModified(), before); // not rewritten

    // Appending marks the text as modified, so this time the file is written. Unlike EditString,
    // EditFile keeps the file's own line feeds and its UTF-8 bytes.
    CloseWith(dialog, QDialog::Accepted, [&] { dialog.smEditor()->append("p { }\n"); });
    EXPECT_TRUE(dialog.EditFile(css));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("body { color: r\xc3\xa9\x64; }\np { }\n"));
}

// A file list is stored as names joined by "|" and edited as one name per line. Empty entries are
// dropped on the way: "a.js||b.js|" shows as two lines.
TEST(CodeEditorDialogTest, ScriptAndStylesheetListsAreEditedAndWrittenBack)
{
    BVPPtr engine = std::make_shared<BVP>();
    engine->NewProject("p");
    const BVPProjectPtr project = engine->Project();
    project->SetGlobalScripts("a.js||b.js|");
    project->SetGlobalStylesheet("x.css");

    // Unchanged lists are not written back.
    brimvale::test::OnNextModalDialog([](QDialog* shown) {
        // The dialog is created inside EditScriptsAndStylesheets, so the test can reach it only
        // through this hook, which has to be set before that call blocks.
        auto* dlg = qobject_cast<TfrmCodeEditor*>(shown);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->smScript()->text(), "a.js\r\nb.js");
        EXPECT_FALSE(dlg->PageVisible(dlg->tsCode()));
        EXPECT_EQ(dlg->windowTitle(), "Scripts & Stylesheets");
        // Move up on the first line changes nothing; Move down moves it.
        dlg->smScript()->setCursorPosition(0, 0);
        TfrmCodeEditor::MoveCurrentLine(dlg->smScript(), -1);
        // The modified flag has to stay clear after a move that does nothing, or an unchanged list
        // would count as edited.
        EXPECT_FALSE(dlg->smScript()->isModified());
        TfrmCodeEditor::MoveCurrentLine(dlg->smScript(), 1);
        dlg->accept();
    });
    EditScriptsAndStylesheets(project, nullptr);
    EXPECT_EQ(project->GlobalScripts(), "b.js|a.js");
    EXPECT_EQ(project->GlobalStylesheet(), "x.css");

    QStringList lines{"a", "b", "c"};
    // MoveLine returns the index where the line ends up. Index 2 moved by 1 would leave a list of
    // three, so it stays 2 and the list is not changed.
    EXPECT_EQ(MoveLine(lines, 2, 1), 2);
    EXPECT_EQ(MoveLine(lines, 0, -1), 0);
    EXPECT_EQ(lines, (QStringList{"a", "b", "c"}));
    // The blank line is dropped and the spaces around b.js are trimmed before joining.
    EXPECT_EQ(JoinFileList("a.js\r\n\r\n b.js \r\n"), "a.js|b.js");
}

TEST(StyleViewSearchTest, EachViewRepeatsOnlyItsOwnSearch)
{
    QPlainTextEdit styles("a { } b { } a { }");
    QPlainTextEdit user("x y x");
    StyleViewSearch stylesSearch(&styles, false);
    StyleViewSearch userSearch(&user, true);
    // The search is set directly so that no search dialog has to run.
    userSearch.LastSearch() = {EditorSearch::Mode::Replace, "x", "z", true, false};
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so one event on the stack serves for
    // all the presses and the text can be checked straight after.
    QApplication::sendEvent(&user, &f3);
    QApplication::sendEvent(&user, &f3);
    EXPECT_EQ(user.toPlainText(), "z y z");

    // F3 in the other view after a replace there does nothing here.
    QApplication::sendEvent(&styles, &f3);
    EXPECT_EQ(styles.toPlainText(), "a { } b { } a { }");
    EXPECT_FALSE(styles.textCursor().hasSelection());
    // "a {" occurs at positions 0 and 12, so the second press has to move on from the first match
    // to 12.
    stylesSearch.LastSearch() = {EditorSearch::Mode::Find, "a {", "", false, false};
    QApplication::sendEvent(&styles, &f3);
    QApplication::sendEvent(&styles, &f3);
    EXPECT_EQ(styles.textCursor().selectionStart(), 12);
    // A read-only view is never changed by a replace.
    styles.setReadOnly(true);
    EXPECT_FALSE(RepeatSearch(&styles, {EditorSearch::Mode::Replace, "b", "c", false, false}));
}

namespace
{

// Runs the action on the code editor once its modal loop runs, then closes it with the result.
void CloseActiveEditorWith(int result, std::function<void(TfrmCodeEditor&)> action)
{
    // For dialogs that the called code creates itself; CloseWith needs the object in advance.
    // Callers copy what they want to check out of the editor inside the action, as they hold no
    // pointer to it afterwards.
    brimvale::test::OnNextModalDialog([result, action](QDialog* shown) {
        auto* editor = qobject_cast<TfrmCodeEditor*>(shown);
        ASSERT_NE(editor, nullptr);
        action(*editor);
        editor->done(result);
    });
}

} // namespace

TEST(CodeEditorDialogTest, TagRowsOpenTheEditorWithTheirLanguageCaptionAndPages)
{
    BVP engine;
    engine.NewProject("p");
    engine.Project()->SetGlobalScripts("js/a.js||js/b.js");
    engine.Project()->SetGlobalStylesheet("css/a.css");
    auto project = [&engine] { return engine.Project(); };

    // Client-side events: the JavaScript caption with the field's name, the code page alone.
    brimvale::configuration::CodeEditRequest events;
    events.language = brimvale::configuration::CodeLanguage::JavaScript;
    events.captionSuffix = "ProductName";
    events.text = "{}";
    QString caption;
    bool listsShown = true;
    // Capturing locals by reference works because RunFieldCodeEditor returns only after the dialog
    // has closed.
    CloseActiveEditorWith(QDialog::Accepted, [&](TfrmCodeEditor& editor) {
        caption = editor.windowTitle();
        listsShown = editor.PageVisible(editor.tsScript());
        editor.smEditor()->setText("{ x }");
    });
    EXPECT_TRUE(brimvale::shell::RunFieldCodeEditor(project, nullptr, events));
    EXPECT_EQ(caption, "Client-side Events (JavaScript) - ProductName");
    EXPECT_FALSE(listsShown);
    // The request carries the result as well as the input: the edited text replaces events.text,
    // with the closing line break added.
    EXPECT_EQ(events.text, "{ x }\r\n");

    // A custom tag: its own caption and the global pages, read back even when cancelled.
    brimvale::configuration::CodeEditRequest tag;
    tag.caption = "Custom Edit Tag (HTML)";
    tag.text = "<b/>";
    // With globalLists set, the project's lists are shown for editing and handed back in
    // tag.scripts and tag.stylesheets. Cancelling protects only tag.text.
    tag.globalLists = true;
    QString scriptsShown;
    CloseActiveEditorWith(QDialog::Rejected, [&](TfrmCodeEditor& editor) {
        caption = editor.windowTitle();
        scriptsShown = editor.smScript()->text();
        editor.smScript()->setText("js/a.js\r\n\r\njs/c.js\r\n");
        editor.smEditor()->setText("<i/>");
    });
    EXPECT_FALSE(brimvale::shell::RunFieldCodeEditor(project, nullptr, tag));
    EXPECT_EQ(caption, "Custom Edit Tag (HTML)");
    EXPECT_EQ(scriptsShown, "js/a.js\r\njs/b.js");
    EXPECT_EQ(tag.text, "<b/>");
    EXPECT_EQ(tag.scripts, "js/a.js|js/c.js");
    EXPECT_EQ(tag.stylesheets, "css/a.css");
}

TEST(CodeEditorDialogTest, PlacementIsStoredUnderItsKeyAndRestoredByEveryUse)
{
    QTemporaryDir dir;
    brimvale::platform::SettingsStore store(dir.filePath("15.0.ini"));
    {
        // The inner scope destroys the dialog before the store is read, so the placement must have
        // been written by then.
        TfrmCodeEditor dialog(nullptr);
        dialog.SetPlacementStore(&store);
        QString text;
        CloseWith(dialog, QDialog::Rejected, [&dialog] { dialog.setGeometry(60, 50, 500, 400); });
        dialog.EditString(text);
    }
    const std::optional<brimvale::platform::WindowPlacement> stored =
        brimvale::platform::ParseWindowPlacement(store.ReadString("Common", "frmCssEditor"));
    // Reading through an empty optional is undefined, so the test has to stop here if nothing
    // could be parsed.
    ASSERT_TRUE(stored.has_value()) << store.ReadString("Common", "frmCssEditor").toStdString();
    EXPECT_EQ(stored->normalRect, QRect(60, 50, 500, 400));

    // The scripts and stylesheets command opens it where it was left.
    BVP engine;
    engine.NewProject("p");
    QRect opened;
    CloseActiveEditorWith(QDialog::Rejected,
                          [&](TfrmCodeEditor& editor) { opened = editor.geometry(); });
    // This creates a new dialog that shares only the store with the first one, so the matching
    // geometry can come only from the saved placement.
    EditScriptsAndStylesheets(engine.Project(), nullptr, &store);
    EXPECT_EQ(opened, QRect(60, 50, 500, 400));
}
