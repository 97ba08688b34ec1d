/*
 * Runs handlers that throw and checks that the exception ends at the guard and is shown as one
 * error, or not at all in silent mode. RunGuarded is tried directly, and Guarded wraps a handler
 * so that it can be connected to a signal. A recorder installed through ScopedMessageService
 * receives the messages in place of a dialog. The last test covers the scope objects that put the
 * cursor and the enabled state back when a run ends or throws.
 */
#include "platform/gui/HandlerGuard.h"
#include "QtPrinters.h"
#include "engine/EngineError.h"
#include "platform/PlatformError.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace brimvale::platform;

namespace
{

struct ThrownCase {
    const char* name;
    std::function<void()> raise;
    QString shown;
};

// An exception with an empty text; the guard must then show its general sentence and not an empty
// message.
class EmptyMessage : public std::exception
{
public:
    const char* what() const noexcept override { return ""; }
};

} // namespace

TEST(HandlerGuard, EveryKindOfExceptionIsShownAsAnErrorAndStopsAtTheGuard)
{
    // The umlauts travel as UTF-8 bytes in the exception and must arrive as the same characters.
    // The thrown 42 is no std::exception, so a handler for that class alone would let it through.
    const ThrownCase cases[] = {
        {"engine", [] { throw EngineError("Unknown property \"TblFoo\"."); },
         "Unknown property \"TblFoo\"."},
        {"platform", [] { throw PlatformError("Cannot open file \"ä.txt\"."); },
         QString::fromUtf8("Cannot open file \"ä.txt\".")},
        {"standard", [] { throw std::runtime_error("müde"); }, QString::fromUtf8("müde")},
        {"standard without text", [] { throw EmptyMessage(); }, "The command failed."},
        {"anything", [] { throw 42; }, "The command failed."},
    };
    for (const ThrownCase& thrown : cases) {
        SCOPED_TRACE(thrown.name);
        RecordingMessageService recorder;
        ScopedMessageService scope(recorder);
        // Starts as true, so the false checked below can only come from RunGuarded.
        bool ok = true;
        EXPECT_NO_THROW(ok = RunGuarded(thrown.raise));
        EXPECT_FALSE(ok);
        ASSERT_EQ(recorder.count(), 1);
        EXPECT_EQ(recorder.last().text, thrown.shown);
        EXPECT_EQ(recorder.last().type, MsgDlgType::Error);
    }

    RecordingMessageService recorder;
    ScopedMessageService scope(recorder);
    bool ran = false;
    EXPECT_TRUE(RunGuarded([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(recorder.count(), 0);
}

TEST(HandlerGuard, SilentModeDropsTheExceptionWithoutAMessage)
{
    RecordingMessageService recorder;
    ScopedMessageService scope(recorder);
    EXPECT_FALSE(
        RunGuarded([] { throw EngineError("Generation failed."); }, HandlerErrors::Silent));
    // Silent mode also has to stop what is not a std::exception, and the result still tells the
    // caller that the run failed.
    EXPECT_FALSE(RunGuarded([] { throw 1; }, HandlerErrors::Silent));
    EXPECT_EQ(recorder.count(), 0);
}

TEST(HandlerGuard, AGuardedSlotKeepsTheExceptionOutOfTheSignalAndGetsItsArguments)
{
    RecordingMessageService recorder;
    ScopedMessageService scope(recorder);
    QAction action;
    action.setCheckable(true);
    QObject context;
    bool seen = false;
    // Qt does not support exceptions that leave a slot, so the wrapper has to stop them inside.
    // seen is set before the throw, which proves that the argument arrived.
    QObject::connect(&action, &QAction::triggered, &context, Guarded<bool>([&](bool down) {
        seen = down;
        throw EngineError("No project is open.");
    }));
    EXPECT_NO_THROW(action.trigger());
    EXPECT_TRUE(seen);
    EXPECT_EQ(recorder.texts(), QStringList{"No project is open."});

    QObject::connect(&action, &QAction::toggled, &context,
                     Guarded([] { throw std::runtime_error("quiet"); }, HandlerErrors::Silent));
    // toggle() emits toggled but not triggered, so only the silent slot runs and the count stays
    // at one.
    EXPECT_NO_THROW(action.toggle());
    EXPECT_EQ(recorder.count(), 1);
}

TEST(HandlerGuard, RunGuardsRestoreTheCursorAndTheButtonAlsoWhenTheRunThrows)
{
    RecordingMessageService recorder;
    ScopedMessageService scope(recorder);
    QWidget parent;
    auto* button = new QPushButton(&parent);
    QAction action;
    QPushButton alreadyOff;
    alreadyOff.setEnabled(false);
    RunGuarded([&] {
        const WaitCursor wait;
        // Qt keeps override cursors on a stack, so each object has to take off its own; one left
        // over would fail the null check after the run.
        const WaitCursor nested;
        const DisabledDuringRun buttonOff(button);
        const DisabledDuringRun actionOff(&action);
        // This button was off before the run, so it must get its old state back and not simply be
        // enabled.
        const DisabledDuringRun stillOff(&alreadyOff);
        // A failed ASSERT returns from the lambda only, so the checks behind the run are still
        // made.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(action.isEnabled());
        // The throw unwinds the lambda, so the five scope objects are destroyed before the guard
        // handles the exception.
        throw EngineError("Connect failed.");
    });
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(action.isEnabled());
    EXPECT_FALSE(alreadyOff.isEnabled());
    EXPECT_EQ(recorder.texts(), QStringList{"Connect failed."});

    // A button disabled only with its parent is enabled again on its own; one deleted during
    // the run is left alone.
    parent.setEnabled(false);
    {
        // With its parent off, the button reports itself disabled although nobody disabled it
        // directly. An object that restored that answer would leave it off once the parent is on
        // again.
        const DisabledDuringRun buttonOff(button);
    }
    parent.setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    {
        const DisabledDuringRun buttonOff(button);
        // The scope object is destroyed after the button and must not touch it. Deleting a child
        // also takes it out of its parent, so the parent does not delete it a second time.
        delete button;
    }
}
