/*
 * A frameless colour picker offering three palettes of swatches, a text field and the colour of
 * any pixel on the screen. Changing the tab fills the swatches, sizes the form for the palette's
 * rows and places it on the screen. Hovering over a swatch, or moving the pointer outside the
 * form, writes a colour text into the field, and that text is what TWebColordlg::Execute returns
 * on acceptance. A timer tracks the pointer and grabs the mouse while it is outside, and each way
 * of closing must give that grab back. The chosen tab is stored for the next time.
 */
#include "appearance/WebColorForm.h"

#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"
#include "platform/gui/Colors.h"
#include "platform/gui/MessageService.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace brimvale::appearance
{

namespace
{

constexpr int Columns = 18;

// The picker's own pointer: cross hairs around an open square.
QCursor PickerCursor()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawLine(7, 0, 7, 5);
    painter.drawLine(7, 10, 7, 15);
    painter.drawLine(0, 7, 5, 7);
    painter.drawLine(10, 7, 15, 7);
    // The square covers pixels 5 to 9 each way, so the hot spot at 7, 7 is its open centre and the
    // picked pixel stays visible.
    painter.drawRect(5, 5, 4, 4);
    return QCursor(pixmap, 7, 7);
}

} // namespace

TNewShape::TNewShape(QWidget* parent) : QFrame(parent)
{
    setFixedSize(10, 10);
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // not choose a colour.
    setMouseTracking(true);
    setCursor(PickerCursor());
}

void TNewShape::SetColor(int color)
{
    m_color = color;
    update();
}

void TNewShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::NumberToColor(m_color));
    painter.setPen(m_hot ? QColor(Qt::white) : platform::NumberToColor(m_color));
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so it is reduced by
    // one to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TNewShape::enterEvent(QEnterEvent*)
{
    m_hot = true;
    repaint();
    // Takes the keyboard away from the text field, so that keys go to the panel and from there up
    // to the form.
    if (parentWidget())
        parentWidget()->setFocus();
}

void TNewShape::leaveEvent(QEvent*)
{
    m_hot = false;
    repaint();
}

void TNewShape::mouseMoveEvent(QMouseEvent*)
{
    emit Moved(this);
}

void TNewShape::mouseReleaseEvent(QMouseEvent*)
{
    emit Released(this);
}

