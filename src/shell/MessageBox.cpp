/*
 * Shows a configurable modal message box and works out its geometry. Execute merges its arguments
 * with the component's properties into a MessageRequest and passes it to the message service,
 * naming this object as presenter; present then builds the dialog, runs it and returns the result.
 * buildDialog first creates the widgets whose size matters, measures them, lets
 * computeMessageBoxLayout turn the sizes into rectangles, and only then places everything. The
 * layout, placement, colour and lookup functions create no widgets, so they can be checked on
 * their own. The request is shared by reference: the check box writes its state there, and Execute
 * copies it back to the component.
 */
#include "shell/MessageBox.h"

#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "shell/TextScrollPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSoundEffect>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kBorder = 10;      // inner panel inset and label padding
constexpr int kStripHeight = 40; // bottom strip that holds the buttons
constexpr int kButtonPitch = 80; // distance between the left edges of two buttons
// Narrower than the pitch by 5 pixels, which is the gap between neighbouring buttons.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 10;   // buttons below the top of the strip
// The buttons end at 10 + 25 = 35, so the check box starts 5 pixels below them.
constexpr int kCheckBoxTop = 40; // check box below the top of the strip
constexpr QSize kHtmlPanelSize(450, 150);
constexpr int kCaptionPadding = 4; // caption text inside the filled bar

// The returned pixmap counts only when hasIcon comes back true. Custom has no icon and leaves the
// switch to the false branch, where the return value is just a filler.
QStyle::StandardPixmap iconOf(MsgDlgType type, bool& hasIcon)
{
    hasIcon = true;
    switch (type) {
    case MsgDlgType::Warning:
        return QStyle::SP_MessageBoxWarning;
    case MsgDlgType::Error:
        return QStyle::SP_MessageBoxCritical;
    case MsgDlgType::Information:
        return QStyle::SP_MessageBoxInformation;
    case MsgDlgType::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    case MsgDlgType::Custom:
        break;
    }
    hasIcon = false;
    return QStyle::SP_MessageBoxInformation;
}

// The inner panel: the dialog's colour, and the background picture tiled over it.
class BackPanel : public QWidget
{
public:
    BackPanel(const QPixmap& picture, QWidget* parent) : QWidget(parent), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // With nothing painted, the dialog's own background shows through the panel.
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        painter.drawTiledPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
};

// The filled caption bar: bands of colour from left to right, the caption on top.
class CaptionBar : public QWidget
{
public:
    CaptionBar(const QString& caption, const QFont& font, Qt::Alignment alignment,
               QList<QColor> colors, QWidget* parent)
        : QWidget(parent), m_caption(caption), m_alignment(alignment), m_colors(std::move(colors))
    {
        setFont(font);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int n = int(m_colors.size());
        for (int i = 0; i < n; ++i) {
            // Each band ends exactly where the next begins, so integer division leaves no gaps. At
            // width 100 with 32 bands, band 0 covers 0 to 3, band 1 covers 3 to 6 and band 31
            // covers 96 to 100.
            const int left = width() * i / n;
            const int right = width() * (i + 1) / n;
            painter.fillRect(QRect(left, 0, right - left, height()), m_colors.at(i));
        }
        // HighlightedText is the palette's partner to Highlight, the colour the bands start from
        // in buildDialog.
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(rect().adjusted(kCaptionPadding, 0, -kCaptionPadding, 0),
                         int(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter |
                             Qt::TextSingleLine,
                         m_caption);
    }

private:
    QString m_caption;
    Qt::Alignment m_alignment;
    QList<QColor> m_colors;
};

// The box's window: the close box (and Escape) ends it with Cancel; its sound starts when it
// is shown.
class MessageBoxWindow : public QDialog
{
public:
    using QDialog::QDialog;
    // QDialog's own reject would end with QDialog::Rejected, which is not one of the mr results
    // callers compare with.
    void reject() override { done(mrCancel); }
    void setSound(QSoundEffect* sound) { m_sound = sound; }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        if (m_sound)
            m_sound->play();
    }

private:
    // Not owned here: buildDialog makes the sound a child of this window.
    QSoundEffect* m_sound = nullptr;
};

