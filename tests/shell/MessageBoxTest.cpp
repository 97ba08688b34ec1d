/*
 * Checks the message box at three depths. The layout, colour, picture and sound functions are
 * called with plain values; buildDialog returns a dialog whose children are inspected without a
 * modal loop; and MessageDlg, ShowMessage and Execute run the whole path. On that path the
 * component fills a MessageRequest and hands it to the service that a ScopedMessageService has put
 * in place: the shell service opens a real box, the recorder just keeps the request. A modal call
 * blocks, so the action that closes the box has to be registered before it. The last test covers
 * the scroll panel used for HTML text.
 */
#include "shell/MessageBox.h"
#include "platform/gui/MessageService.h"
#include "shell/ShellMessageService.h"
#include "shell/TextScrollPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSoundEffect>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "support/ModalDialogs.h"

namespace
{

// Runs action on the modal message box as soon as it is on screen.
void sendKey(QWidget* widget, QEvent::Type type, int key)
{
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Call this before the call that opens the box, as that one returns only after the box is closed.
// The action itself must therefore end the dialog, or the test hangs.
void onNextBox(std::function<void(QDialog*)> action)
{
    brimvale::test::OnNextModalDialog(std::move(action));
}

QPushButton* button(QWidget* dialog, const char* name)
{
    // Gives null when the dialog has no button of that name, and callers dereference the result
    // directly, so ask for a button that is in the request's set.
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// The type is Warning, so dialogs built from this have an icon unless a test changes it.
// defaultButton is an index from 0 in the row of buttons.
MessageRequest request(MsgDlgButtons buttons, int defaultButton = 0)
{
    MessageRequest r;
    r.origin = MessageOrigin::MessageBox;
    r.text = "Message";
    r.type = MsgDlgType::Warning;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return r;
}

} // namespace

TEST(MessageBoxLayout, SizesFollowTheContent)
{
    struct Case {
        const char* name;
        MessageBoxLayoutInput input;
        QSize window;
        bool strip;
    };
    // The check box size is passed in every case but counts only with showAgainBox: the case
    // without buttons stays 130 wide, less than the 143 that the box needs.
    auto in = [](MsgDlgButtons buttons, QSize label) {
        MessageBoxLayoutInput i;
        i.buttons = buttons;
        i.labelSize = label;
        i.checkBoxSize = QSize(120, 20);
        return i;
    };
    MessageBoxLayoutInput fixedWidth = in(mbOK, QSize(900, 40));
    fixedWidth.boxWidth = 300;
    MessageBoxLayoutInput withBox = in(mbOK, QSize(50, 16));
    withBox.showAgainBox = true;
    MessageBoxLayoutInput html = in(mbYesNo, QSize(900, 900));
    html.html = true;
    MessageBoxLayoutInput fixedHeight = in(mbOK, QSize(50, 16));
    fixedHeight.boxHeight = 100;

    // The sizes add up from the label: 400 x 30 with one button gives 400 + 30 = 430 wide and 30 +
    // 30 + 40 for the strip = 100 high. Without a strip the 40 falls away. Buttons set a minimum:
    // three need 80 * 3 + 10 = 250, plus 20 makes 270, although the text is 20 wide. In the
    // BoxHeight case one button needs 90, so the width is 110.
    const Case cases[] = {
        {"one button, wide label", in(mbOK, QSize(400, 30)), QSize(430, 100), true},
        {"no buttons: no strip", in({}, QSize(100, 30)), QSize(130, 60), false},
        {"three buttons widen a short text", in(mbYesNoCancel, QSize(20, 16)), QSize(270, 86),
         true},
        {"BoxWidth 300 gives 304 whatever the text", fixedWidth, QSize(304, 110), true},
        {"BoxHeight 100 gives 120", fixedHeight, QSize(110, 120), true},
        {"check box grows width and height", withBox, QSize(143, 103), true},
        {"HTML panel has a fixed size", html, QSize(476, 219), true},
    };
    for (const Case& c : cases) {
        const MessageBoxLayout layout = computeMessageBoxLayout(c.input);
        EXPECT_EQ(layout.windowSize, c.window) << c.name;
        EXPECT_EQ(layout.hasStrip, c.strip) << c.name;
    }
}

TEST(MessageBoxLayout, ButtonsAreCentredRenamedAndHinted)
{
    MessageBoxLayoutInput input;
    input.buttons = mbYesNoCancel;
    input.labelSize = QSize(20, 16);
    input.buttonTitles = {"Proceed"};
    // The first hint belongs to the label and the rest go to the buttons in order. Three hints
    // thus reach the label and two buttons, and the third button gets an empty one.
    input.hints = {"label hint", "first button", "second button"};
    input.defaultButton = 2;
    MessageBoxLayout layout = computeMessageBoxLayout(input);
    ASSERT_EQ(layout.buttons.size(), 3u);
    EXPECT_EQ(layout.buttons[0].caption, "Proceed"); // only the first created button
    EXPECT_EQ(layout.buttons[1].caption, "&No");
    EXPECT_EQ(layout.buttons[2].caption, "Cancel");
    EXPECT_EQ(layout.buttons[2].result, mrCancel);
    EXPECT_EQ(layout.labelHint, "label hint");
    EXPECT_EQ(layout.buttons[0].hint, "first button");
    EXPECT_EQ(layout.buttons[2].hint, "");
    // content width 80 * 3 + 10 = 250: the row starts at (250 - 240) / 2
    EXPECT_EQ(layout.buttons[0].geometry, QRect(5, layout.strip.top() + 10, 75, 25));
    // Each button is 75 wide with a gap of 5, so the left edges run 5, 85, 165.
    EXPECT_EQ(layout.buttons[1].geometry.left(), 85);
    EXPECT_EQ(layout.buttons[2].geometry.left(), 165);
    EXPECT_EQ(layout.focusIndex, 2);

    input.html = true; // no label: the hints start with the buttons
    // The valid indexes are 0 to 2, so 3 selects no button and focusIndex becomes -1.
    input.defaultButton = 3;
    layout = computeMessageBoxLayout(input);
    EXPECT_EQ(layout.buttons[0].hint, "label hint");
    EXPECT_EQ(layout.focusIndex, -1);
}

TEST(MessageBoxDialog, DefaultButtonIndexGetsTheFocus)
{
    struct Case {
        MsgDlgButtons buttons;
        int defaultButton;
        const char* focused;
    };
    const Case cases[] = {
        {mbYesNo, 0, "btnYes"},
        {mbYesNo, 1, "btnNo"},
        {mbOKCancel, 0, "btnOK"},
        {mbOKCancel, 1, "btnCancel"},
    };
    ThvMessageBoxDlg box;
    for (const Case& c : cases) {
        MessageRequest r = request(c.buttons, c.defaultButton);
        // One component builds all the dialogs; each is owned by the caller and destroyed at the
        // end of its round.
        std::unique_ptr<QDialog> dialog = box.buildDialog(r);
        ASSERT_TRUE(dialog->focusWidget()) << c.focused;
        EXPECT_EQ(dialog->focusWidget()->objectName(), c.focused);
        // The default flag is read after show(), because QDialog settles its default button while
        // it is being shown.
        dialog->show();
        EXPECT_TRUE(button(dialog.get(), c.focused)->isDefault()) << c.focused;
    }
}

TEST(MessageBoxDialog, BuildsLabelStripAndCheckBox)
{
    ThvMessageBoxDlg box;
    box.setBoxWidth(300);

    MessageRequest r = request(mbOK);
    // The line break comes out as a plain newline, and both percent signs survive because the text
    // is not treated as a format here.
    r.text = "Progress 100% done\r\nsecond line %s";
    r.showAgainBox = true;
    std::unique_ptr<QDialog> dialog = box.buildDialog(r);
    EXPECT_EQ(dialog->width(), 304);
    auto* text = dialog->findChild<QLabel*>("MessageTextLabel");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Progress 100% done\nsecond line %s");
    EXPECT_TRUE(dialog->findChild<QLabel*>("MessageIcon")); // warning icon
    auto* check = dialog->findChild<QCheckBox*>("ShowAgainCheckBox");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->text(), "Don't show again");
    EXPECT_FALSE(check->isChecked());
    // The dialog writes each toggle back into r, with the sense reversed: ticked means showAgain
    // is false. r must therefore stay alive as long as the check box can be toggled.
    check->setChecked(true);
    EXPECT_FALSE(r.showAgain);
    check->setChecked(false);
    EXPECT_TRUE(r.showAgain);

    MessageRequest silenced = request(mbOK);
    silenced.showAgainBox = true;
    silenced.showAgain = false;
    // The assignment destroys the previous dialog, so text and check point to deleted widgets from
    // here on.
    dialog = box.buildDialog(silenced);
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("ShowAgainCheckBox")->isChecked());

