/*
 * One dialog serves both the editing of a single text or file and the project's global script and
 * stylesheet lists, which are shown one item per line but stored joined with "|". The visible
 * pages are chosen first; exec then fills the list editors if needed and restores the window
 * placement, and done keeps the placement on the way out. Loading a text resets its editor's
 * modified flag, and after OK that flag decides whether the text is written back.
 */
#include "appearance/CodeEditorDialog.h"

#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/WindowPlacement.h"

#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace brimvale::appearance
{

namespace
{

const QString PlacementKey = QStringLiteral("frmCssEditor");

QsciScintilla* NewEditor(const char* name, bool tabsAsSpaces)
{
    auto* editor = new QsciScintilla;
    editor->setObjectName(name);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(13 * 72.0 / 96.0); // 13 pixels at 96 dpi
    editor->setFont(font);
    editor->setTabWidth(4);
    editor->setIndentationsUseTabs(!tabsAsSpaces);
    editor->setAutoIndent(true);
    editor->setCaretLineVisible(true);
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    editor->setMarginWidth(0, QStringLiteral("0000"));
    editor->setUtf8(true);
    // This governs line ends typed from now on; those of a loaded text stay as they are. A text
    // can therefore mix CRLF and LF, and the helpers below fold CRLF to LF before they split.
    editor->setEolMode(QsciScintilla::EolWindows);
    return editor;
}

void LoadText(QsciScintilla* editor, const QString& text)
{
    editor->clear();
    editor->setText(text);
    // With the history emptied, undo cannot go back past the loaded text, which also becomes the
    // state that isModified compares against.
    editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor->setModified(false);
}

} // namespace

QStringList SplitFileList(const QString& list)
{
    return list.split('|', Qt::SkipEmptyParts);
}

QString JoinFileList(const QString& lines)
{
    QStringList items;
    // The copy is needed because replace works in place. Blank lines vanish and items are trimmed:
    // " a.js \r\n\r\nb.js" becomes "a.js|b.js".
    for (const QString& line : QString(lines).replace("\r\n", "\n").split('\n')) {
        if (!line.trimmed().isEmpty())
            items << line.trimmed();
    }
    return items.join('|');
}

int MoveLine(QStringList& lines, int index, int delta)
{
    if (index < 0 || index >= lines.size())
        return index;
    // Clamping makes a move past either end return the same index, which MoveCurrentLine takes as
    // nothing to do. With three lines, index 0 and delta -1 give 0, while index 1 and delta 1 give
    // 2.
    const int target = std::clamp(index + delta, 0, int(lines.size()) - 1);
    lines.move(index, target);
    return target;
}

QString LinesWithCrLf(const QString& text)
{
    QStringList lines = QString(text).replace("\r\n", "\n").split('\n');
    // A closing line break leaves one empty piece, dropped here so that it does not become an
    // extra line: "a\nb" and "a\r\nb\r\n" both give "a\r\nb\r\n". Only one piece goes, so "a\n\n"
    // keeps its blank line, and an empty text stays empty.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString result;
    for (const QString& line : lines)
        result += line + QStringLiteral("\r\n");
    return result;
}

TfrmCodeEditor::TfrmCodeEditor(std::function<BVPProjectPtr()> project, QWidget* parent)
    : QDialog(parent), m_project(std::move(project)), m_pages(new QTabWidget),
      m_smEditor(NewEditor("smEditor", false)), m_smScript(NewEditor("smScript", true)),
      m_smStylesheet(NewEditor("smStylesheet", true))
{
    setObjectName("frmCodeEditor");
    setWindowTitle(tr("Code Editor"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(734, 461);
    m_pages->setObjectName("pcCodeEdit");
    // Pages and editors are created without a parent; the layouts and the tab widget adopt them,
    // so they are deleted along with the dialog.
    m_tsCode = new QWidget;
    m_tsCode->setObjectName("tsCode");
    auto* codeLayout = new QVBoxLayout(m_tsCode);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->addWidget(m_smEditor);
    m_tsScript = ListPage("tsScript", "Script", m_smScript);
    m_tsStylesheet = ListPage("tsStylesheet", "Stylesheet", m_smStylesheet);
    m_pages->addTab(m_tsCode, tr("Code"));
    m_pages->addTab(m_tsScript, tr("Scripts (Global)"));
    m_pages->addTab(m_tsStylesheet, tr("Stylesheets (Global)"));
    // Hiding goes by tab index, so it has to follow addTab. A new dialog thus starts with the code
    // page alone.
    SetPageVisible(m_tsScript, false);
    SetPageVisible(m_tsStylesheet, false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName("DlgBtns");
    // Enter makes a new line in the editor, never closes the dialog.
    for (QAbstractButton* button : buttons->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
}

TfrmCodeEditor::~TfrmCodeEditor() = default;

QWidget* TfrmCodeEditor::ListPage(const char* name, const char* toolbarName, QsciScintilla* editor)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* toolbar = new QToolBar(tr(toolbarName));
    toolbar->setObjectName(QString::fromLatin1(toolbarName));
    toolbar->setOrientation(Qt::Vertical);
    const auto add = [&](const QString& caption, std::function<void()> handler) {
        QAction* action = toolbar->addAction(caption);
        action->setToolTip(caption);
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    };
    add(tr("Move up"), [editor] { MoveCurrentLine(editor, -1); });
    add(tr("Move down"), [editor] { MoveCurrentLine(editor, 1); });
    add(tr("Delete"), [editor] { DeleteCurrentLine(editor); });
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(editor);
    return page;
}

void TfrmCodeEditor::SetPageVisible(QWidget* page, bool visible)
{
    m_pages->setTabVisible(m_pages->indexOf(page), visible);
}

bool TfrmCodeEditor::PageVisible(QWidget* page) const
{
    return m_pages->isTabVisible(m_pages->indexOf(page));
}

// Any language other than CSS and JavaScript is handled as HTML. The window title is set here too,
// so a caller with its own title must set it afterwards, as EditScriptsAndStylesheets does.
void TfrmCodeEditor::SetLanguage(TpsLanguage language)
{
    m_language = language;
    if (language == TpsLanguage::psCSS) {
        setWindowTitle(QStringLiteral("CSS"));
        m_smEditor->setLexer(new QsciLexerCSS(m_smEditor));
    } else if (language == TpsLanguage::psJavaScript) {
        setWindowTitle(tr("Client-side Events (JavaScript)"));
        m_smEditor->setLexer(new QsciLexerJavaScript(m_smEditor));
    } else {
        setWindowTitle(QStringLiteral("HTML"));
        m_smEditor->setLexer(new QsciLexerHTML(m_smEditor));
    }
    // A lexer brings its own style fonts, which would replace the editor's, so the fixed-width
    // font is handed to each new lexer.
    m_smEditor->lexer()->setFont(m_smEditor->font());
}

bool TfrmCodeEditor::Modified() const
{
    // This looks at the code page alone; the two list editors have their own flags, tested
    // separately.
    return m_smEditor->isModified();
}

bool TfrmCodeEditor::EditString(QString& text)
{
    LoadText(m_smEditor, text);
    if (exec() != QDialog::Accepted)
        return false;
    // OK without a change returns true but leaves the caller's text exactly as it was, line ends
    // included. Only an edited text is normalised to CRLF.
    if (Modified())
        text = LinesWithCrLf(m_smEditor->text());
    return true;
}

// A blank name, a missing file and Cancel all return false, whereas a failed read or write throws.
// True means OK was pressed, not that the file was written.
bool TfrmCodeEditor::EditFile(const QString& fileName)
{
    if (fileName.trimmed().isEmpty())
        return false;
    QFile file(fileName);
    if (!file.exists()) {
        ShowMessageDialog(tr("File does not exist."), MsgDlgType::Error, mbOK);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read " + fileName).toStdString());
    LoadText(m_smEditor, QString::fromUtf8(file.readAll()));
    // Closing before the dialog runs avoids holding the file open while the user edits and lets
    // the save below replace it.
    file.close();
    if (exec() != QDialog::Accepted)
        return false;
    if (Modified()) {
        // QSaveFile writes to a temporary file and replaces the target at commit, so a failed
        // write leaves the old contents in place. Unlike in EditString, line ends are written as
        // the editor holds them.
        QSaveFile out(fileName);
        if (!out.open(QIODevice::WriteOnly) || out.write(m_smEditor->text().toUtf8()) < 0 ||
            !out.commit())
            throw std::runtime_error(("Cannot write " + fileName).toStdString());
    }
    return true;
}

void TfrmCodeEditor::FillLists()
{
    const BVPProjectPtr project = m_project ? m_project() : nullptr;
    if (!project)
        return;
    // Both lists are loaded afresh on each run, which clears their modified flags; after OK the
    // flags speak only of edits made in that run.
    LoadText(m_smScript, SplitFileList(project->GlobalScripts()).join("\r\n"));
    LoadText(m_smStylesheet, SplitFileList(project->GlobalStylesheet()).join("\r\n"));
}

int TfrmCodeEditor::exec()
{
    // The script page's visibility stands for both list pages: it triggers the filling of both,
    // and this page comes up first when the code page is hidden.
    if (PageVisible(m_tsScript))
        FillLists();
    m_pages->setCurrentWidget(PageVisible(m_tsCode) ? m_tsCode : m_tsScript);
    if (m_placementStore)
        platform::RestoreWindowPlacement(*m_placementStore, PlacementKey, this);
    return QDialog::exec();
}

void TfrmCodeEditor::done(int result)
{
    // OK, Cancel and closing the window all pass through done, so the placement is kept in each
    // case. It must happen before QDialog::done, which hides the window and would make isVisible
    // false.
    if (m_placementStore && isVisible())
        platform::KeepWindowPlacement(*m_placementStore, PlacementKey, this);
    QDialog::done(result);
}

void TfrmCodeEditor::MoveCurrentLine(QsciScintilla* editor, int delta)
{
    QStringList lines = QString(editor->text()).replace("\r\n", "\n").split('\n');
    if (editor->text().isEmpty())
        return;
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    const int moved = MoveLine(lines, line, delta);
    if (moved == line)
        return;
    // The whole text is replaced, with every line end becoming CRLF, but the grouping lets a
    // single undo take it back. The cursor then follows the moved line, so repeated clicks carry
    // the same line further.
    editor->beginUndoAction();
    editor->selectAll();
    editor->replaceSelectedText(lines.join("\r\n"));
    editor->endUndoAction();
    editor->setCursorPosition(moved, 0);
}

void TfrmCodeEditor::DeleteCurrentLine(QsciScintilla* editor)
{
    if (editor->text().isEmpty())
        return;
    editor->SendScintilla(QsciScintillaBase::SCI_LINEDELETE);
}

void EditScriptsAndStylesheets(const BVPProjectPtr& project, QWidget* parent,
                               platform::SettingsStore* placementStore)
{
    TfrmCodeEditor editor([project] { return project; }, parent);
    editor.SetPlacementStore(placementStore);
    // The pages must be set before exec, which reads their visibility to decide what to fill and
    // show.
    editor.SetPageVisible(editor.tsCode(), false);
    editor.SetPageVisible(editor.tsScript(), true);
    editor.SetPageVisible(editor.tsStylesheet(), true);
    editor.SetLanguage(TpsLanguage::psHTML);
    editor.setWindowTitle(QObject::tr("Scripts & Stylesheets"));
    if (editor.exec() != QDialog::Accepted || !project)
        return;
    // Each list is stored only when its own editor was changed, so a plain OK does not rewrite the
    // project's values, not even to trim them.
    if (editor.smScript()->isModified())
        project->SetGlobalScripts(JoinFileList(editor.smScript()->text()));
    if (editor.smStylesheet()->isModified())
        project->SetGlobalStylesheet(JoinFileList(editor.smStylesheet()->text()));
}

} // namespace brimvale::appearance