// The names depend on the button's kind, not on its caption, so they stay the same when
// ButtonTitles replaces the captions.
QString objectNameOf(MsgDlgButton button)
{
    switch (button) {
    case MsgDlgButton::Yes:
        return QStringLiteral("btnYes");
    case MsgDlgButton::No:
        return QStringLiteral("btnNo");
    case MsgDlgButton::OK:
        return QStringLiteral("btnOK");
    case MsgDlgButton::Cancel:
        return QStringLiteral("btnCancel");
    case MsgDlgButton::Abort:
        return QStringLiteral("btnAbort");
    case MsgDlgButton::Retry:
        return QStringLiteral("btnRetry");
    case MsgDlgButton::Ignore:
        return QStringLiteral("btnIgnore");
    case MsgDlgButton::All:
        return QStringLiteral("btnAll");
    case MsgDlgButton::Help:
        return QStringLiteral("btnHelp");
    }
    return {};
}

} // namespace

// Works outward from the content to the window, then inward from the window to the panel's parts.
// Example: a plain 200x40 label with one button and no caption bar gives content 210x50, plus the
// strip 210x90, and a window of 230x110. The panel is then 210x90 at (10, 10), the strip starts at
// y 50, and the button lands at x (210 - 80) / 2 = 65, y 60.
MessageBoxLayout computeMessageBoxLayout(const MessageBoxLayoutInput& input)
{
    MessageBoxLayout layout;
    const std::vector<MsgDlgButton> created = createdButtons(input.buttons);
    const int n = int(created.size());

    // The HTML view has a fixed size and scrolls, so labelSize is ignored here.
    if (input.html) {
        layout.contentWidth = kHtmlPanelSize.width() + 6;
        layout.contentHeight = input.captionHeight + kHtmlPanelSize.height() + 9;
    } else {
        layout.contentWidth = input.labelSize.width() + kBorder;
        layout.contentHeight = input.captionHeight + input.labelSize.height() + kBorder;
        layout.labelHint = input.hints.value(0);
    }
    // The check box sits in the strip, so a box without buttons still gets one.
    layout.hasStrip = n > 0 || input.showAgainBox;
    int stripHeight = 0;
    if (layout.hasStrip) {
        layout.contentHeight += kStripHeight;
        stripHeight = kStripHeight;
    }
    // A check box 20 pixels high makes the strip 60 high but the content only 57 higher, so the
    // message area gives up 3 pixels of its padding.
    if (input.showAgainBox) {
        layout.contentWidth = std::max(layout.contentWidth, input.checkBoxSize.width() + 3);
        layout.contentHeight += input.checkBoxSize.height() - 3;
        stripHeight = kCheckBoxTop + input.checkBoxSize.height();
    }
    // Keeps the button row inside the content: three buttons need at least 80 * 3 + 10 = 250
    // pixels, even for a short text.
    layout.contentWidth = std::max(layout.contentWidth, kButtonPitch * n + kBorder);

    layout.windowSize =
        QSize(layout.contentWidth + 2 * kBorder, layout.contentHeight + 2 * kBorder);
    // Zero means automatic size. Any other value replaces the computed width or height instead of
    // setting a minimum: a boxWidth of 300 gives a window 304 wide and a panel 284 wide.
    if (input.boxWidth != 0)
        layout.windowSize.setWidth(input.boxWidth + 4);
    if (input.boxHeight != 0)
        layout.windowSize.setHeight(input.boxHeight + 20);

    // Derived from the final window size, so everything below follows a fixed box size. The clamp
    // to zero covers fixed sizes smaller than the two borders.
    layout.panel = QRect(kBorder, kBorder, std::max(0, layout.windowSize.width() - 2 * kBorder),
                         std::max(0, layout.windowSize.height() - 2 * kBorder));
    const int panelWidth = layout.panel.width();
    const int panelHeight = layout.panel.height();
    // The strip is anchored to the bottom of the panel; when the panel is lower than the strip, it
    // starts at the top.
    if (layout.hasStrip)
        layout.strip = QRect(0, std::max(0, panelHeight - stripHeight), panelWidth, stripHeight);
    const int messageBottom = layout.hasStrip ? layout.strip.top() : panelHeight;
    // Limited to the message's bottom edge so that a tall caption bar in a low box gives a height
    // of zero, not a negative one.
    const int messageTop = std::min(input.captionHeight, messageBottom);
    if (input.captionHeight > 0)
        layout.caption = QRect(0, 0, panelWidth, input.captionHeight);
    layout.message = input.html ? QRect(QPoint(0, input.captionHeight), kHtmlPanelSize)
                                : QRect(0, messageTop, panelWidth, messageBottom - messageTop);
    if (input.showAgainBox)
        layout.checkBox = QRect(QPoint(0, layout.strip.top() + kCheckBoxTop), input.checkBoxSize);

    // The row is centred on the panel as it ends up (a fixed BoxWidth included).
    const int firstLeft = (panelWidth - kButtonPitch * n) / 2;
    // In plain mode hint 0 belongs to the message label, so the first button takes hint 1. In HTML
    // mode the label has no hint and the first button takes hint 0.
    const int hintOffset = input.html ? 0 : 1;
    for (int i = 0; i < n; ++i) {
        MessageBoxButtonLayout button;
        button.button = created[size_t(i)];
        // Titles are matched by position in the created order, not by button kind. A list that is
        // too short leaves the remaining buttons with their standard captions.
        button.caption = i < input.buttonTitles.size() ? input.buttonTitles.at(i)
                                                       : standardButtonCaption(button.button);
        button.result = buttonResult(button.button);
        // value() returns an empty string past the end of the list, so missing hints need no
        // check.
        button.hint = input.hints.value(i + hintOffset);
        button.geometry = QRect(firstLeft + kButtonPitch * i, layout.strip.top() + kButtonTop,
                                kButtonWidth, kButtonHeight);
        layout.buttons.push_back(button);
    }
    // The default is a position in the created row. An index outside it leaves focusIndex at -1,
    // and buildDialog then singles out no button.
    if (input.defaultButton >= 0 && input.defaultButton < n)
        layout.focusIndex = input.defaultButton;
    return layout;
}

