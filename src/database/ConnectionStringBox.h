#pragma once

#include "database/DatabaseLookupsBox.h"

namespace brimvale::database
{

// The connection-string field: a history box whose password stays masked (as in the preview)
// until the user asks to see it. The box keeps the text as typed; Text is what the connection
// uses, whatever the box shows; a typed password shows while the box has the focus and is
// masked once it leaves, unless the user shows it. A key that edits a masked text first reveals
// the real text (until the box loses the focus) and then works on it, where the cursor stood.
class ConnectionStringBox : public DatabaseLookupsBox
{
    Q_OBJECT

public:
    explicit ConnectionStringBox(QWidget* parent = nullptr);

    QString Text() const { return m_text; }
    // Sets the text (the box's editTextChanged is sent as for any change).
    void SetText(const QString& text);
    bool IsShown() const { return m_shown; }
    void SetShown(bool shown);
    // Whether the box now shows the password masked.
    bool IsMasked() const;

protected:
    // The line edit's focus is the box's own (its focus proxy): a text typed with a password
    // is masked here, however the focus left (Tab, a click elsewhere, another window).
    void focusOutEvent(QFocusEvent* event) override;
    // Keys reach the box (the line edit's focus proxy), which hands them to its line edit.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextChanged(const QString& text);
    void ShowText();

    QString m_text;
    // Reveals the real text for an edit, keeping the cursor at its place in the text.
    void Reveal();

    bool m_shown = false;
    bool m_revealed = false; // shown for an edit until the box loses the focus
    bool m_showing = false;
};

} // namespace brimvale::database
