#pragma once

// Acting on a modal dialog from a test: the dialog's own loop may start only after the timer
// that looks for it has fired, and a look that finds nothing would leave that loop waiting
// until the test's timeout. The helpers look again until the dialog is on screen.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace brimvale::test
{

// Runs action on the dialog find returns (null: not shown yet) as soon as it is on screen;
// looks every 5 ms, for 10 s at most.
inline void WhenDialogShown(std::function<QDialog*()> find, std::function<void(QDialog*)> action,
                            int attempts = 2000)
{
    QTimer::singleShot(5, qApp, [find, action, attempts] {
        QDialog* dialog = find();
        if (dialog && dialog->isVisible())
            action(dialog);
        else if (attempts > 0)
            WhenDialogShown(find, action, attempts - 1);
        else
            ADD_FAILURE() << "no dialog was shown";
    });
}

// The same for the application's active modal dialog.
inline void OnNextModalDialog(std::function<void(QDialog*)> action, int attempts = 2000)
{
    WhenDialogShown([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
                    std::move(action), attempts);
}

} // namespace brimvale::test
