#pragma once

#include "appearance/WebColors.h"

#include <QDialog>
#include <QFrame>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QTabBar;
class QTimer;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::appearance
{

// One swatch of the picker: a 10 x 10 rectangle in the palette's colour.
class TNewShape : public QFrame
{
    Q_OBJECT

public:
    explicit TNewShape(QWidget* parent);
    void SetColor(int color);
    int Color() const { return m_color; }
    bool Hot() const { return m_hot; }

signals:
    void Moved(TNewShape* shape);
    void Released(TNewShape* shape);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_color = 0;
    bool m_hot = false;
};

// The picker's window: three palettes of swatches, the colour text, a preview patch, the name
// of a named colour and, while the pointer is outside, the screen colour under it.
class TWebColorForm : public QDialog
{
    Q_OBJECT

public:
    TWebColorForm(platform::SettingsStore* settings, QWidget* parent = nullptr);
    ~TWebColorForm() override;

    int FColor = 0;
    int FLeft = 0;
    int FTop = 0;
    int FOffsetY = 0;

    QTabBar* cxTabControl1() const { return m_tabs; }
    QFrame* Shape1() const { return m_shape; }
    QLineEdit* Edit1() const { return m_edit; }
    QWidget* Panel1() const { return m_panel; }
    QLabel* Label1() const { return m_label; }
    QTimer* Timer1() const { return m_timer; }
    const std::vector<TNewShape*>& ColorList() const { return m_swatches; }
    // The screen area the window keeps inside (tests give their own).
    void SetScreenArea(const QRect& area, int taskbarHeight);

    void FormShow();
    void cxTabControl1Change();
    void ApplyPalette();
    void ArrangeControls(int rows);
    int ReadPalette() const;
    void SwatchMouseMove(TNewShape* shape);
    void SwatchMouseUp(TNewShape* shape);
    void Edit1PropertiesChange();
    void Edit1Enter();
    void Timer1Timer();
    void PickScreenColor();

protected:
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowColor(int color);
    void StorePalette();

    platform::SettingsStore* m_settings;
    QTabBar* m_tabs;
    QFrame* m_shape;
    QLineEdit* m_edit;
    QWidget* m_panel;
    QLabel* m_label;
    QTimer* m_timer;
    std::vector<TNewShape*> m_swatches;
    ColorArray m_colors{};
    QRect m_screen;
    int m_taskbarHeight = 0;
    bool m_screenGiven = false;
    bool m_captured = false;
    bool m_stored = false;
};

// The component through which callers open the picker.
class TWebColordlg : public QObject
{
    Q_OBJECT

public:
    explicit TWebColordlg(QObject* parent = nullptr) : QObject(parent) {}

    int ScreenLeft = 0;
    int ScreenTop = 0;
    int OffsetY = 0;
    // Where the chosen palette is kept ("Palette" of section "Common").
    platform::SettingsStore* RegPath = nullptr;

    // Opens the window modally; the colour text on OK, otherwise the starting text. Throws
    // platform::PlatformError when the starting text is no colour.
    QString Execute(const QString& start = QString());
    // Shows the window and returns its result; by default exec() (tests answer it in place).
    std::function<int(TWebColorForm&)> Run;
};

} // namespace brimvale::appearance