    // An empty button set leaves out the strip itself, not just the buttons in it.
    MessageRequest none = request({});
    none.type = MsgDlgType::Custom;
    dialog = box.buildDialog(none);
    EXPECT_FALSE(dialog->findChild<QWidget*>("ButtonStrip"));
    EXPECT_FALSE(dialog->findChild<QPushButton*>());
    EXPECT_FALSE(dialog->findChild<QLabel*>("MessageIcon")); // custom type: no icon
}

TEST(MessageBoxDialog, HtmlModeUsesTheScrollPanel)
{
    ThvMessageBoxDlg box;
    MessageRequest r = request(mbOK);
    r.html = true;
    r.text = "<b>bold</b> text";
    std::unique_ptr<QDialog> dialog = box.buildDialog(r);
    auto* panel = dialog->findChild<ThvTextScrollPanel*>("MessageText");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->size(), QSize(450, 150));
    // The missing tags show that the text was read as HTML. In this mode the panel replaces the
    // label, which the last check confirms.
    EXPECT_EQ(panel->toPlainText(), "bold text");
    EXPECT_FALSE(dialog->findChild<QWidget*>("MessageLabel"));
}

TEST(MessageBoxDialog, FilledCaptionBarTakesItsRoomAboveTheMessage)
{
    MessageBoxLayoutInput input;
    input.buttons = mbOK;
    input.labelSize = QSize(200, 30);
    input.captionHeight = 24;
    const MessageBoxLayout layout = computeMessageBoxLayout(input);
    // Worked out: 200 + 30 = 230 wide, and 30 + 30 + 40 + 24 = 124 high.
    EXPECT_EQ(layout.windowSize, QSize(230, 124)); // 24 more than without the bar
    EXPECT_EQ(layout.caption, QRect(0, 0, 210, 24));
    EXPECT_EQ(layout.message.top(), 24);
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the row where the
    // strip must begin, with no gap or overlap.
    EXPECT_EQ(layout.message.bottom() + 1, layout.strip.top());

    // The bands run evenly from the first colour to the second, both included: with three bands
    // the middle red is halfway from 0 to 200, so 100. A count of 0 still gives one band in the
    // first colour.
    EXPECT_EQ(captionFillColors(QColor(0, 0, 0), QColor(200, 100, 50), 3),
              (QList<QColor>{QColor(0, 0, 0), QColor(100, 50, 25), QColor(200, 100, 50)}));
    EXPECT_EQ(captionFillColors(QColor(10, 20, 30), QColor(200, 100, 50), 0),
              QList<QColor>{QColor(10, 20, 30)});

    // Without CaptionFill there is no bar; with it, the caption is drawn in Colors bands.
    ThvMessageBoxDlg box;
    MessageRequest r = request(mbOK);
    r.caption = "Caption";
    // The temporary dialog lives until the end of this statement, long enough for the search.
    EXPECT_FALSE(box.buildDialog(r)->findChild<QWidget*>("CaptionBar"));
    box.setCaptionFill(true);
    // With two bands there is no mixed colour, so the pixels near the left and right edges must be
    // exactly the two end colours.
    box.setColors(2);
    box.setCaptionAlignment(Qt::AlignRight);
    std::unique_ptr<QDialog> dialog = box.buildDialog(r);
    auto* bar = dialog->findChild<QWidget*>("CaptionBar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->y(), 0);
    EXPECT_GE(dialog->findChild<QWidget*>("MessageLabel")->y(), bar->height());
    // grab() renders the widget into a pixmap without the dialog being on screen.
    const QImage image = bar->grab().toImage();
    const QColor highlight = dialog->palette().color(QPalette::Highlight);
    EXPECT_EQ(image.pixelColor(1, 1).rgb(), highlight.rgb());
    EXPECT_EQ(image.pixelColor(image.width() - 2, 1).rgb(), highlight.lighter(170).rgb());
}

TEST(MessageBoxDialog, BackgroundPictureIsTiledOverThePanel)
{
    QPixmap red(4, 4);
    red.fill(Qt::red);
    QPixmap blue(4, 4);
    blue.fill(Qt::blue);
    const MessageImageLists lists{{red}, {red, blue}};
    // The first index picks a list, the second a picture in it. List 1 holds two pictures, so
    // index 2 is past its end; list 2 and list -1 do not exist. Each case gives a null pixmap
    // instead of an access out of range.
    EXPECT_TRUE(messageBoxPicture(lists, 1, 2).isNull());
    EXPECT_TRUE(messageBoxPicture(lists, 2, 0).isNull());
    EXPECT_TRUE(messageBoxPicture(lists, -1, 0).isNull());

    ThvMessageBoxDlg box;
    box.setImageList(lists);
    box.setListIndex(1);
    box.setImageIndex(1);
    MessageRequest r = request({});
    r.type = MsgDlgType::Custom;
    std::unique_ptr<QDialog> dialog = box.buildDialog(r);
    auto* panel = dialog->findChild<QWidget*>("MessagePanel");
    ASSERT_TRUE(panel);
    // Below the text, only the picture shows.
    const QImage image = panel->grab().toImage();
    // A 4 x 4 picture drawn once at the origin would not reach the far corner. Blue there also
    // shows that list 1, picture 1 was chosen and not the red one.
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::blue));
}