// Example: a 400x200 box in a 1920x1080 area at (0, 0) goes to (760, 440) for Center and (1520,
// 880) for BottomRight. The area's own origin is added in, so areas on a second screen work too.
// The offset counts only for Custom.
QPoint placeMessageBox(const QRect& area, const QSize& size, MessageBoxPosition position,
                       const QPoint& offset)
{
    const int left = area.left();
    const int centreX = area.left() + (area.width() - size.width()) / 2;
    // Computed from left and width because QRect::right() is one less than left plus width.
    const int right = area.left() + area.width() - size.width();
    const int top = area.top();
    const int centreY = area.top() + (area.height() - size.height()) / 2;
    const int bottom = area.top() + area.height() - size.height();
    switch (position) {
    case MessageBoxPosition::TopLeft:
        return {left, top};
    case MessageBoxPosition::TopCenter:
        return {centreX, top};
    case MessageBoxPosition::TopRight:
        return {right, top};
    case MessageBoxPosition::CenterLeft:
        return {left, centreY};
    case MessageBoxPosition::Center:
        return {centreX, centreY};
    case MessageBoxPosition::CenterRight:
        return {right, centreY};
    case MessageBoxPosition::BottomLeft:
        return {left, bottom};
    case MessageBoxPosition::BottomCenter:
        return {centreX, bottom};
    case MessageBoxPosition::BottomRight:
        return {right, bottom};
    case MessageBoxPosition::Custom:
        break;
    }
    return area.topLeft() + offset;
}

