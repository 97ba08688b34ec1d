/*
 * Shows read-only text whose position is simply the value of the vertical scroll bar, so moving
 * the text and moving the bar are one operation. The scroll keys are swallowed on press and
 * carried out on release, where each move goes through setTextPosition and is held inside the
 * scroll range.
 */
#include "shell/TextScrollPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

ThvTextScrollPanel::ThvTextScrollPanel(QWidget* parent) : QTextBrowser(parent)
{
    // A clicked link still emits anchorClicked, but the browser does not navigate away from the
    // text shown.
    setOpenLinks(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::ClickFocus);
}

int ThvTextScrollPanel::textPosition() const
{
    return verticalScrollBar()->value();
}

int ThvTextScrollPanel::scrollRange() const
{
    return verticalScrollBar()->maximum();
}

void ThvTextScrollPanel::setTextPosition(int value)
{
    // Callers may pass a target outside the range: Up at position 1 with a step of 2 asks for -1
    // and lands on 0.
    verticalScrollBar()->setValue(std::clamp(value, 0, scrollRange()));
}

static bool isScrollKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown;
}

void ThvTextScrollPanel::keyPressEvent(QKeyEvent* event)
{
    // The scroll keys act on release only.
    if (isScrollKey(event->key())) {
        // The base class would scroll on press as well, so one keystroke would move the text
        // twice.
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void ThvTextScrollPanel::keyReleaseEvent(QKeyEvent* event)
{
    QTextBrowser::keyReleaseEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
        setTextPosition(textPosition() - lineStep());
        break;
    case Qt::Key_Down:
        setTextPosition(textPosition() + lineStep());
        break;
    case Qt::Key_PageUp:
        setTextPosition(textPosition() - height());
        break;
    case Qt::Key_PageDown:
        setTextPosition(textPosition() + height());
        break;
    default:
        // Other keys keep whatever accepted state the base handler gave them.
        return;
    }
    event->accept();
}

void ThvTextScrollPanel::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QTextBrowser::mousePressEvent(event);
}