TEST(MessageBoxDialog, SoundOfTheWaveListPlaysWhenTheBoxOpens)
{
    const QList<QUrl> waves{QUrl::fromLocalFile("/sounds/ding.wav"),
                            QUrl::fromLocalFile("/sounds/chord.wav")};
    // A sound needs both the switch and an index inside the list; otherwise the result is nullopt,
    // as for index 2 of two entries or index 0 of none.
    EXPECT_EQ(messageBoxSound(true, waves, 1), waves.at(1));
    EXPECT_EQ(messageBoxSound(false, waves, 1), std::nullopt);
    EXPECT_EQ(messageBoxSound(true, waves, 2), std::nullopt);
    EXPECT_EQ(messageBoxSound(true, {}, 0), std::nullopt);

    ThvMessageBoxDlg box;
    box.setWaveList(waves);
    box.setWaveIndex(1);
    MessageRequest r = request(mbOK);
    // List and index are already set, so the switch alone decides whether a sound object is
    // created.
    EXPECT_FALSE(box.buildDialog(r)->findChild<QSoundEffect*>()); // PlayWave off
    box.setPlayWave(true);
    std::unique_ptr<QDialog> dialog = box.buildDialog(r);
    auto* sound = dialog->findChild<QSoundEffect*>("MessageSound");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->source(), waves.at(1));
}

