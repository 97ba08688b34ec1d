#pragma once

#include "shell/StatusBarRules.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;

namespace brimvale::shell
{

class MainChrome;

// The main window's status bar: panel 0 the database, 1 the current object, 2 the current
// field, 3 transient hints.
//
// Hints: ShowStatusHint(control, text) writes the hint into panel 3 for 5 seconds (Timer1).
// While the hint of a control is showing, another hint of the same control does not restart
// the time; a hint of another control replaces it at once.
class StatusBarController : public QObject
{
    Q_OBJECT

public:
    static constexpr int HintMilliseconds = 5000;

    explicit StatusBarController(const MainChrome& chrome, QObject* parent = nullptr);

    // The hint timer "Timer1" (5000 ms, single shot, off at start).
    QTimer* Timer1() const { return m_timer1; }
    // The control whose hint is showing (the timer's tag); null when none.
    const QObject* HintOwner() const { return m_hintOwner; }

    void ShowStatusHint(const QObject* control, const QString& text);
    // Timer1 fired: clears panel 3 and the tag.
    void Timer1Timer();

    // Writes what UpdateStatusBar computed.
    void Apply(const StatusBarContent& content);
    // Empties the texts of all four panels.
    void ClearTexts();

    QString PanelText(int index) const;
    // The image a panel shows; status_image::None when none.
    int PanelImage(int index) const;
    // Where the pictures behind the image numbers come from (the window's image list).
    void SetImageProvider(std::function<QIcon(int)> provider) { m_images = std::move(provider); }

private:
    void SetPanel(int index, const StatusPanelContent& content);

    const MainChrome& m_chrome;
    QTimer* m_timer1;
    const QObject* m_hintOwner = nullptr;
    std::function<QIcon(int)> m_images;
};

} // namespace brimvale::shell
