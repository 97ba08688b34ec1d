#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace brimvale::platform
{

// The box of a wait for something another program holds (a lock file, a locked database): a
// wait of more than a moment shows what is waited for with a Cancel button, modal, so that the
// windows stay painted while every other command stays unavailable until the wait ends.
class WaitBox
{
public:
    static constexpr int ShowAfterMilliseconds = 300;

    explicit WaitBox(QWidget* parent = nullptr);
    ~WaitBox();
    WaitBox(const WaitBox&) = delete;
    WaitBox& operator=(const WaitBox&) = delete;

    // One step of a wait, between its tries: shows the box once the wait has lasted a moment,
    // lets the windows paint, and says whether the user lets the wait go on (false once Cancel
    // was pressed). An empty text ends the wait and closes the box.
    bool Step(const QString& what);

    // The box while it shows (tests).
    QDialog* Box() const { return m_box.data(); }

private:
    void Close();

    QPointer<QWidget> m_parent;
    QPointer<QDialog> m_box;
    QPointer<QLabel> m_text;
    QElapsedTimer m_since;
    bool m_cancelled = false;
};

} // namespace brimvale::platform