TEST(MessageBoxDialog, GlyphLayoutPlacesTheIconBesideTheText)
{
    struct Case {
        MessageGlyphPosition glyph;
        bool iconFirst;
        bool vertical;
    };
    const Case cases[] = {{MessageGlyphPosition::Left, true, false},
                          {MessageGlyphPosition::Right, false, false},
                          {MessageGlyphPosition::Top, true, true},
                          {MessageGlyphPosition::Bottom, false, true}};
    for (const Case& c : cases) {
        ThvMessageBoxDlg box;
        box.setMessageAlignment({c.glyph, Qt::AlignLeft | Qt::AlignTop});
        MessageRequest r = request(mbOK); // a warning: it has an icon
        std::unique_ptr<QDialog> dialog = box.buildDialog(r);
        // The dialog has not been shown, so its layout has not yet placed the children. Without
        // this call the geometries below would not be the final ones.
        dialog->findChild<QWidget*>("MessageLabel")->layout()->activate();
        const QRect icon = dialog->findChild<QLabel*>("MessageIcon")->geometry();
        const QRect text = dialog->findChild<QLabel*>("MessageTextLabel")->geometry();
        const int at = int(c.glyph);
        if (c.vertical)
            EXPECT_EQ(icon.bottom() < text.top(), c.iconFirst) << at;
        else
            EXPECT_EQ(icon.right() < text.left(), c.iconFirst) << at;
        // The opposite comparison catches overlap: overlapping rectangles give false in both
        // checks, while one of the two is expected to be true.
        EXPECT_EQ(c.vertical ? icon.top() > text.bottom() : icon.left() > text.right(),
                  !c.iconFirst)
            << at;
    }

    // Centred: the icon and text block moves off the label's left edge.
    ThvMessageBoxDlg box;
    // The width of 600 leaves far more room than the short text needs, so centring moves the icon
    // well to the right.
    box.setBoxWidth(600);
    box.setMessageAlignment({MessageGlyphPosition::Left, Qt::AlignHCenter | Qt::AlignTop});
    MessageRequest r = request(mbOK);
    std::unique_ptr<QDialog> dialog = box.buildDialog(r);
    dialog->findChild<QWidget*>("MessageLabel")->layout()->activate();
    EXPECT_GT(dialog->findChild<QLabel*>("MessageIcon")->x(), 100);
}