TWebColorForm::TWebColorForm(platform::SettingsStore* settings, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_settings(settings), m_tabs(new QTabBar(this)), m_shape(new QFrame(this)),
      m_edit(new QLineEdit(this)), m_panel(new QWidget(this)), m_label(new QLabel(this)),
      m_timer(new QTimer(this))
{
    setObjectName("WebColorForm");
    m_tabs->setObjectName("cxTabControl1");
    m_shape->setObjectName("Shape1");
    m_edit->setObjectName("Edit1");
    m_panel->setObjectName("Panel1");
    m_label->setObjectName("Label1");
    m_timer->setObjectName("Timer1");
    m_shape->setFixedSize(50, 21);
    // The sample shows its colour through the Window palette entry set in ShowColor, which is
    // painted only with this on.
    m_shape->setAutoFillBackground(true);
    m_shape->setFrameShape(QFrame::Box);
    m_panel->setAutoFillBackground(true);
    QPalette black = m_panel->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_panel->setPalette(black);
    m_panel->setFocusPolicy(Qt::StrongFocus);
    m_panel->setCursor(PickerCursor());
    QFont small = m_label->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    m_label->setFont(small);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    // The order matters: a tab's index is cast to PaletteType and is also the number kept in the
    // settings.
    for (const char* caption : {"Browser", "Named", "Grayscale"})
        m_tabs->addTab(QString::fromLatin1(caption));

    for (int i = 0; i < SwatchCount; ++i) {
        auto* swatch = new TNewShape(m_panel);
        // Swatches are 10 pixels wide at a step of 11, which leaves black one-pixel lines between
        // them. Swatch 20 is in column 2 of row 1, at 23, 12.
        swatch->move(1 + 11 * (i % Columns), 1 + 11 * (i / Columns));
        connect(swatch, &TNewShape::Moved, this, [this](TNewShape* s) { SwatchMouseMove(s); });
        connect(swatch, &TNewShape::Released, this, [this](TNewShape* s) { SwatchMouseUp(s); });
        m_swatches.push_back(swatch);
    }
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { cxTabControl1Change(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { Edit1PropertiesChange(); });
    // QLineEdit has no signal for gaining focus, so the form watches its events.
    m_edit->installEventFilter(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] { Timer1Timer(); });
    m_timer->start();
}

TWebColorForm::~TWebColorForm()
{
    // Covers a form destroyed without passing through done, which would leave the mouse grabbed.
    if (m_captured)
        releaseMouse();
}

// Must be called before the form is shown to affect its first placement. From then on the area is
// no longer looked up from the screens.
void TWebColorForm::SetScreenArea(const QRect& area, int taskbarHeight)
{
    m_screen = area;
    m_taskbarHeight = taskbarHeight;
    m_screenGiven = true;
}

void TWebColorForm::setVisible(bool visible)
{
    // Size and place the window before it is mapped.
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void TWebColorForm::FormShow()
{
    m_label->clear();
    const int palette = ReadPalette();
    // A stored number outside the three tabs falls back to the first.
    const int tab = palette >= 0 && palette < 3 ? palette : 0;
    // The tab bar always has a current tab once it has tabs, so the stored one may already be
    // current: the palette is then set up here.
    if (m_tabs->currentIndex() == tab)
        cxTabControl1Change();
    else
        m_tabs->setCurrentIndex(tab);
    ShowColor(FColor);
    // Blocks the field's change signal, since the sample has just been set from the same colour.
    const QSignalBlocker blocker(m_edit);
    m_edit->setText(WebColorToText(FColor));
}

int TWebColorForm::ReadPalette() const
{
    return m_settings
               ? m_settings->ReadInteger(QStringLiteral("Common"), QStringLiteral("Palette"), 0)
               : 0;
}

void TWebColorForm::ShowColor(int color)
{
    QPalette palette = m_shape->palette();
    palette.setColor(QPalette::Window, platform::NumberToColor(color));
    m_shape->setPalette(palette);
}

void TWebColorForm::cxTabControl1Change()
{
    // The bound turns the index -1 of a tab bar without a current tab into 0.
    const auto palette = static_cast<PaletteType>(qBound(0, m_tabs->currentIndex(), 2));
    CreateColor(palette, m_colors);
    ApplyPalette();
    // Has to come before the placement below, which uses the form's new width and height.
    ArrangeControls(PaletteRows(palette));
    if (!m_screenGiven) {
        const QScreen* screen = QGuiApplication::screenAt(QPoint(FLeft, FTop));
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            m_screen = screen->geometry();
            m_taskbarHeight = screen->geometry().height() - screen->availableGeometry().height();
        }
    }
    int left = FLeft;
    // On a screen 1920 wide, a form 207 wide asked to open at 1800 would reach 2007, so it moves
    // left to 1713.
    if (left + width() > m_screen.width())
        left = m_screen.width() - width();
    int top = FTop;
    // When there is no room below, the form goes above the starting point, with FOffsetY as the
    // extra distance.
    if (top + height() > m_screen.height() - m_taskbarHeight)
        top = FTop - (height() + FOffsetY);
    move(left, top);
}

void TWebColorForm::ApplyPalette()
{
    // Swatch i takes entry i of m_colors, so CreateColor must have filled that first.
    for (size_t i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->SetColor(m_colors[i]);
}

void TWebColorForm::ArrangeControls(int rows)
{
    const int labelHeight = m_label->sizeHint().height();
    // As wide as the swatches, or as the three tabs where the font makes them wider.
    const int width = std::max(207, m_tabs->sizeHint().width());
    const int tabsHeight = std::max(39 - 8, m_tabs->sizeHint().height());
    setFixedSize(width, rows * 11 + m_shape->height() + labelHeight + 8 + tabsHeight);
    // The width comes from 18 steps of 11 plus one closing line. Swatches beyond the palette's
    // rows lie below the panel's edge and are cut off.
    m_panel->setFixedSize(199, rows * 11 + 1);
    m_shape->move(4, 4);
    m_edit->setGeometry(m_shape->x() + m_shape->width() + 4, 4,
                        width - (m_shape->x() + m_shape->width() + 8), m_shape->height());
    m_panel->move((width - m_panel->width()) / 2, m_shape->y() + m_shape->height() + 4);
    m_label->setGeometry(4, m_panel->y() + m_panel->height() + 4, width - 8, labelHeight);
    m_tabs->setGeometry(0, m_label->y() + labelHeight, width,
                        height() - m_label->y() - labelHeight);
}

void TWebColorForm::SwatchMouseMove(TNewShape* shape)
{
    // Move events arrive in quick succession; the text and label are rewritten only when the
    // colour changes.
    if (shape->Color() == FColor)
        return;
    FColor = shape->Color();
    m_edit->setText(WebColorToText(FColor));
    ShowColor(FColor);
    m_label->setText(NamedColorName(FColor));
}

void TWebColorForm::SwatchMouseUp(TNewShape* shape)
{
    FColor = shape->Color();
    accept();
}

void TWebColorForm::Edit1PropertiesChange()
{
    // Typing changes the sample but not FColor; Execute reads the field itself.
    try {
        ShowColor(WebTextToColor(m_edit->text()));
    } catch (const platform::PlatformError&) {
        ShowMessageDialog('"' + m_edit->text() + QStringLiteral("\" is not a valid color."),
                          MsgDlgType::Error, mbOK);
    }
}

void TWebColorForm::Edit1Enter()
{
    // Once the user enters the field, the timer must not overwrite the typed text with screen
    // colours.
    m_timer->stop();
}

bool TWebColorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusIn)
        Edit1Enter();
    return QDialog::eventFilter(watched, event);
}

