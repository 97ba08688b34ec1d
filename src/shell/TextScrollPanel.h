#pragma once

#include <QTextBrowser>

// Read-only HTML text view with word wrap that scrolls by keys acting on release: Up and Down
// move one step (2 pixels unless set), Page Up and Page Down one page (the panel's height).
// Only the vertical scroll bar shows; a mouse press takes the keyboard focus.
class ThvTextScrollPanel : public QTextBrowser
{
    Q_OBJECT

public:
    static constexpr int DefaultStep = 2;
    static constexpr int ScrollBarWidth = 18;

    explicit ThvTextScrollPanel(QWidget* parent = nullptr);

    // -1 (the default) means DefaultStep.
    int VertScrollStep() const { return m_vertStep; }
    void setVertScrollStep(int value) { m_vertStep = value; }
    int HorzScrollStep() const { return m_horzStep; }
    void setHorzScrollStep(int value) { m_horzStep = value; }
    int lineStep() const { return m_vertStep < 0 ? DefaultStep : m_vertStep; }

    // Current text position (pixels from the top) and the vertical scroll range.
    int textPosition() const;
    int scrollRange() const;
    void setTextPosition(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_vertStep = -1;
    int m_horzStep = -1;
};