QPixmap messageBoxPicture(const MessageImageLists& lists, int listIndex, int imageIndex)
{
    // The component's default indexes are 0 and its lists start empty, so this check is also what
    // gives an unconfigured box no picture.
    if (listIndex < 0 || listIndex >= lists.size())
        return {};
    const QList<QPixmap>& list = lists.at(listIndex);
    if (imageIndex < 0 || imageIndex >= list.size())
        return {};
    return list.at(imageIndex);
}

std::optional<QUrl> messageBoxSound(bool playWave, const QList<QUrl>& waves, int waveIndex)
{
    // An entry with an empty URL counts as no sound as well, and buildDialog then creates no sound
    // object.
    if (!playWave || waveIndex < 0 || waveIndex >= waves.size() || waves.at(waveIndex).isEmpty())
        return std::nullopt;
    return waves.at(waveIndex);
}

// The first band is exactly `from` and the last exactly `to`: red going from 0 to 100 in three
// bands gives 0, 50 and 100. Only red, green and blue are mixed, so the bands are opaque.
QList<QColor> captionFillColors(const QColor& from, const QColor& to, int colors)
{
    const int n = std::max(1, colors);
    QList<QColor> bands;
    bands.reserve(n);
    for (int i = 0; i < n; ++i) {
        // A single band would divide zero by zero, so it is given t = 0 and keeps the `from`
        // colour.
        const double t = n == 1 ? 0.0 : double(i) / double(n - 1);
        const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        bands.append(QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                            mix(from.blue(), to.blue())));
    }
    return bands;
}

// The fonts are read from the application once, here. A later change of the application's fonts
// does not reach an existing component.
ThvMessageBoxDlg::ThvMessageBoxDlg(QObject* parent) : QObject(parent)
{
    const QFont standard = QApplication::font("QMessageBoxLabel");
    m_captionFont = standard;
    m_messageFont = standard;
    m_buttonFont = QApplication::font("QPushButton");
}

ThvMessageBoxDlg::~ThvMessageBoxDlg() = default;

// The defaults of the component fill in whatever the caller left out. The call's position goes
// through m_explicitPos because the request is not given it; buildDialog reads it from there.
int ThvMessageBoxDlg::Execute(const QString& caption, const QString& message, int defaultButton,
                              int top, int left, int helpContext, std::optional<MsgDlgType> type,
                              MsgDlgButtons buttons, const QStringList& formatArgs)
{
    MessageRequest request;
    request.origin = MessageOrigin::MessageBox;
    request.caption = !caption.isEmpty()          ? caption
                      : !m_captionTitle.isEmpty() ? m_captionTitle
                                                  : ApplicationTitle();
    // Without arguments the text is shown exactly as passed ("%" included); HTML is never
    // formatted.
    request.text =
        formatArgs.isEmpty() || m_htmlViewer ? message : formatMessageText(message, formatArgs);
    request.type = type.value_or(m_dlgType);
    request.buttons = buttons ? buttons : m_buttons;
    request.defaultButton = defaultButton;
    request.buttonTitles = m_buttonTitles;
    request.html = m_htmlViewer;
    request.showAgainBox = m_showAgainBox;
    request.showAgain = m_showAgain;
    request.helpContext = helpContext;
    request.onHelp = OnHelpClick;
    request.presenter = this;

    // Both coordinates must be zero or more. If either is negative the pair is dropped and the box
    // is placed by Position and RelatePos.
    if (top >= 0 && left >= 0)
        m_explicitPos = QPoint(left, top);
    else
        m_explicitPos.reset();

    // The show-again outcome reaches the component also when the call throws.
    struct Finish {
        ThvMessageBoxDlg* box;
        MessageRequest& request;
        // finish is declared after request and so is destroyed before it, which keeps the
        // reference valid here. On a normal return this runs after execute has delivered its
        // result.
        ~Finish()
        {
            box->m_showAgain = request.showAgain;
            box->m_explicitPos.reset();
        }
    } finish{this, request};
    return messages().execute(request);
}

