/*
 * Writes texts and pictures into the status bar's panels and times the hints in the last one.
 * Object and field content arrives ready-made through Apply, while hints come in through
 * ShowStatusHint and leave when the single-shot timer fires. The timer and the remembered hint
 * owner together decide whether a new hint is accepted. Each panel's image number is kept as a
 * property on its label, so it can be read back later.
 */
#include "shell/StatusBarController.h"

#include "platform/gui/HandlerGuard.h"
#include "shell/MainChrome.h"

#include <QLabel>
#include <QTimer>

namespace brimvale::shell
{

namespace
{
constexpr int HintPanel = 3;
const char* const ImageProperty = "imageIndex";
} // namespace

StatusBarController::StatusBarController(const MainChrome& chrome, QObject* parent)
    : QObject(parent), m_chrome(chrome), m_timer1(new QTimer(this))
{
    m_timer1->setObjectName("Timer1");
    m_timer1->setInterval(HintMilliseconds);
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, platform::Guarded([this] { Timer1Timer(); }));
    // A property that was not set would read back as 0, so PanelImage needs None (-1) stored from
    // the start.
    for (int i = 0; i < 4; ++i)
        m_chrome.StatusImage(i)->setProperty(ImageProperty, status_image::None);
}

void StatusBarController::ShowStatusHint(const QObject* control, const QString& text)
{
    // Stopping the timer for a different control lets its hint pass the isActive() test below.
    if (m_hintOwner != control)
        m_timer1->stop();
    if (m_timer1->isActive())
        return;
    m_chrome.StatusPanel(HintPanel)->setText(text);
    m_hintOwner = control;
    m_timer1->start();
}

void StatusBarController::Timer1Timer()
{
    m_timer1->stop();
    m_chrome.StatusPanel(HintPanel)->clear();
    m_hintOwner = nullptr;
}

void StatusBarController::Apply(const StatusBarContent& content)
{
    // clearAll leaves at once, so the images of the panels stay as they were.
    if (content.clearAll) {
        ClearTexts();
        return;
    }
    if (content.database)
        m_chrome.StatusPanel(0)->setText(*content.database);
    SetPanel(1, content.object);
    SetPanel(2, content.field);
}

void StatusBarController::ClearTexts()
{
    for (int i = 0; i < 4; ++i)
        m_chrome.StatusPanel(i)->clear();
}

QString StatusBarController::PanelText(int index) const
{
    return m_chrome.StatusPanel(index)->text();
}

int StatusBarController::PanelImage(int index) const
{
    return m_chrome.StatusImage(index)->property(ImageProperty).toInt();
}

void StatusBarController::SetPanel(int index, const StatusPanelContent& content)
{
    m_chrome.StatusPanel(index)->setText(content.text);
    QLabel* image = m_chrome.StatusImage(index);
    image->setProperty(ImageProperty, content.image);
    // With None, no provider or no picture for the number, the icon is null and the label is
    // hidden. The number stored above still tells what was asked for.
    const QIcon icon =
        content.image != status_image::None && m_images ? m_images(content.image) : QIcon();
    if (icon.isNull()) {
        image->clear();
        image->hide();
    } else {
        image->setPixmap(icon.pixmap(16, 16));
        image->show();
    }
}

} // namespace brimvale::shell
