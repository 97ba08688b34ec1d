/*
 * Checks the messages a user can silence, kept as one flag per id where true means the message is
 * still shown. ShowAgainFlags looks at the flag first and, for a silenced id, returns without
 * reaching the message service. Otherwise it shows the box with its check box unticked and stores
 * the answer under that id. The tests replace the service with a recorder, a throwing one or the
 * real shell one, while the last group checks the table of texts by id.
 */
#include "platform/gui/MessageService.h"
#include "shell/MessageBox.h"
#include "shell/ShellMessageService.h"
#include "shell/ShowAgainMessages.h"
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace
{

// The flags work through m_box, so it is declared before them. All members are new for each test,
// so an id silenced in one does not stay silent in the next.
class ShowAgainTest : public ::testing::Test
{
protected:
    RecordingMessageService m_recorder;
    ScopedMessageService m_scope{m_recorder};
    ThvMessageBoxDlg m_box;
    ShowAgainFlags m_flags{m_box};
};

// Answers like a service whose window failed.
class ThrowingService : public MessageService
{
public:
    int execute(MessageRequest& request) override
    {
        // Set before the throw, so a test can tell whether the answer is kept although the call
        // fails.
        request.showAgain = false;
        throw std::runtime_error("no window");
    }
};

} // namespace

TEST_F(ShowAgainTest, ShowsWithBoxAndSilencesOnlyTheTickedId)
{
    // The second argument stands for a ticked box. It serves one call: the later message 49 gets
    // an unticked answer.
    m_recorder.answer(mrOk, true);
    m_flags.ShowAgainMessage(18, MsgDlgType::Information, "Same text");
    ASSERT_EQ(m_recorder.count(), 1);
    const MessageRequest& shown = m_recorder.last();
    EXPECT_EQ(shown.text, "Same text");
    EXPECT_EQ(shown.type, MsgDlgType::Information);
    EXPECT_EQ(shown.buttons, mbOK);
    EXPECT_TRUE(shown.showAgainBox);
    // The recorder holds the request as it arrived. The tick shows up in the flag, not here.
    EXPECT_TRUE(shown.showAgain); // the box starts unticked
    EXPECT_FALSE(m_flags.flag(18));

    m_flags.ShowAgainMessage(18, MsgDlgType::Information, "Same text");
    EXPECT_EQ(m_recorder.count(), 1); // silenced: nothing shown
    EXPECT_FALSE(m_flags.flag(18));

    m_flags.ShowAgainMessage(49, MsgDlgType::Warning, "Same text");
    EXPECT_EQ(m_recorder.count(), 2); // another id with the same text still shows
    EXPECT_EQ(m_recorder.last().type, MsgDlgType::Warning);
    EXPECT_TRUE(m_flags.flag(49)); // not ticked: stays on
}

TEST_F(ShowAgainTest, FlagsStartTrueAndAStoredFalseStaysSilent)
{
    for (int id = ShowAgainId::First; id <= ShowAgainId::Last; ++id)
        EXPECT_TRUE(m_flags.flag(id)) << id;
    m_flags.setFlag(7, false);
    // The flag is checked before anything is sent, and a skipped message does not switch it back
    // on.
    m_flags.ShowAgainMessage(7, MsgDlgType::Warning, "x");
    EXPECT_EQ(m_recorder.count(), 0);
    EXPECT_FALSE(m_flags.flag(7));
}

TEST_F(ShowAgainTest, YesNoQuestionTickedAndAnsweredNoIsSkippedLater)
{
    const QString text = showAgainText(ShowAgainId::DestinationNotUnderRoot);
    m_box.setShowAgain(false); // left over from an earlier call: reset before asking
    m_recorder.answer(mrNo, true);
    EXPECT_EQ(m_flags.AskShowAgain(22, MsgDlgType::Warning, text), std::optional<int>(mrNo));
    EXPECT_TRUE(m_recorder.last().showAgain);
    EXPECT_EQ(m_recorder.last().buttons, mbYesNo);
    EXPECT_FALSE(m_flags.flag(22));
    // nullopt means the question was not asked. The earlier No is not repeated, so the caller has
    // to decide what a skipped question means.
    EXPECT_EQ(m_flags.AskShowAgain(22, MsgDlgType::Warning, text), std::nullopt);
    EXPECT_EQ(m_recorder.count(), 1);
}

