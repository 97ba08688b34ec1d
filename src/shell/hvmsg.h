#pragma once

#include "platform/gui/MessageService.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;

// ---- Pure layout of the message box (no widgets) -------------------------------------------

struct MessageBoxLayoutInput {
    MsgDlgButtons buttons;
    QStringList buttonTitles;
    QStringList hints;
    bool html = false;
    bool showAgainBox = false;
    QSize labelSize;       // measured size of the message label (plain mode)
    QSize checkBoxSize;    // measured size of the "Don't show again" box
    int captionHeight = 0; // height of a caption bar drawn inside the window (none in Qt)
    int boxWidth = 0;
    int boxHeight = 0;
    int defaultButton = 0;
};

struct MessageBoxButtonLayout {
    MsgDlgButton button;
    QString caption;
    int result = mrNone;
    QString hint;
    QRect geometry; // inside the inner panel
};

struct MessageBoxLayout {
    int contentWidth = 0;
    int contentHeight = 0;
    QSize windowSize;
    QRect panel;   // inner panel inside the window (10-pixel border)
    QRect message; // label or HTML panel, inside the inner panel
    bool hasStrip = false;
    QRect strip;    // bottom strip, inside the inner panel
    QRect checkBox; // inside the inner panel; empty without the box
    QString labelHint;
    std::vector<MessageBoxButtonLayout> buttons;
    int focusIndex = -1; // index into buttons of the button that gets the focus
};

MessageBoxLayout computeMessageBoxLayout(const MessageBoxLayoutInput& input);

enum class MessageBoxPosition {
    TopLeft,
    TopCenter,
    TopRight,
    CenterLeft,
    Center,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    Custom,
};

enum class MessageBoxRelatePos { Screen, ScreenWorkArea, MainForm, ActiveWindow };

// Top-left corner of a window of the given size placed within area; for Custom the area's
// top-left corner moved by offset.
QPoint placeMessageBox(const QRect& area, const QSize& size, MessageBoxPosition position,
                       const QPoint& offset);

// ---- The message box component --------------------------------------------------------------

// The program's own message box with custom button captions, an optional HTML text view and an
// optional "Don't show again" check box. Every call builds a fresh dialog; the request goes
// through the message service (messages()), which shows it through this object.
class ThvMessageBoxDlg : public QObject, public MessagePresenter
{
    Q_OBJECT
    Q_PROPERTY(QString CaptionTitle READ CaptionTitle WRITE setCaptionTitle)
    Q_PROPERTY(QStringList ButtonTitles READ ButtonTitles WRITE setButtonTitles)
    Q_PROPERTY(QStringList Hints READ Hints WRITE setHints)
    Q_PROPERTY(bool ShowHints READ ShowHints WRITE setShowHints)
    Q_PROPERTY(bool ShowAgainBox READ ShowAgainBox WRITE setShowAgainBox)
    Q_PROPERTY(bool ShowAgain READ ShowAgain WRITE setShowAgain)
    Q_PROPERTY(bool HTMLViewer READ HTMLViewer WRITE setHTMLViewer)
    Q_PROPERTY(int BoxLeft READ BoxLeft WRITE setBoxLeft)
    Q_PROPERTY(int BoxTop READ BoxTop WRITE setBoxTop)
    Q_PROPERTY(int BoxWidth READ BoxWidth WRITE setBoxWidth)
    Q_PROPERTY(int BoxHeight READ BoxHeight WRITE setBoxHeight)

public:
    explicit ThvMessageBoxDlg(QObject* parent = nullptr);
    ~ThvMessageBoxDlg() override;

    // Full call. No type means DlgType(), an empty set means Buttons(). The caption is the
    // given one, else CaptionTitle(), else the application title. The format arguments are
    // substituted only when some are passed. top/left place the box there when both are >= 0.
    int Execute(const QString& caption, const QString& message, int defaultButton = 0, int top = -1,
                int left = -1, int helpContext = 0, std::optional<MsgDlgType> type = std::nullopt,
                MsgDlgButtons buttons = {}, const QStringList& formatArgs = {});
    // Execute with no caption and default button index 0.
    int MessageDlg(const QString& message, MsgDlgType type, int helpContext, MsgDlgButtons buttons);
    int MessageDlg(const QString& message, MsgDlgType type, MsgDlgButtons buttons,
                   int helpContext = 0);
    // Execute with DlgType() and the OK button.
    int ShowMessage(const QString& message);

