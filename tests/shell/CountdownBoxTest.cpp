/*
 * Checks a modal message box with a configurable button list and an optional countdown, from its
 * plain rules for splitting, height and ticking up to the running box. Layout tests only call
 * Prepare and read the widgets. Tests that press something call WhenOpen first, because exec() and
 * ShowDLLForm block until the box closes and the action has to run inside that modal loop.
 * Countdown tests call Prepare, then SetPeriod, then exec, and they tick by hand or shorten the
 * timer's interval instead of waiting for real seconds.
 */
#include "shell/CountdownBox.h"
#include "platform/CommaText.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace
{

// Runs `act` on the modal TDLLForm once it is open.
void WhenOpen(std::function<void(TDLLForm*)> act)
{
    // The timer has to outlive this function, which returns before the box is opened, so it lives
    // on the heap and deletes itself once it has done its work.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* form = qobject_cast<TDLLForm*>(QApplication::activeModalWidget())) {
            // Stopping before the action keeps a later tick from running it twice on the same box.
            // deleteLater is needed because the lambda being run belongs to the timer's own
            // connection.
            poll->stop();
            poll->deleteLater();
            act(form);
        }
    });
    poll->start();
}

// Types a key into the dialog the way the keyboard does: to its focus widget first.
void PressKey(QWidget* dialog, int key)
{
    // A key that the focus widget does not accept travels up to its parents, which is how Escape
    // gets from a button to the dialog.
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

const QString kThreeLines = QStringLiteral(
    "Missing theme settings. Do you want to continue?\nIf yes, note that the scripts may not be "
    "displayed properly in browsers.\nIf no, go to HTML -> Theme tab to set up a theme first.");

} // namespace

// Commas and unquoted blanks both separate entries, quotes protect both, and a doubled quote
// inside quotes stands for one. A trailing comma gives an empty last entry, but blank input gives
// no entries at all.
TEST(DialogDLLForm, SplitsButtonListAsCommaText)
{
    struct Case {
        QString text;
        QStringList entries;
    };
    const Case cases[] = {
        {"Yes,No", {"Yes", "No"}},
        {"Yes,No,Cancel", {"Yes", "No", "Cancel"}},
        {" Yes , No ", {"Yes", "No"}},
        {"\"Save, then close\",No", {"Save, then close", "No"}},
        {"\"Don't save\",Save", {"Don't save", "Save"}},
        {"Don't save,Save", {"Don't", "save", "Save"}}, // an unquoted blank separates
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brimvale::platform::ParseCommaText(c.text), c.entries) << c.text.toStdString();
}

// The height is the message height plus 36, at least 50, plus the button panel, which is 40 unless
// given. So 14 gives 50 + 40 = 90, 15 gives 51 + 40 = 91, and 14 without a panel gives 50.
TEST(DialogDLLForm, ClientHeightHasFloorOf50PlusButtonPanel)
{
    EXPECT_EQ(DLLFormRules::ClientHeight(0), 90);
    EXPECT_EQ(DLLFormRules::ClientHeight(14), 90);
    EXPECT_EQ(DLLFormRules::ClientHeight(15), 91);
    EXPECT_EQ(DLLFormRules::ClientHeight(100), 176);
    EXPECT_EQ(DLLFormRules::ClientHeight(14, 0), 50);
}

// Tick returns true on the one tick that reaches zero, so a caller can close the box on it without
// closing it twice.
TEST(DialogDLLForm, CountdownRunsDownAndFinishesOnce)
{
    DLLCountdown countdown;
    countdown.Start(3);
    EXPECT_TRUE(countdown.Running());
    EXPECT_EQ(countdown.Remaining(), 3);
    EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(countdown.Remaining(), 2);
    EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(countdown.Remaining(), 1);
    EXPECT_TRUE(countdown.Tick());
    EXPECT_EQ(countdown.Remaining(), 0);
    EXPECT_FALSE(countdown.Running());
    EXPECT_FALSE(countdown.Tick()); // finished: further ticks change nothing

    // A zero or negative period never starts the countdown.
    countdown.Start(0);
    EXPECT_FALSE(countdown.Running());
    EXPECT_FALSE(countdown.Tick());
    countdown.Start(-2);
    EXPECT_FALSE(countdown.Running());

    EXPECT_EQ(DLLCountdown::Caption("Warning", 3), "Warning (Closing in 3s)");
}

