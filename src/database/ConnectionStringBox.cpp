#include "database/ConnectionStringBox.h"

#include "platform/ConnectionString.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace brimvale::database
{

ConnectionStringBox::ConnectionStringBox(QWidget* parent) : DatabaseLookupsBox(parent)
{
    // Connected before anyone else, so that a listener told of a change reads the new text.
    connect(this, &QComboBox::editTextChanged, this,
            [this](const QString& text) { TextChanged(text); });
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
    const QString shown = m_shown ? m_text : platform::MaskConnectionStringPassword(m_text);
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
    if (event->reason() != Qt::PopupFocusReason)
        ShowText();
}

} // namespace brimvale::database
