/*
 * Keeps the windows painted during a wait that its caller polls through Step. The first Step
 * starts a clock, a later one builds the modal box once enough time has passed, and each one runs
 * the event loop briefly. A cancel stays in force until an empty text or the destructor ends the
 * wait through Close.
 */
#include "platform/gui/WaitBox.h"

#include "platform/gui/MessageService.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace brimvale::platform
{

WaitBox::WaitBox(QWidget* parent) : m_parent(parent) {}

WaitBox::~WaitBox()
{
    Close();
}

bool WaitBox::Step(const QString& what)
{
    if (what.isEmpty()) {
        Close();
        return true;
    }
    // An invalid timer means that no wait is running; starting one also forgets the previous
    // wait's cancel.
    if (!m_since.isValid()) {
        m_since.start();
        m_cancelled = false;
    }
    // The delay is checked only here: with steps at 0, 200 and 400 ms, the third one builds the
    // box.
    if (!m_box && m_since.elapsed() >= ShowAfterMilliseconds) {
        m_box = new QDialog(m_parent);
        m_box->setObjectName(QStringLiteral("WaitBox"));
        m_box->setWindowTitle(ApplicationTitle());
        m_box->setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(m_box);
        m_text = new QLabel(m_box);
        m_text->setObjectName(QStringLiteral("WaitText"));
        m_text->setWordWrap(true);
        m_text->setMinimumWidth(420);
        layout->addWidget(m_text);
        auto* bar = new QProgressBar(m_box);
        bar->setRange(0, 0); // no end in sight
        bar->setTextVisible(false);
        layout->addWidget(bar);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, m_box);
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::rejected, m_box,
                         [this] { m_cancelled = true; });
        // (Escape and the window's close button cancel too; the box stays until the wait ends)
        QObject::connect(m_box, &QDialog::rejected, m_box, [this] {
            m_cancelled = true;
            // Rejecting a QDialog hides it, so it has to be shown again.
            if (m_box)
                m_box->show();
        });
        m_text->setText(what);
        m_box->adjustSize();
        m_box->show();
    }
    if (m_box) {
        if (m_text->text() != what) {
            m_text->setText(what);
            m_box->adjustSize();
        }
        // The box is modal: the user's input reaches it alone.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } else {
        // Without a box nothing blocks the other windows, so user input stays queued and cannot
        // start a command during the wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    return !m_cancelled;
}

void WaitBox::Close()
{
    m_since.invalidate();
    if (m_box) {
        m_box->hide();
        // Deleting the dialog also deletes its child label, and both QPointers become null, so the
        // next wait builds a new box.
        delete m_box.data();
    }
}

} // namespace brimvale::platform
