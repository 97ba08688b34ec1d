/*
 * Tests the About component and the modal form it opens, from the formatted memory and system
 * texts to the result of closing the form. Execute blocks in the form's own event loop, so a test
 * first schedules an action with WhenOpen; a timer then runs it inside that loop, where it
 * inspects the form and closes it. The order matters: scheduled after Execute, the action would
 * never be reached. The application title is shared by the process, so tests that change it put it
 * back through a guard object.
 */
#include "shell/AboutDialog.h"

#include "platform/gui/MessageService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace
{

// Runs `act` on the modal About form once it is open.
void WhenOpen(std::function<void(TfrmAboutDlg*)> act)
{
    // The timer has no parent and frees itself with deleteLater once the form has been found. It
    // stops before the action runs, so the action cannot be started a second time.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        // Before the form opens there is no active modal widget, or one of another type; the cast
        // then gives null and the next tick tries again.
        if (auto* form = qobject_cast<TfrmAboutDlg*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(form);
        }
    });
    poll->start();
}

QPixmap RedIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    return pixmap;
}

// The application title for the duration of a test.
class AppTitle
{
public:
    // The old title is read in the initializer list, before the body replaces it. The destructor
    // puts it back even when a failed assertion leaves the test early.
    explicit AppTitle(const QString& title) : m_old(ApplicationTitle())
    {
        SetApplicationTitle(title);
    }
    ~AppTitle() { SetApplicationTitle(m_old); }

private:
    QString m_old;
};

} // namespace

TEST(DialogAbout, MemoryTextInKilobytesWithLocaleGrouping)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Bytes are divided by 1024 and rounded down: 2147483648 gives 2097152, and 1023 gives 0.
    EXPECT_EQ(AboutTexts::PhysicalMemoryText(2147483648ULL, english), "2,097,152 KB");
    EXPECT_EQ(AboutTexts::PhysicalMemoryText(1023, english), "0 KB");
    EXPECT_EQ(AboutTexts::PhysicalMemoryText(17179869184ULL * 4, english), "67,108,864 KB");
    QLocale noGrouping = english;
    noGrouping.setNumberOptions(QLocale::OmitGroupSeparator); // grouping is the rule here
    EXPECT_EQ(AboutTexts::PhysicalMemoryText(2147483648ULL, noGrouping), "2,097,152 KB");
    EXPECT_EQ(AboutTexts::PhysicalMemoryText(2147483648ULL, QLocale(QLocale::German)),
              "2.097.152 KB");
    EXPECT_GT(AboutTexts::TotalPhysicalMemory(), 0u);

    EXPECT_EQ(AboutTexts::OsVersionText("Windows 7", "Service Pack 1"),
              "Windows 7 (Service Pack 1)");
    EXPECT_EQ(AboutTexts::OsVersionText("Windows 10", ""), "Windows 10");
}

TEST(DialogAbout, DefaultsAndHintRule)
{
    TBVCustomAboutDialog about;
    EXPECT_EQ(about.PhysicalMem(), "Physical Memory Available to Windows:");
    EXPECT_FALSE(about.ShowHint());
    EXPECT_TRUE(about.Icon().isNull());
    // Setting a hint also switches its display on, and clearing it switches the display off, with
    // no call to SetShowHint.
    about.SetHint("Our logo");
    EXPECT_TRUE(about.ShowHint());
    about.SetHint("");
    EXPECT_FALSE(about.ShowHint());
    // setProperty returns true just for a property declared on the class, so this also proves that
    // AppName can be set by name.
    EXPECT_TRUE(about.setProperty("AppName", "Brimvale v2018.0.5"));
    EXPECT_EQ(about.AppName(), "Brimvale v2018.0.5");
}

TEST(DialogAbout, ShowsTheComponentTexts)
{
    AppTitle title("Brimvale 2018");
    TBVCustomAboutDialog about;
    about.SetCaption("About Brimvale");
    about.SetAppName("Brimvale v2018.0.5");
    about.SetCopyright("Copyright (C) 2018 The Brimvale developers");
    about.SetExtraInfo("Line one\nLine two");
    about.SetIcon(QIcon(RedIcon()));
    about.SetHint("Brimvale");
    about.SetPhysicalMem("Physical memory:");
    QStringList events;
    QObject::connect(&about, &TBVCustomAboutDialog::OnExecute, &about,
                     [&events] { events << "execute"; });
    QObject::connect(&about, &TBVCustomAboutDialog::OnExecuted, &about,
                     [&events] { events << "executed"; });

    WhenOpen([&events](TfrmAboutDlg* form) {
        events << "shown";
        EXPECT_EQ(form->windowTitle(), "About Brimvale");
        EXPECT_EQ(form->size(), QSize(372, 258));
        EXPECT_EQ(form->lblApplicationName()->text(), "Brimvale v2018.0.5");
        EXPECT_EQ(form->lblCopyright()->text(), "Copyright (C) 2018 The Brimvale developers");
        EXPECT_EQ(form->lblExtraInformation()->text(), "Line one\nLine two");
        EXPECT_EQ(form->lblPhysicalMemory()->text(), "Physical memory:");
        // The amount of memory differs between machines, so the label is compared with the same
        // calculation instead of a fixed text.
        EXPECT_EQ(form->lblPhMem()->text(),
                  AboutTexts::PhysicalMemoryText(AboutTexts::TotalPhysicalMemory()));
        EXPECT_EQ(form->lblTargetOS()->text(), form->GetWindowsVersionStr());
        EXPECT_FALSE(form->lblTargetOS()->text().isEmpty());
        // The icon is one solid colour, so a single pixel from the middle is enough to recognise
        // it.
        EXPECT_EQ(form->ImgIcon()->pixmap().toImage().pixelColor(16, 16), QColor(Qt::red));
        EXPECT_EQ(form->ImgIcon()->toolTip(), "Brimvale");
        EXPECT_TRUE(form->btnOk()->isDefault());
        // The action must close the form; otherwise Execute would not return.
        form->btnOk()->click();
    });
    EXPECT_TRUE(about.Execute());
    // OnExecute is emitted before the form appears and OnExecuted after it has closed.
    EXPECT_EQ(events, QStringList({"execute", "shown", "executed"}));
}

TEST(DialogAbout, EmptyNameAndCaptionFallBackToApplicationTitle)
{
    AppTitle title("Brimvale 2018");
    TBVCustomAboutDialog about;
    about.SetShowHint(false);
    WhenOpen([](TfrmAboutDlg* form) {
        // With no name set, the label shows the application title; with no caption, the window
        // title is "About " followed by it.
        EXPECT_EQ(form->lblApplicationName()->text(), "Brimvale 2018");
        EXPECT_EQ(form->windowTitle(), "About Brimvale 2018");
        EXPECT_EQ(form->ImgIcon()->toolTip(), "");
        form->btnOk()->click();
    });
    EXPECT_TRUE(about.Execute());
}

TEST(DialogAbout, EscapeIsOkButClosingTheWindowIsNot)
{
    TBVCustomAboutDialog about;
    WhenOpen([](TfrmAboutDlg* form) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key goes to the widget with the focus, as a real key press would, and travels up to
        // the form if that widget does not handle it.
        QApplication::sendEvent(form->focusWidget() ? form->focusWidget() : form, &esc);
    });
    EXPECT_TRUE(about.Execute());

    WhenOpen([](TfrmAboutDlg* form) { form->close(); });
    // Closing the window counts as a cancel, so the result differs from the one for Escape.
    EXPECT_FALSE(about.Execute());
}
