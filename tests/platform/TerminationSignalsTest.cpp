#include "platform/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using brimvale::platform::TerminationSignals;

// A signal that ends the program from outside reaches it as a Qt signal, on its own thread, once
// the handler has returned; with the object gone the signal takes its default action again.
TEST(TerminationSignals, EachEndingSignalArrivesAsAQtSignal)
{
    {
        TerminationSignals terminations;
        QSignalSpy spy(&terminations, &TerminationSignals::Terminated);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
            spy.clear();
            ASSERT_EQ(std::raise(signal), 0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, 60000)) << signal;
            EXPECT_EQ(spy.value(0).value(0).toInt(), signal);
        }
    }
    struct sigaction now = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
