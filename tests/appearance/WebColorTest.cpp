/*
 * Checks the conversion between colour texts and integers, the generated palettes, and the picker
 * form that uses them. The form tests hand the dialog a callback that receives the live form,
 * drives it and returns its result; Execute then yields the text to compare. Their fixture shares
 * one settings store, so the palette left by one run opens the next, and one message recorder. The
 * last test places a form directly on a small screen.
 */
#include "appearance/WebColorForm.h"
#include "appearance/WebColors.h"
#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace brimvale::appearance;

namespace
{

// sendEvent delivers the key before it returns, so the caller can read the form's result straight
// afterwards.
void Press(QWidget& widget, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(WebColorsTest, TextsAndPalettes)
{
    // Red sits in the lowest byte: 0x0080ff is red ff, green 80 and blue 00, hence "#ff8000".
    EXPECT_EQ(WebColorToText(0x0080ff), "#ff8000");
    EXPECT_EQ(WebTextToColor("#ff8000"), 0x0080ff);
    // The leading character need not be "#", and hex digits count in either case.
    EXPECT_EQ(WebTextToColor("xAbCdEf"), 0xefcdab);
    // A short text fills from red on, leaving green and blue at zero.
    EXPECT_EQ(WebTextToColor("#ff"), 0xff);
    EXPECT_THROW(WebTextToColor("#12345g"), brimvale::platform::PlatformError);
    EXPECT_THROW(WebTextToColor("# 23456"), brimvale::platform::PlatformError);

    ColorArray colors{};
    // A marker value, to tell entries the palette leaves alone from entries it sets to zero.
    colors.fill(0x123456);
    CreateColor(PaletteType::pSafe, colors);
    // The index is 36 * green + 6 * red + blue in steps of 0x33, so 215 = 180 + 30 + 5 is white.
    EXPECT_EQ(colors[1], 0x330000);  // blue varies fastest
    EXPECT_EQ(colors[6], 0x000033);  // then red
    EXPECT_EQ(colors[36], 0x003300); // green slowest
    EXPECT_EQ(colors[215], 0xffffff);
    EXPECT_EQ(colors[216], 0x123456); // left as it was

    CreateColor(PaletteType::pNamed, colors);
    ASSERT_EQ(NamedColors().size(), 140u);
    EXPECT_EQ(NamedColors()[0].name, "White");
    EXPECT_EQ(NamedColors()[15].name, "AliceBlue");
    EXPECT_EQ(colors[139], WebTextToColor("#9acd32")); // YellowGreen
    // Unlike the safe palette, this one zeroes the entries behind its last colour.
    EXPECT_EQ(colors[140], 0);
    EXPECT_EQ(colors[269], 0);
    EXPECT_EQ(NamedColorName(WebTextToColor("#ff00ff")), "Magenta");
    EXPECT_EQ(NamedColorName(WebTextToColor("#9fafdf")), "NavyBlue");
    EXPECT_EQ(NamedColorName(WebTextToColor("#000080")), "Navy");
    EXPECT_EQ(NamedColorName(0x010203), "");

    CreateColor(PaletteType::pGray, colors);
    EXPECT_EQ(colors[255], 0xffffff);
    EXPECT_EQ(colors[128], 0x808080);
    EXPECT_EQ(colors[256], 0);
    EXPECT_EQ(PaletteRows(PaletteType::pNamed), 8);
}

namespace
{

class WebColorFormTest : public ::testing::Test
{
protected:
    WebColorFormTest() : m_store(m_dir.filePath("settings.ini")), m_scoped(m_messages) {}

    // The order matters: m_store needs the directory's path and m_scoped needs m_messages, and
    // both are destroyed before what they use.
    QTemporaryDir m_dir;
    brimvale::platform::SettingsStore m_store;
    RecordingMessageService m_messages;
    ScopedMessageService m_scoped;
};

} // namespace

TEST_F(WebColorFormTest, SwatchesTextAndKeysDecideTheResult)
{
    TWebColordlg dialog;
    dialog.RegPath = &m_store;
    dialog.ScreenLeft = 100;
    dialog.ScreenTop = 100;

    // Moving over a swatch names it; releasing takes it.
    dialog.Run = [](TWebColorForm& form) {
        form.show();
        EXPECT_EQ(form.cxTabControl1()->currentIndex(), 0);
        EXPECT_EQ(form.ColorList()[215]->Color(), 0xffffff); // the browser-safe palette is set up
        // As wide as the swatches, wider when the font needs it for the tabs: no tab is cut.
        const int width = std::max(207, form.cxTabControl1()->sizeHint().width());
        EXPECT_EQ(form.width(), width);
        for (int i = 0; i < form.cxTabControl1()->count(); ++i)
            EXPECT_LE(form.cxTabControl1()->tabRect(i).right(), form.cxTabControl1()->width());
        form.cxTabControl1()->setCurrentIndex(1);
        EXPECT_EQ(form.size(), QSize(width, form.size().height()));
        form.SwatchMouseMove(form.ColorList()[11]);
        EXPECT_EQ(form.Label1()->text(), "Magenta");
        form.SwatchMouseMove(form.ColorList()[11]); // the same colour: nothing changes
        form.SwatchMouseUp(form.ColorList()[11]);
        return form.result();
    };
    EXPECT_EQ(dialog.Execute("#123456"), "#ff00ff");
    // The palette shown at closing is the next one's.
    EXPECT_EQ(m_store.ReadInteger("Common", "Palette", 0), 1);

    // Esc returns the starting text even after typing; a bad text shows the box and OK keeps
    // the text as typed.
    QString shown;
    dialog.Run = [&shown](TWebColorForm& form) {
        form.show();
        EXPECT_EQ(form.cxTabControl1()->currentIndex(), 1);
        shown = form.Edit1()->text();
        form.Edit1()->setText("#00ff00");
        Press(form, Qt::Key_Escape);
        return form.result();
    };
    EXPECT_EQ(dialog.Execute("#123456"), "#123456");
    EXPECT_EQ(shown, "#123456");
    EXPECT_EQ(dialog.Execute(), "");
    // The box shows black for an empty start, yet Esc returns the empty text, not the one
    // displayed.
    EXPECT_EQ(shown, "#000000");
    EXPECT_EQ(m_messages.count(), 0);

    dialog.Run = [](TWebColorForm& form) {
        form.show();
        form.Edit1()->setText("#12x456");
        Press(form, Qt::Key_Return);
        return form.result();
    };
    EXPECT_EQ(dialog.Execute(), "#12x456");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "\"#12x456\" is not a valid color.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);

    EXPECT_THROW(dialog.Execute("#zz0000"), brimvale::platform::PlatformError);
}

TEST_F(WebColorFormTest, WindowStaysOnTheScreen)
{
    struct Case {
        int left, top;
        QPoint expected; // on a 1000 x 800 screen with a 40-pixel taskbar
    };
    TWebColorForm form(&m_store);
    form.SetScreenArea(QRect(0, 0, 1000, 800), 40);
    form.FOffsetY = 20;
    form.ArrangeControls(12);
    const int height = form.height();
    // The usable bottom is 800 - 40 = 760. With a height of 300, a top of 461 would end at 761, so
    // the form jumps up by 300 + 20 to 141; a top of 460 ends exactly at 760 and stays. On the
    // right the form is only pushed back to the edge.
    const Case cases[] = {
        {100, 100, {100, 100}},
        {900, 100, {1000 - form.width(), 100}},
        {100, 760 - height + 1, {100, 760 - height + 1 - (height + 20)}},
        {100, 760 - height, {100, 760 - height}},
    };
    for (const Case& c : cases) {
        form.FLeft = c.left;
        form.FTop = c.top;
        // Placement starts from FLeft and FTop each time, so one case does not shift the next.
        form.cxTabControl1Change();
        EXPECT_EQ(form.pos(), c.expected) << c.left << "," << c.top;
    }
}