TEST_F(ShowAgainTest, FlagIsStoredEvenWhenTheCallThrows)
{
    ThrowingService failing;
    // Takes over from the fixture's recorder until the end of the test. Declared after failing, it
    // is destroyed before it.
    ScopedMessageService scope(failing);
    EXPECT_THROW(m_flags.AskShowAgain(42, MsgDlgType::Confirmation, "q"), std::runtime_error);
    // The exception reaches the caller, yet the flag was stored on the way out.
    EXPECT_FALSE(m_flags.flag(42));
}

TEST_F(ShowAgainTest, RealBoxTickedAndClosedWithOkSilencesTheId)
{
    ShellMessageService shell;
    ScopedMessageService scope(shell);
    brimvale::test::OnNextModalDialog([](QDialog* dialog) {
        // The tick has to come before OK, because OK ends the dialog.
        dialog->findChild<QCheckBox*>("ShowAgainCheckBox")->click();
        dialog->findChild<QPushButton*>("btnOK")->click();
    });
    m_flags.ShowAgainMessage(2, MsgDlgType::Warning, showAgainText(2));
    EXPECT_FALSE(m_flags.flag(2));
}

TEST(ShowAgainTexts, EveryUsedIdHasATextAndTheFreeIdsNone)
{
    // The gaps, such as 5, 8 and 46, are free ids. Adding or dropping a message means changing
    // this set too, as the loop checks both directions.
    const std::set<int> used = {2,  3,  4,  6,  7,  9,  10, 11, 12, 13, 14, 18, 19,
                                22, 23, 24, 25, 27, 28, 29, 32, 33, 34, 35, 36, 37,
                                38, 39, 40, 41, 42, 43, 44, 45, 47, 48, 49};
    for (int id = ShowAgainId::First; id <= ShowAgainId::Last; ++id) {
        EXPECT_EQ(isShowAgainIdUsed(id), used.count(id) == 1) << id;
        EXPECT_EQ(showAgainText(id).isEmpty(), used.count(id) == 0) << id;
    }
    EXPECT_FALSE(isShowAgainIdUsed(0));
    EXPECT_FALSE(isShowAgainIdUsed(50));
    EXPECT_FALSE(showAgainText(40, 1).isEmpty());
    // 37 ids are in use, so the table holds 38 entries.
    EXPECT_EQ(showAgainTexts().size(), used.size() + 1); // id 40 has two texts
}

TEST(ShowAgainTexts, PlaceholdersAreFilledOnlyWhereTheTextNamesAValue)
{
    for (const ShowAgainText& entry : showAgainTexts()) {
        // Ids 9 and 27 take two values, 12 takes one and the others none. A text with a different
        // number of %s would no longer match the arguments passed for it.
        const int expected = entry.id == 9 || entry.id == 27 ? 2 : entry.id == 12 ? 1 : 0;
        EXPECT_EQ(int(entry.text.count("%s")), expected) << entry.id;
    }
    // Arguments fill the placeholders in order, so the first is the User ID type and the second
    // the parent's.
    EXPECT_EQ(showAgainMessageText(27, {"adInteger", "adVarWChar"}),
              "Data types not matching. The data type of User ID field is adInteger but that of "
              "Parent User ID field\r\nis adVarWChar. Please make sure they are both string or "
              "both numeric.");
    EXPECT_EQ(showAgainMessageText(12, {"CategoryID"}).left(40),
              "The selected parent field 'CategoryID' h");
}

TEST(ShowAgainTexts, ExpressionHintsNameTheirProperty)
{
    EXPECT_EQ(expressionHintText(43),
              "Make sure that 'Default value' is a valid VBScript expression. If it is a string, "
              "it must be double-quoted.");
    // The quoting advice follows the language: JavaScript hints allow single or double quotes,
    // VBScript hints ask for double quotes.
    EXPECT_EQ(expressionHintText(39),
              "Make sure that 'Arguments (client-side)' is a valid JavaScript expression. If it "
              "is a string, it must be single-quoted or double-quoted.\r\n"
              "The arguments are used for client-side validation function and are applicable to "
              "Regular Expression or custom validation functions only.\r\n"
              "If validating by Regular Expression, the argument must be the pattern to match.");
    EXPECT_TRUE(expressionHintText(38).startsWith(
        "Make sure that 'Arguments (server-side)' is a valid VBScript expression."));
    EXPECT_TRUE(expressionHintText(38).contains("used for server-side validation"));
    // For an expression id both functions must give the same text, so the wording cannot drift
    // apart.
    EXPECT_EQ(showAgainText(45), expressionHintText(45));
    EXPECT_TRUE(showAgainText(45).contains("'Search default value 2'"));
}
