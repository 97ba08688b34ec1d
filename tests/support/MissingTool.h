#pragma once

// A tool a test needs and the machine lacks (node, its tools, sassc, an ODBC driver, a database
// server): the test skips on a developer's machine, but in CI (CI=true), which installs every
// one of them, the test fails and names what is missing, so that no group of tests is skipped
// unseen.

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>

namespace brimvale::test
{

inline bool InCi()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return ci == "true" || ci == "1" || ci == "yes";
}

inline std::string MissingToolText(const std::string& what)
{
    return InCi() ? "CI lacks a tool the tests need: " + what : what;
}

} // namespace brimvale::test

// Ends the test: skipped, or failed in CI; `what` says what is missing. More text may follow
// with <<.
#define BRIMVALE_MISSING_TOOL(what)                                                                \
    return ::testing::internal::AssertHelper(                                                      \
               ::brimvale::test::InCi() ? ::testing::TestPartResult::kFatalFailure                 \
                                        : ::testing::TestPartResult::kSkip,                        \
               __FILE__, __LINE__, ::brimvale::test::MissingToolText(what).c_str()) =              \
               ::testing::Message()