    // Builds the dialog for a request without showing it (tests inspect it; present() runs
    // it). The check box writes request.showAgain while the dialog lives.
    std::unique_ptr<QDialog> buildDialog(MessageRequest& request, QWidget* parent = nullptr);
    // Shows the request modally through buildDialog() and returns the modal result.
    int present(MessageRequest& request) override;

    QString CaptionTitle() const { return m_captionTitle; }
    void setCaptionTitle(const QString& value) { m_captionTitle = value; }
    QFont CaptionFont() const { return m_captionFont; }
    void setCaptionFont(const QFont& value) { m_captionFont = value; }
    QFont MessageFont() const { return m_messageFont; }
    void setMessageFont(const QFont& value) { m_messageFont = value; }
    // Spacing between the icon and the text of the message label.
    int MessageSpacing() const { return m_messageSpacing; }
    void setMessageSpacing(int value) { m_messageSpacing = value; }
    QFont ButtonFont() const { return m_buttonFont; }
    void setButtonFont(const QFont& value) { m_buttonFont = value; }
    // Invalid colour: the style's window colour.
    QColor Color() const { return m_color; }
    void setColor(const QColor& value) { m_color = value; }
    QStringList ButtonTitles() const { return m_buttonTitles; }
    void setButtonTitles(const QStringList& value) { m_buttonTitles = value; }
    QStringList Hints() const { return m_hints; }
    void setHints(const QStringList& value) { m_hints = value; }
    bool ShowHints() const { return m_showHints; }
    void setShowHints(bool value) { m_showHints = value; }
    MsgDlgButtons Buttons() const { return m_buttons; }
    void setButtons(MsgDlgButtons value) { m_buttons = value; }
    MsgDlgType DlgType() const { return m_dlgType; }
    void setDlgType(MsgDlgType value) { m_dlgType = value; }
    bool CustomGlyph() const { return m_customGlyph; }
    void setCustomGlyph(bool value) { m_customGlyph = value; }
    QPixmap CustomGlyphPixmap() const { return m_customGlyphPixmap; }
    void setCustomGlyphPixmap(const QPixmap& value) { m_customGlyphPixmap = value; }
    MessageBoxPosition Position() const { return m_position; }
    void setPosition(MessageBoxPosition value) { m_position = value; }
    MessageBoxRelatePos RelatePos() const { return m_relatePos; }
    void setRelatePos(MessageBoxRelatePos value) { m_relatePos = value; }
    int BoxLeft() const { return m_boxLeft; }
    void setBoxLeft(int value) { m_boxLeft = value; }
    int BoxTop() const { return m_boxTop; }
    void setBoxTop(int value) { m_boxTop = value; }
    int BoxWidth() const { return m_boxWidth; }
    void setBoxWidth(int value) { m_boxWidth = value; }
    int BoxHeight() const { return m_boxHeight; }
    void setBoxHeight(int value) { m_boxHeight = value; }
    bool ShowAgainBox() const { return m_showAgainBox; }
    void setShowAgainBox(bool value) { m_showAgainBox = value; }
    bool ShowAgain() const { return m_showAgain; }
    void setShowAgain(bool value) { m_showAgain = value; }
    bool HTMLViewer() const { return m_htmlViewer; }
    void setHTMLViewer(bool value) { m_htmlViewer = value; }
    // Fired by the Help button; the dialog stays open.
    std::function<void()> OnHelpClick;

private:
    QRect referenceArea(QWidget* parent) const;

    QString m_captionTitle;
    QFont m_captionFont;
    QFont m_messageFont;
    int m_messageSpacing = 5;
    QFont m_buttonFont;
    QColor m_color;
    QStringList m_buttonTitles;
    QStringList m_hints;
    bool m_showHints = false;
    MsgDlgButtons m_buttons = MsgDlgButton::OK;
    MsgDlgType m_dlgType = MsgDlgType::Custom;
    bool m_customGlyph = false;
    QPixmap m_customGlyphPixmap;
    MessageBoxPosition m_position = MessageBoxPosition::Center;
    MessageBoxRelatePos m_relatePos = MessageBoxRelatePos::Screen;
    int m_boxLeft = 0;
    int m_boxTop = 0;
    int m_boxWidth = 0;
    int m_boxHeight = 0;
    bool m_showAgainBox = false;
    bool m_showAgain = true;
    bool m_htmlViewer = false;
    std::optional<QPoint> m_explicitPos; // set by Execute's top/left for one call
};