int ThvMessageBoxDlg::MessageDlg(const QString& message, MsgDlgType type, int helpContext,
                                 MsgDlgButtons buttons)
{
    // The empty caption selects CaptionTitle or the application title, and the two -1 values leave
    // the placement to the component's properties.
    return Execute(QString(), message, 0, -1, -1, helpContext, type, buttons);
}

int ThvMessageBoxDlg::MessageDlg(const QString& message, MsgDlgType type, MsgDlgButtons buttons,
                                 int helpContext)
{
    // Only swaps the last two arguments for callers that pass the buttons first.
    return MessageDlg(message, type, helpContext, buttons);
}

int ThvMessageBoxDlg::ShowMessage(const QString& message)
{
    // Passing a button set explicitly keeps the Buttons property from being used.
    return Execute(QString(), message, 0, -1, -1, 0, m_dlgType, mbOK);
}

// The request must outlive the returned dialog, because the check box handler holds a reference to
// it. The caller owns the dialog, and the dialog owns its widgets.
std::unique_ptr<QDialog> ThvMessageBoxDlg::buildDialog(MessageRequest& request, QWidget* parent)
{
    auto dialog = std::make_unique<MessageBoxWindow>(parent);
    dialog->setObjectName(QStringLiteral("ThvMessageBoxDlg"));
    // CustomizeWindowHint switches off the default title bar controls, so only the title and the
    // close button listed here are requested.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setWindowTitle(!request.caption.isEmpty()  ? request.caption
                           : !m_captionTitle.isEmpty() ? m_captionTitle
                                                       : ApplicationTitle());
    if (m_color.isValid()) {
        QPalette palette = dialog->palette();
        palette.setColor(QPalette::Window, m_color);
        dialog->setPalette(palette);
        dialog->setAutoFillBackground(true);
    }

    auto* panel =
        new BackPanel(messageBoxPicture(m_imageList, m_listIndex, m_imageIndex), dialog.get());
    panel->setObjectName(QStringLiteral("MessagePanel"));

    MessageBoxLayoutInput input;
    input.buttons = request.buttons;
    input.buttonTitles = request.buttonTitles;
    input.hints = m_hints;
    input.html = request.html;
    input.showAgainBox = request.showAgainBox;
    input.boxWidth = m_boxWidth;
    input.boxHeight = m_boxHeight;
    input.defaultButton = request.defaultButton;
    // Measured from the caption font: a font 16 pixels high gives a bar of 24. Without CaptionFill
    // the height stays 0, the layout returns an empty caption rectangle and no bar is created.
    if (m_captionFill)
        input.captionHeight = QFontMetrics(m_captionFont).height() + 2 * kCaptionPadding;

    QWidget* message = nullptr;
    if (request.html) {
        auto* text = new ThvTextScrollPanel(panel);
        text->setObjectName(QStringLiteral("MessageText"));
        text->setHtml(request.text);
        message = text;
    } else {
        // A plain widget holds the icon and the text, so that their joint size can be measured
        // through its layout.
        auto* label = new QWidget(panel);
        label->setObjectName(QStringLiteral("MessageLabel"));
        const MessageGlyphPosition place = m_messageAlignment.glyph;
        const bool vertical =
            place == MessageGlyphPosition::Top || place == MessageGlyphPosition::Bottom;
        const bool glyphLast =
            place == MessageGlyphPosition::Right || place == MessageGlyphPosition::Bottom;
        auto* row =
            new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, label);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(m_messageSpacing);
        const Qt::Alignment alignment = m_messageAlignment.alignment;
        // The icon and the text as one block, placed in the label by the alignment.
        if (!alignment.testFlag(vertical ? Qt::AlignTop : Qt::AlignLeft))
            row->addStretch();
        QPixmap glyph;
        // A custom glyph replaces the type's icon altogether: when its pixmap is null the box
        // shows no icon.
        if (m_customGlyph) {
            glyph = m_customGlyphPixmap;
        } else {
            bool hasIcon = false;
            const QStyle::StandardPixmap which = iconOf(request.type, hasIcon);
            if (hasIcon) {
                QStyle* style = dialog->style();
                const int size =
                    style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog.get());
                glyph = style->standardIcon(which, nullptr, dialog.get()).pixmap(size, size);
            }
        }
        // Across the row, the block sits at the alignment's other edge.
        const Qt::Alignment across = vertical ? (alignment & Qt::AlignHorizontal_Mask)
                                              : (alignment & Qt::AlignVertical_Mask);
        QLabel* icon = nullptr;
        if (!glyph.isNull()) {
            icon = new QLabel(label);
            icon->setObjectName(QStringLiteral("MessageIcon"));
            icon->setPixmap(glyph);
        }
        auto* text = new QLabel(label);
        text->setObjectName(QStringLiteral("MessageTextLabel"));
        // Without this, QLabel would guess the format and could render a message that contains
        // tags as rich text.
        text->setTextFormat(Qt::PlainText);
        text->setFont(m_messageFont);
        text->setText(QString(request.text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        text->setAlignment(alignment & Qt::AlignHorizontal_Mask);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (icon && !glyphLast)
            row->addWidget(icon, 0, across);
        row->addWidget(text, 0, across);
        if (icon && glyphLast)
            row->addWidget(icon, 0, across);
        // Together with the leading stretch this places the block: left alignment has only the
        // trailing stretch, right only the leading one, and centred has both, which share the free
        // space equally.
        if (!alignment.testFlag(vertical ? Qt::AlignBottom : Qt::AlignRight))
            row->addStretch();
        // Has to follow the font, text and icon setup, since the window size is computed from this
        // measurement.
        input.labelSize = label->sizeHint();
        message = label;
    }

    QCheckBox* check = nullptr;
    if (request.showAgainBox) {
        // Created without a parent because its size is needed for the layout, while the strip that
        // will own it can be built only after the layout is known.
        check = new QCheckBox(QStringLiteral("Don't show again"));
        check->setObjectName(QStringLiteral("ShowAgainCheckBox"));
        check->setFont(m_messageFont);
        // The box asks the opposite question, so its state is the inverse of showAgain. It is set
        // before the handler is connected, so the initial state does not write to the request.
        check->setChecked(!request.showAgain);
        input.checkBoxSize = check->sizeHint();
        QObject::connect(check, &QCheckBox::toggled, check,
                         [&request](bool checked) { request.showAgain = !checked; });
    }

    // Every measured size must be in input by now; from here on, widgets are only placed.
    const MessageBoxLayout layout = computeMessageBoxLayout(input);
    dialog->setFixedSize(layout.windowSize);
    panel->setGeometry(layout.panel);
    message->setGeometry(layout.message);
    if (!layout.caption.isEmpty()) {
        // The bar takes its text from the window title, so it shares the caption fallback above,
        // and its colours from the dialog's palette.
        const QColor start = dialog->palette().color(QPalette::Highlight);
        auto* caption =
            new CaptionBar(dialog->windowTitle(), m_captionFont, m_captionAlignment,
                           captionFillColors(start, start.lighter(170), m_colors), panel);
        caption->setObjectName(QStringLiteral("CaptionBar"));
        caption->setGeometry(layout.caption);
    }
    if (const std::optional<QUrl> wave = messageBoxSound(m_playWave, m_waveList, m_waveIndex)) {
        // The dialog owns the sound, so closing and destroying the box ends it. Nothing is played
        // here; that waits for the show event.
        auto* sound = new QSoundEffect(dialog.get());
        sound->setObjectName(QStringLiteral("MessageSound"));
        sound->setSource(*wave);
        dialog->setSound(sound);
    }
    if (m_showHints && !layout.labelHint.isEmpty())
        message->setToolTip(layout.labelHint);

    QPushButton* focus = nullptr;
    if (layout.hasStrip) {
        auto* strip = new QWidget(panel);
        strip->setObjectName(QStringLiteral("ButtonStrip"));
        strip->setGeometry(layout.strip);
        // The layout gives rectangles in panel coordinates, but these widgets are children of the
        // strip. With the strip at y 50, a button at (65, 60) moves to (65, 10).
        const QPoint origin = layout.strip.topLeft();
        if (check) {
            check->setParent(strip);
            check->setGeometry(layout.checkBox.translated(-origin));
        }
        for (size_t i = 0; i < layout.buttons.size(); ++i) {
            const MessageBoxButtonLayout& placed = layout.buttons[i];
            auto* button = new QPushButton(placed.caption, strip);
            button->setObjectName(objectNameOf(placed.button));
            button->setFont(m_buttonFont);
            button->setGeometry(placed.geometry.translated(-origin));
            if (m_showHints && !placed.hint.isEmpty())
                button->setToolTip(placed.hint);
            QDialog* window = dialog.get();
            // Help is the one button that does not end the dialog. The handler captures its own
            // copy of the callback.
            if (placed.button == MsgDlgButton::Help) {
                auto onHelp = request.onHelp;
                QObject::connect(button, &QPushButton::clicked, window,
                                 brimvale::platform::Guarded([onHelp] {
                                     if (onHelp)
                                         onHelp();
                                 }));
            } else {
                // Copied out because `placed` points into the local layout, which no longer exists
                // when the button is clicked.
                const int result = placed.result;
                QObject::connect(button, &QPushButton::clicked, window,
                                 [window, result] { window->done(result); });
            }
            if (int(i) == layout.focusIndex)
                focus = button;
        }
    } else {
        delete check;
    }
    if (focus) {
        // Being the default makes Enter press this button. The focus is requested before the
        // window is shown and takes effect when the window becomes active.
        focus->setDefault(true);
        focus->setFocus(Qt::OtherFocusReason);
    }

    // An explicit position from Execute wins over Position and is used as given, without fitting
    // it to the screen. BoxLeft and BoxTop matter only for the Custom position.
    const QPoint pos = m_explicitPos ? *m_explicitPos
                                     : placeMessageBox(referenceArea(parent), layout.windowSize,
                                                       m_position, QPoint(m_boxLeft, m_boxTop));
    dialog->move(pos);
    return dialog;
}

