#include "database/ConnectionStringBox.h"

#include "platform/ConnectionString.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace brimvale::database
{

ConnectionStringBox::ConnectionStringBox(QWidget* parent) : DatabaseLookupsBox(parent)
{
    // Connected before anyone else, so that a listener told of a change reads the new text.
    connect(this, &QComboBox::editTextChanged, this,
            [this](const QString& text) { TextChanged(text); });
    lineEdit()->installEventFilter(this);
}

namespace
{

// Whether a key changes the text of a line edit (rather than moving, selecting or copying).
bool EditsText(const QKeyEvent& key)
{
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) ||
        key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo) ||
        key.matches(QKeySequence::DeleteEndOfWord) ||
        key.matches(QKeySequence::DeleteStartOfWord) || key.matches(QKeySequence::DeleteEndOfLine))
        return true;
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

void ConnectionStringBox::keyPressEvent(QKeyEvent* event)
{
    if (IsMasked() && EditsText(*event))
        Reveal(); // the key then works on the real text
    DatabaseLookupsBox::keyPressEvent(event);
}

bool ConnectionStringBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && IsMasked() &&
        EditsText(*static_cast<QKeyEvent*>(event)))
        Reveal(); // the key then works on the real text
    return DatabaseLookupsBox::eventFilter(watched, event);
}

void ConnectionStringBox::Reveal()
{
    QLineEdit* edit = lineEdit();
    const QString masked = edit->text();
    const int cursor = edit->cursorPosition();
    const bool selected = edit->hasSelectedText();
    // The two texts differ in the password only: a place before it stays, one after it moves
    // by the difference in length, one inside it goes to the password's end.
    const qsizetype most = std::min(masked.size(), m_text.size());
    qsizetype prefix = 0;
    while (prefix < most && masked.at(prefix) == m_text.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < most - prefix &&
           masked.at(masked.size() - 1 - suffix) == m_text.at(m_text.size() - 1 - suffix))
        ++suffix;
    const qsizetype grow = m_text.size() - masked.size();
    const auto place = [&](qsizetype at) {
        if (at <= prefix)
            return at;
        if (at >= masked.size() - suffix)
            return at + grow;
        return m_text.size() - suffix;
    };
    const qsizetype start = selected ? edit->selectionStart() : cursor;
    const qsizetype end = selected ? edit->selectionStart() + edit->selectionLength() : cursor;
    m_revealed = true;
    ShowText();
    if (selected)
        edit->setSelection(int(place(start)), int(place(end) - place(start)));
    else
        edit->setCursorPosition(int(place(cursor)));
}

void ConnectionStringBox::SetText(const QString& text)
{
    const bool changed = text != m_text;
    m_text = text;
    const QString before = lineEdit()->text();
    ShowText();
    // A new text that shows as the old one (another password) is still news to the listeners.
    if (changed && lineEdit()->text() == before && !signalsBlocked()) {
        m_showing = true;
        emit editTextChanged(lineEdit()->text());
        m_showing = false;
    }
}

void ConnectionStringBox::SetShown(bool shown)
{
    m_shown = shown;
    ShowText();
}

bool ConnectionStringBox::IsMasked() const
{
    return lineEdit()->text() != m_text;
}

void ConnectionStringBox::TextChanged(const QString& text)
{
    if (m_showing)
        return;
    // Typed, picked from the history or set by code: the text as it stands.
    m_text = text;
    if (!lineEdit()->hasFocus())
        ShowText();
}

void ConnectionStringBox::ShowText()
{
    const QString shown =
        m_shown || m_revealed ? m_text : platform::MaskConnectionStringPassword(m_text);
    QLineEdit* edit = lineEdit();
    edit->setReadOnly(shown != m_text);
    if (edit->text() == shown)
        return;
    m_showing = true;
    setEditText(shown);
    m_showing = false;
}

void ConnectionStringBox::focusOutEvent(QFocusEvent* event)
{
    DatabaseLookupsBox::focusOutEvent(event);
    // The box's own list taking the focus for a moment is no leaving.
    if (event->reason() != Qt::PopupFocusReason) {
        m_revealed = false;
        ShowText();
    }
}

} // namespace brimvale::database