// Two entries name the two buttons and remove Cancel, and three name all of them. The lists of one
// and of four entries are ignored, and the designed captions stay.
TEST(DialogDLLForm, ButtonListDecidesButtonsAndCaptions)
{
    struct Case {
        QString list;
        bool hasCancel;
        QString b1, b2, cancel;
    };
    const Case cases[] = {
        {"Yes,No", false, "Yes", "No", ""},
        {"&Retry,&Skip,&Abort", true, "&Retry", "&Skip", "&Abort"},
        {"Only", true, "", "", "Cancel"},    // designed captions
        {"a,b,c,d", true, "", "", "Cancel"}, // designed captions
        {"\"Yes, go\",No", false, "Yes, go", "No", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        // Each case needs a fresh form, since a list of two takes the cancel button away.
        TDLLForm form;
        form.Prepare("Caption", "Message", c.list);
        EXPECT_EQ(form.windowTitle(), "Caption");
        EXPECT_EQ(form.btn1()->text(), c.b1);
        EXPECT_EQ(form.btn2()->text(), c.b2);
        // findChild also finds hidden widgets, so this shows that the button is really gone and
        // that btnCancel() returns null instead of a stale pointer.
        EXPECT_EQ(form.findChild<QPushButton*>("btnCancel") != nullptr, c.hasCancel);
        EXPECT_EQ(form.btnCancel() != nullptr, c.hasCancel);
        if (c.hasCancel) {
            EXPECT_EQ(form.btnCancel()->text(), c.cancel);
        }
        EXPECT_TRUE(form.btn1()->isDefault());
        EXPECT_EQ(form.Period(), 0);
    }
}

TEST(DialogDLLForm, SizeFollowsMessage)
{
    TDLLForm shortForm;
    shortForm.Prepare("Caption", "One line.", "Yes,No");
    // The expected height is measured with the label's own font, so the test does not depend on
    // the fonts installed. The width 462 is 494 less a margin of 16 on both sides.
    const QFontMetrics metrics(shortForm.Label1()->font());
    const int lineHeight =
        metrics.boundingRect(QRect(0, 0, 462, 1000), Qt::TextWordWrap, "One line.").height();
    EXPECT_EQ(shortForm.width(), 494);
    EXPECT_EQ(shortForm.height(), DLLFormRules::ClientHeight(lineHeight));
    // A line lower than 14 pixels still gets the box's least height, 90.
    TDLLForm lowForm;
    // The font has to be set before Prepare, which measures the message.
    QFont low = lowForm.font();
    low.setPixelSize(9);
    lowForm.setFont(low);
    lowForm.Prepare("Caption", "One line.", "Yes,No");
    const int lowLine = QFontMetrics(lowForm.Label1()->font())
                            .boundingRect(QRect(0, 0, 462, 1000), Qt::TextWordWrap, "One line.")
                            .height();
    // Guards the premise: 14 + 36 is exactly the floor of 50, so a taller line would no longer
    // test it.
    ASSERT_LE(lowLine, 14);
    EXPECT_EQ(lowForm.height(), 90);
    EXPECT_EQ(lowForm.Label1()->geometry(), QRect(16, 16, 462, lowLine));
    EXPECT_EQ(shortForm.Label1()->geometry(), QRect(16, 16, 462, lineHeight));
    EXPECT_TRUE(shortForm.Label1()->wordWrap());
    EXPECT_TRUE(shortForm.Panel1()->isHidden());
    EXPECT_TRUE(shortForm.RzProgressBar1()->isHidden());
    EXPECT_EQ(shortForm.ButtonPanel()->geometry(), QRect(0, shortForm.height() - 40, 494, 40));

    // A long paragraph wraps inside 462 pixels and grows the box.
    TDLLForm longForm;
    longForm.Prepare("Caption", QString("A rather long sentence that wraps. ").repeated(30),
                     "Yes,No");
    EXPECT_EQ(longForm.width(), 494);
    EXPECT_GT(longForm.height(), shortForm.height() + 3 * lineHeight);
    // Above the floor, the box is exactly the label plus 36 plus the 40 of the button panel.
    EXPECT_EQ(longForm.Label1()->height() + 36 + 40, longForm.height());
}

TEST(DialogDLLForm, EachButtonGivesItsResult)
{
    struct Case {
        QString list;
        const char* button;
        int result;
    };
    const Case cases[] = {
        {"Yes,No", "btn1", DLLFormResult::Yes},
        {"Yes,No", "btn2", DLLFormResult::No},
        {"Yes,No,Cancel", "btnCancel", DLLFormResult::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        WhenOpen([&c](TDLLForm* form) {
            EXPECT_EQ(form->windowTitle(), "Warning - Theme Settings");
            EXPECT_EQ(form->Label1()->text(), kThreeLines);
            form->findChild<QPushButton*>(c.button)->click();
        });
        EXPECT_EQ(ShowDLLForm("Warning - Theme Settings", kThreeLines, c.list), c.result);
    }
    // The numbers are fixed here because callers may compare the returned int with them.
    EXPECT_EQ(DLLFormResult::Yes, 6);
    EXPECT_EQ(DLLFormResult::No, 7);
    EXPECT_EQ(DLLFormResult::Cancel, 2);
    EXPECT_EQ(DLLFormResult::Ok, 1);
}

TEST(DialogDLLForm, EscapeCancelsOnlyWithCancelButton)
{
    // Two buttons: Esc and the window's close do nothing; the user must choose.
    WhenOpen([](TDLLForm* form) {
        // Without a cancel button there is no result that Escape could stand for, so both ways out
        // are ignored and exec() keeps running until Return presses the first button.
        PressKey(form, Qt::Key_Escape);
        form->close();
        EXPECT_TRUE(form->isVisible());
        PressKey(form, Qt::Key_Return); // the default button
    });
    EXPECT_EQ(ShowDLLForm("Caption", "Message", "Yes,No"), DLLFormResult::Yes);

    WhenOpen([](TDLLForm* form) { PressKey(form, Qt::Key_Escape); });
    EXPECT_EQ(ShowDLLForm("Caption", "Message", "Yes,No,Cancel"), DLLFormResult::Cancel);
}

TEST(DialogDLLForm, CountdownShowsSecondsAndClosesWithOk)
{
    TDLLForm form;
    form.Prepare("Generating", "Closing soon.", "Yes,No");
    // The title signal is connected after this call and still records "3s", so the countdown
    // caption is set when the box is shown, not here.
    form.SetPeriod(3);
    QStringList captions;
    QObject::connect(&form, &QWidget::windowTitleChanged, &form,
                     [&captions](const QString& title) { captions << title; });
    WhenOpen([](TDLLForm* open) {
        EXPECT_TRUE(open->Timer1()->isActive());
        EXPECT_EQ(open->Timer1()->interval(), 1000);
        open->Timer1()->setInterval(5); // a second per 5 ms
    });
    // The box closes by itself; should it not, a minute later the test closes it and fails.
    QTimer::singleShot(60000, &form, [&form] {
        ADD_FAILURE() << "the countdown did not close the box";
        form.done(-1);
    });
    EXPECT_EQ(form.exec(), DLLFormResult::Ok);
    EXPECT_EQ(form.OriginalCaption(), "Generating");
    // There is no "0s" caption: the third tick closes the box instead.
    EXPECT_EQ(captions, QStringList({"Generating (Closing in 3s)", "Generating (Closing in 2s)",
                                     "Generating (Closing in 1s)"}));
    EXPECT_FALSE(form.Timer1()->isActive());
}

TEST(DialogDLLForm, ButtonDuringCountdownStopsIt)
{
    TDLLForm form;
    form.Prepare("Generating", "Closing soon.", "Yes,No");
    form.SetPeriod(5);
    WhenOpen([](TDLLForm* open) {
        // Calling the handler directly gives one exact tick, from 5 to 4, whatever the real timer
        // does.
        open->Timer1Timer();
        EXPECT_EQ(open->windowTitle(), "Generating (Closing in 4s)");
        open->btn2()->click();
    });
    EXPECT_EQ(form.exec(), DLLFormResult::No);
    EXPECT_FALSE(form.Timer1()->isActive());
    EXPECT_FALSE(form.Countdown().Running());
}

// Two ticks use up the period of 2, and the box closes with Ok, a result that neither of its
// buttons gives.
TEST(DialogDLLForm, ShowDLLFormWithPeriodTicksToOk)
{
    WhenOpen([](TDLLForm* form) {
        EXPECT_EQ(form->windowTitle(), "Note (Closing in 2s)");
        form->Timer1Timer();
        EXPECT_EQ(form->windowTitle(), "Note (Closing in 1s)");
        form->Timer1Timer();
    });
    EXPECT_EQ(ShowDLLForm("Note", "Message", "Yes,No", 2), DLLFormResult::Ok);
}