// The dialog is destroyed on return, so the check box can no longer write to the request once the
// caller has it back.
int ThvMessageBoxDlg::present(MessageRequest& request)
{
    std::unique_ptr<QDialog> dialog = buildDialog(request, QApplication::activeWindow());
    const int result = dialog->exec();
    // Covers a dialog that ends without a button or reject(), for instance by being hidden: exec()
    // then returns QDialog::Rejected, and callers get mrCancel.
    return result == QDialog::Rejected ? int(mrCancel) : result;
}

QRect ThvMessageBoxDlg::referenceArea(QWidget* parent) const
{
    // The parent's screen is preferred, so the box appears on the monitor in use. With no screen
    // at all, a 1024x768 area stands in.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    switch (m_relatePos) {
    case MessageBoxRelatePos::Screen:
        return screenArea;
    case MessageBoxRelatePos::ScreenWorkArea:
        // Unlike geometry(), this leaves out space reserved by the system, such as a taskbar.
        return screen ? screen->availableGeometry() : screenArea;
    case MessageBoxRelatePos::MainForm:
        // Takes the first visible main window found. If there is none, as during startup, the box
        // is placed relative to the whole screen.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
                return widget->frameGeometry();
        }
        return screenArea;
    case MessageBoxRelatePos::ActiveWindow:
        // There is no active window while another program is in front; the screen is used then.
        if (QWidget* active = QApplication::activeWindow())
            return active->frameGeometry();
        return screenArea;
    }
    return screenArea;
}