void TWebColorForm::PickScreenColor()
{
    const QPoint at = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        return;
    // grabWindow counts from the screen's own corner: on a screen that starts at 1920, 0 the
    // global point 2000, 50 becomes 80, 50.
    const QPoint local = at - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (pixel.isNull())
        return;
    const QColor color = pixel.pixelColor(0, 0);
    // Packs red into the low byte: 255, 128, 0 gives 33023. Setting the text also updates the
    // sample through the field's change signal.
    m_edit->setText(WebColorToText(color.red() | (color.green() << 8) | (color.blue() << 16)));
}

void TWebColorForm::Timer1Timer()
{
    // The timer runs from construction on, before there is a window to pick from.
    if (!isVisible())
        return;
    if (frameGeometry().contains(QCursor::pos())) {
        // Inside the form the grab has to go, or the swatches and tabs would not get their own
        // mouse events.
        if (m_captured) {
            releaseMouse();
            m_captured = false;
        }
        return;
    }
    PickScreenColor();
    if (!m_captured) {
        // With the grab, a click anywhere outside reaches mouseReleaseEvent here instead of the
        // window under the pointer.
        grabMouse(PickerCursor());
        m_captured = true;
    }
}

void TWebColorForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_captured) {
        // Reads the pixel once more, because the pointer may have moved since the last tick.
        PickScreenColor();
        releaseMouse();
        m_captured = false;
        accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void TWebColorForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TWebColorForm::StorePalette()
{
    // Closing the window reaches this twice, from closeEvent and then from done by way of
    // QDialog's reject; only the first call writes.
    if (m_stored)
        return;
    m_stored = true;
    if (m_settings)
        m_settings->WriteInteger(QStringLiteral("Common"), QStringLiteral("Palette"),
                                 m_tabs->currentIndex());
}

void TWebColorForm::closeEvent(QCloseEvent* event)
{
    StorePalette();
    QDialog::closeEvent(event);
}

// Both accept and reject end here, so the timer and the grab are stopped in one place.
void TWebColorForm::done(int result)
{
    m_timer->stop();
    if (m_captured) {
        releaseMouse();
        m_captured = false;
    }
    StorePalette();
    QDialog::done(result);
}

QString TWebColordlg::Execute(const QString& start)
{
    TWebColorForm form(RegPath, qobject_cast<QWidget*>(parent()));
    form.FLeft = ScreenLeft;
    form.FTop = ScreenTop;
    form.FOffsetY = OffsetY;
    // With an empty start text the form keeps its initial colour.
    if (!start.isEmpty())
        form.FColor = WebTextToColor(start);
    // Run, when set, drives the form in place of the modal loop and supplies the dialog result.
    const int result = Run ? Run(form) : form.exec();
    // Cancelling gives back the start text unchanged.
    return result == QDialog::Accepted ? form.Edit1()->text() : start;
}

} // namespace brimvale::appearance
