/*
 * Strips the default and auto-default flags from a dialog's push buttons, once at the call and
 * again at each show, through an event filter on the dialog.
 */
#include "platform/gui/DialogButtons.h"

#include <QDialog>
#include <QEvent>
#include <QPushButton>

namespace brimvale::platform
{

namespace
{

void ClearDefaults(QDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // Both flags have to go, since in a QDialog an auto-default button can become the default
        // one again when focus moves.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

class NoDefaultButton : public QObject
{
public:
    explicit NoDefaultButton(QDialog& dialog) : QObject(&dialog), m_dialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The dialog's own show event comes after its children's, the button box's among them.
        if (watched == &m_dialog && event->type() == QEvent::Show)
            ClearDefaults(m_dialog);
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog& m_dialog;
};

} // namespace

void KeepEnterForCellEdits(QDialog& dialog)
{
    ClearDefaults(dialog);
    // The dialog owns the filter as its QObject parent.
    dialog.installEventFilter(new NoDefaultButton(dialog));
}

} // namespace brimvale::platform
