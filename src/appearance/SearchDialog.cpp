/*
 * Gives a plain text view find and replace from the keyboard. StyleViewSearch catches the keys,
 * RunSearchDialog stores the user's choices in an EditorSearch, and RepeatSearch carries them out
 * on the view. The same EditorSearch serves later F3 presses, so they repeat the last accepted
 * mode, replacing included.
 */
#include "appearance/SearchDialog.h"

#include "platform/gui/HandlerGuard.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

namespace brimvale::appearance
{

bool RunSearchDialog(QWidget* parent, EditorSearch& search, bool replace, const QString& selected)
{
    QDialog dialog(parent);
    dialog.setObjectName(replace ? "EditReplaceDialog" : "EditFindDialog");
    dialog.setWindowTitle(replace ? QObject::tr("Replace") : QObject::tr("Find"));
    auto* form = new QFormLayout(&dialog);
    // Selected text takes precedence over the last search text as the suggestion.
    auto* text = new QLineEdit(selected.isEmpty() ? search.text : selected);
    text->setObjectName("edFind");
    form->addRow(QObject::tr("Text to find:"), text);
    auto* replacement = new QLineEdit(search.replacement);
    replacement->setObjectName("edReplace");
    if (replace)
        form->addRow(QObject::tr("Replace with:"), replacement);
    auto* matchCase = new QCheckBox(QObject::tr("Match case"));
    matchCase->setChecked(search.matchCase);
    auto* wholeWords = new QCheckBox(QObject::tr("Whole words only"));
    wholeWords->setChecked(search.wholeWords);
    form->addRow(matchCase);
    form->addRow(wholeWords);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(replace ? QObject::tr("Replace") : QObject::tr("Find"));
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancelling or leaving the text empty returns before anything is stored, so the previous
    // search stays available to F3.
    if (dialog.exec() != QDialog::Accepted || text->text().isEmpty())
        return false;
    search.mode = replace ? EditorSearch::Mode::Replace : EditorSearch::Mode::Find;
    search.text = text->text();
    // In Find mode the field is not shown but was filled from the search, so the earlier
    // replacement survives.
    search.replacement = replacement->text();
    search.matchCase = matchCase->isChecked();
    search.wholeWords = wholeWords->isChecked();
    return true;
}

bool RepeatSearch(QPlainTextEdit* editor, const EditorSearch& search)
{
    if (search.mode == EditorSearch::Mode::None || search.text.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (search.matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (search.wholeWords)
        flags |= QTextDocument::FindWholeWords;
    const auto find = [&] {
        if (editor->find(search.text, flags))
            return true;
        // Wraps around once from the start.
        const QTextCursor at = editor->textCursor();
        // The cursor was saved first because this jump would otherwise lose the user's place when
        // the second try fails too.
        editor->moveCursor(QTextCursor::Start);
        if (editor->find(search.text, flags))
            return true;
        editor->setTextCursor(at);
        return false;
    };
    if (search.mode == EditorSearch::Mode::Find)
        return find();
    if (editor->isReadOnly())
        return false;
    const Qt::CaseSensitivity cs = search.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A selection that already equals the text is replaced on the spot; otherwise the next match
    // is found and replaced in the same call. Each call replaces one match, and insertText
    // overwrites the selection that find left.
    if (editor->textCursor().selectedText().compare(search.text, cs) != 0 && !find())
        return false;
    editor->textCursor().insertText(search.replacement);
    return true;
}

// The view is the QObject parent, so the filter is deleted along with it.
StyleViewSearch::StyleViewSearch(QPlainTextEdit* view, bool allowReplace)
    : QObject(view), m_view(view), m_allowReplace(allowReplace)
{
    view->installEventFilter(this);
}

bool StyleViewSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Compares for equality, so Ctrl+Shift+F is not taken. Ctrl+R goes on to the view when
    // replacing is not allowed.
    const bool ctrl = key->modifiers() == Qt::ControlModifier;
    if (ctrl && (key->key() == Qt::Key_F || (m_allowReplace && key->key() == Qt::Key_R))) {
        const bool replace = key->key() == Qt::Key_R;
        platform::RunGuarded([&] {
            if (RunSearchDialog(m_view, m_search, replace, m_view->textCursor().selectedText()))
                RepeatSearch(m_view, m_search);
        });
        return true;
    }
    // The key is consumed even when there is nothing to repeat or no match.
    if (key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier) {
        platform::RunGuarded([&] { RepeatSearch(m_view, m_search); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brimvale::appearance
