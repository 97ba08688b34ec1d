/*
 * Checks message dialogs without opening one. The first tests cover the helpers that choose the
 * buttons and fill in the text. The later ones install a recorder as the message service, which
 * keeps each request and answers from a queue, or with the default button when the queue is empty.
 */
#include "platform/gui/MessageService.h"

#include <gtest/gtest.h>

TEST(MessageService, ButtonsAreCreatedInFixedOrderWithTheirCaptionsAndResults)
{
    // The flags are combined in the reverse of the expected order, which shows that createdButtons
    // sets the order itself.
    const MsgDlgButtons all = MsgDlgButtons(MsgDlgButton::Help) | MsgDlgButton::All |
                              MsgDlgButton::Ignore | MsgDlgButton::Retry | MsgDlgButton::Abort |
                              MsgDlgButton::Cancel | MsgDlgButton::OK | MsgDlgButton::No |
                              MsgDlgButton::Yes;
    QStringList captions;
    QList<int> results;
    for (MsgDlgButton button : createdButtons(all)) {
        captions << standardButtonCaption(button);
        results << buttonResult(button);
    }
    EXPECT_EQ(captions, (QStringList{"&Yes", "&No", "OK", "Cancel", "Abort", "&Retry", "&Ignore",
                                     "&All", "&Help"}));
    // The numbers line up with the captions above, so Yes is 6, No is 7 and Help is 0.
    EXPECT_EQ(results, (QList<int>{6, 7, 1, 2, 3, 4, 5, 8, 0}));
    EXPECT_TRUE(createdButtons({}).empty());
}

TEST(MessageService, FormatSubstitutesInOrderAndKeepsUnmatchedPercentSigns)
{
    EXPECT_EQ(formatMessageText("is %s but %s.", {"adInteger", "adVarWChar"}),
              "is adInteger but adVarWChar.");
    // %d takes the next argument as text just like %s, while a doubled percent sign gives one and
    // uses up no argument.
    EXPECT_EQ(formatMessageText("100%% of %d", {"7"}), "100% of 7");
    // A percent sign before a blank is no placeholder, and %s stays as written when no argument is
    // left for it.
    EXPECT_EQ(formatMessageText("50% done, %s", {}), "50% done, %s");
    EXPECT_EQ(formatMessageText("trailing %", {"x"}), "trailing %");
}

TEST(MessageService, StandardDialogsReachTheInstalledServiceWithExactContent)
{
    RecordingMessageService recorder;
    {
        ScopedMessageService scope(recorder);
        ShowError("Failed to create /tmp/x");
        ShowWarning("Careful");
        ShowInformation("Done 100%");
        EXPECT_EQ(AskYesNo("Continue?"), mrYes); // default button 0: Yes
        EXPECT_EQ(AskYesNo("Really?", 1), mrNo); // default button 1: No
        // The default is an index into the buttons shown: 2 is the third of Yes, No and Cancel.
        EXPECT_EQ(AskYesNoCancel("Save?", 2), mrCancel);
        recorder.answer(mrNo);
        EXPECT_EQ(AskYesNo("Queued?"), mrNo); // a queued answer wins
        // Help alone offers nothing to answer with, and the recorder then returns mrOk.
        EXPECT_EQ(ShowMessageDialog("Help only", MsgDlgType::Custom, MsgDlgButton::Help), mrOk);
    }
    EXPECT_NE(&messages(),
              static_cast<MessageService*>(&recorder)); // the scope restored the previous service

    // Asserted first because the indexes below need the entries: three notices, four questions and
    // the Help dialog.
    ASSERT_EQ(recorder.count(), 8);
    const auto& r = recorder.requests();
    EXPECT_EQ(r[0].text, "Failed to create /tmp/x");
    EXPECT_EQ(r[0].type, MsgDlgType::Error);
    EXPECT_EQ(r[0].buttons, mbOK);
    EXPECT_EQ(r[0].origin, MessageOrigin::StandardDialog);
    EXPECT_EQ(r[1].type, MsgDlgType::Warning);
    EXPECT_EQ(r[2].type, MsgDlgType::Information);
    EXPECT_EQ(r[2].text, "Done 100%");
    EXPECT_EQ(r[3].type, MsgDlgType::Confirmation);
    EXPECT_EQ(r[3].buttons, mbYesNo);
    EXPECT_EQ(r[5].buttons, mbYesNoCancel);
    // The one queued answer was used up by the question it was meant for.
    EXPECT_EQ(recorder.pendingAnswers(), 0);
}

TEST(MessageService, TickingTheBoxActsOnlyWhenTheRequestShowsIt)
{
    RecordingMessageService recorder;
    // One answer for each request below, both asking for the box to be ticked.
    recorder.answer(mrOk, true);
    recorder.answer(mrOk, true);

    MessageRequest withBox;
    withBox.showAgainBox = true;
    recorder.execute(withBox);
    // The tick comes back through the request itself: execute turns showAgain to false, and the
    // request without a box keeps it true.
    EXPECT_FALSE(withBox.showAgain);

    MessageRequest withoutBox;
    recorder.execute(withoutBox);
    EXPECT_TRUE(withoutBox.showAgain);
}
