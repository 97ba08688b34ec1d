#pragma once

#include "platform/gui/MessageService.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QUrl>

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
    int captionHeight = 0; // height of the filled caption bar drawn inside the box (0: none)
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
    QRect caption; // filled caption bar at the top of the inner panel; empty without one
    QRect message; // label or HTML panel, inside the inner panel, below the caption bar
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

// Where the icon of the message label sits beside its text, and how the two are aligned in the
// label (the glyph-and-text layout of MessageAlignment).
enum class MessageGlyphPosition { Left, Right, Top, Bottom };
struct MessageGlyphLayout {
    MessageGlyphPosition glyph = MessageGlyphPosition::Left;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
};

// The image lists of the component (ImageList): the background picture is picture
// ImageIndex of list ListIndex.
using MessageImageLists = QList<QList<QPixmap>>;
// That picture; a null pixmap when either index is outside the lists.
QPixmap messageBoxPicture(const MessageImageLists& lists, int listIndex, int imageIndex);
// The sound that plays when the box opens: entry WaveIndex of WaveList when PlayWave is set
// and the list holds that index.
std::optional<QUrl> messageBoxSound(bool playWave, const QList<QUrl>& waves, int waveIndex);
// The bands of a filled caption bar, from `from` at the left to `to` at the right: `colors`
// colours (at least one; one is a plain fill).
QList<QColor> captionFillColors(const QColor& from, const QColor& to, int colors);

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
    Q_PROPERTY(bool CaptionFill READ CaptionFill WRITE setCaptionFill)
    Q_PROPERTY(int Colors READ Colors WRITE setColors)
    Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE setImageIndex)
    Q_PROPERTY(bool PlayWave READ PlayWave WRITE setPlayWave)
    Q_PROPERTY(int WaveIndex READ WaveIndex WRITE setWaveIndex)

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
    // The caption bar drawn inside the box: only when CaptionFill is set, filled in Colors
    // bands from the highlight colour to a lighter one, its text in CaptionFont, placed by
    // CaptionAlignment (left, centre or right).
    bool CaptionFill() const { return m_captionFill; }
    void setCaptionFill(bool value) { m_captionFill = value; }
    int Colors() const { return m_colors; }
    void setColors(int value) { m_colors = value; }
    Qt::Alignment CaptionAlignment() const { return m_captionAlignment; }
    void setCaptionAlignment(Qt::Alignment value) { m_captionAlignment = value; }
    QFont MessageFont() const { return m_messageFont; }
    void setMessageFont(const QFont& value) { m_messageFont = value; }
    // Spacing between the icon and the text of the message label.
    int MessageSpacing() const { return m_messageSpacing; }
    void setMessageSpacing(int value) { m_messageSpacing = value; }
    MessageGlyphLayout MessageAlignment() const { return m_messageAlignment; }
    void setMessageAlignment(const MessageGlyphLayout& value) { m_messageAlignment = value; }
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
    // The background picture of the inner panel, tiled (messageBoxPicture).
    MessageImageLists ImageList() const { return m_imageList; }
    void setImageList(const MessageImageLists& value) { m_imageList = value; }
    int ListIndex() const { return m_listIndex; }
    void setListIndex(int value) { m_listIndex = value; }
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int value) { m_imageIndex = value; }
    // The sound played when the box opens (messageBoxSound): sound files, WAV as a rule.
    bool PlayWave() const { return m_playWave; }
    void setPlayWave(bool value) { m_playWave = value; }
    QList<QUrl> WaveList() const { return m_waveList; }
    void setWaveList(const QList<QUrl>& value) { m_waveList = value; }
    int WaveIndex() const { return m_waveIndex; }
    void setWaveIndex(int value) { m_waveIndex = value; }
    // Fired by the Help button; the dialog stays open.
    std::function<void()> OnHelpClick;

private:
    QRect referenceArea(QWidget* parent) const;

    QString m_captionTitle;
    QFont m_captionFont;
    bool m_captionFill = false;
    int m_colors = 32;
    Qt::Alignment m_captionAlignment = Qt::AlignLeft;
    QFont m_messageFont;
    int m_messageSpacing = 5;
    MessageGlyphLayout m_messageAlignment;
    MessageImageLists m_imageList;
    int m_listIndex = 0;
    int m_imageIndex = 0;
    bool m_playWave = false;
    QList<QUrl> m_waveList;
    int m_waveIndex = 0;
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