// Uses the real shell service, so calls on m_box open a modal dialog and need an onNextBox action
// first. m_service is declared before m_scope, which refers to it and must be destroyed earlier.
class MessageBoxExec : public ::testing::Test
{
protected:
    ShellMessageService m_service;
    ScopedMessageService m_scope{m_service};
    ThvMessageBoxDlg m_box;
};

TEST_F(MessageBoxExec, ClickedButtonAndCloseBoxGiveTheirResults)
{
    onNextBox([](QDialog* d) { button(d, "btnNo")->click(); });
    EXPECT_EQ(m_box.MessageDlg("Continue?", MsgDlgType::Confirmation, mbYesNo), mrNo);

    // Closing the window gives mrCancel even though the Yes/No set has no Cancel button. Escape
    // does the same on a box with OK alone, so callers must be ready for mrCancel whatever buttons
    // they ask for.
    onNextBox([](QDialog* d) { d->close(); });
    EXPECT_EQ(m_box.MessageDlg("Continue?", MsgDlgType::Confirmation, mbYesNo), mrCancel);

    onNextBox([](QDialog* d) { sendKey(d, QEvent::KeyPress, Qt::Key_Escape); });
    EXPECT_EQ(m_box.ShowMessage("Escape"), mrCancel);
}

TEST_F(MessageBoxExec, HelpFiresTheEventAndKeepsTheBoxOpen)
{
    int helpClicks = 0;
    m_box.OnHelpClick = [&helpClicks] { ++helpClicks; };
    onNextBox([](QDialog* d) {
        // Help calls the handler but does not end the modal loop. The click on OK that follows is
        // what lets MessageDlg return, and it decides the result.
        button(d, "btnHelp")->click();
        EXPECT_TRUE(d->isVisible());
        button(d, "btnOK")->click();
    });
    EXPECT_EQ(m_box.MessageDlg("Text", MsgDlgType::Information,
                               MsgDlgButtons(MsgDlgButton::OK) | MsgDlgButton::Help),
              mrOk);
    EXPECT_EQ(helpClicks, 1);
}

TEST_F(MessageBoxExec, TickedBoxComesBackAsShowAgainFalse)
{
    m_box.setShowAgainBox(true);
    onNextBox([](QDialog* d) {
        d->findChild<QCheckBox*>("ShowAgainCheckBox")->click();
        button(d, "btnOK")->click();
    });
    EXPECT_EQ(m_box.ShowMessage("Hint"), mrOk);
    // The tick travels from the check box into the request and from there back to the component,
    // where it reads as false.
    EXPECT_FALSE(m_box.ShowAgain());
}

TEST(MessageBoxRequest, ExecuteFillsTheRequestFromTheComponent)
{
    RecordingMessageService recorder;
    ScopedMessageService scope(recorder);
    ThvMessageBoxDlg box;
    box.setCaptionTitle("Workbench");
    box.setButtonTitles({"Go"});
    box.setButtons(mbOKCancel);
    box.setDlgType(MsgDlgType::Error);

    // The empty caption falls back to CaptionTitle, and type, buttons and titles come from the
    // component. The last argument is the default button.
    box.Execute("", "Value %s is 100%", 1);
    // Values given in the call win over the component's own. With an argument list present, %s is
    // replaced: "Value %s" and "x" give "Value x".
    box.Execute("Own caption", "Value %s", 0, -1, -1, 0, MsgDlgType::Warning, mbYesNo, {"x"});
    box.ShowMessage("Shown %d");

    ASSERT_EQ(recorder.count(), 3);
    const auto& r = recorder.requests();
    EXPECT_EQ(r[0].caption, "Workbench");
    EXPECT_EQ(r[0].text, "Value %s is 100%"); // no arguments: shown as passed
    EXPECT_EQ(r[0].type, MsgDlgType::Error);
    EXPECT_EQ(r[0].buttons, mbOKCancel);
    EXPECT_EQ(r[0].defaultButton, 1);
    EXPECT_EQ(r[0].buttonTitles, QStringList{"Go"});
    EXPECT_EQ(r[0].origin, MessageOrigin::MessageBox);
    EXPECT_EQ(r[1].caption, "Own caption");
    EXPECT_EQ(r[1].text, "Value x");
    EXPECT_EQ(r[1].type, MsgDlgType::Warning);
    EXPECT_EQ(r[1].buttons, mbYesNo);
    // ShowMessage uses OK alone, although the component is set to OK and Cancel, but it keeps the
    // component's Error type.
    EXPECT_EQ(r[2].buttons, mbOK);
    EXPECT_EQ(r[2].type, MsgDlgType::Error);
}

TEST(TextScrollPanel, KeysScrollOnReleaseWithinTheRangeAndClickTakesFocus)
{
    QWidget host;
    // Both children belong to host, which deletes them when it leaves scope.
    auto* panel = new ThvTextScrollPanel(&host);
    panel->setGeometry(0, 0, 450, 150);
    auto* other = new QPushButton("other", &host);
    other->setGeometry(0, 160, 75, 25);
    QString html;
    // Enough paragraphs to make the range exceed 300, so that the steps below are not cut short at
    // the bottom.
    for (int i = 0; i < 200; ++i)
        html += QStringLiteral("<p>Line %1</p>").arg(i);
    panel->setHtml(html);
    host.show();
    QApplication::processEvents();
    ASSERT_GT(panel->scrollRange(), 300);

    sendKey(panel, QEvent::KeyPress, Qt::Key_Down);
    EXPECT_EQ(panel->textPosition(), 0); // nothing on press
    sendKey(panel, QEvent::KeyRelease, Qt::Key_Down);
    EXPECT_EQ(panel->textPosition(), 2);
    // A page is 150, the height given to the panel: 2 + 150 = 152. Page Up and Up then go back
    // through 2 to 0.
    sendKey(panel, QEvent::KeyRelease, Qt::Key_PageDown);
    EXPECT_EQ(panel->textPosition(), 152);
    sendKey(panel, QEvent::KeyRelease, Qt::Key_PageUp);
    sendKey(panel, QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_EQ(panel->textPosition(), 0); // clamped at the top
    panel->setVertScrollStep(7);
    sendKey(panel, QEvent::KeyRelease, Qt::Key_Down);
    EXPECT_EQ(panel->textPosition(), 7);

    host.activateWindow();
    // The focus starts on the button, so the final check can pass only if the click moved it.
    other->setFocus();
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, panel->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport, the part of a scroll area that receives mouse input. focusWidget() on
    // the host is compared because it works even when the window has not become active.
    QApplication::sendEvent(panel->viewport(), &press);
    EXPECT_EQ(host.focusWidget(), panel);
}
