#include "engine/NameMatcher.h"

#include <gtest/gtest.h>

using brimvale::engine::NameMatcher;

namespace
{

// Exact names first, then ignoring letter case, each entry taken once, in list order.
TEST(NameMatcherTest, ExactFirstThenIgnoringCaseAndEachEntryOnce)
{
    NameMatcher m({"Orders", "orders", "ITEMS", "Straße", "x", "X"});
    EXPECT_EQ(m.find("orders"), 1); // exact beats the earlier case-only match
    EXPECT_EQ(m.match("Orders"), 0);
    EXPECT_EQ(m.match("ORDERS"), 1); // Orders is taken: the next one equal ignoring case
    EXPECT_EQ(m.match("orders"), -1);
    EXPECT_EQ(m.match("items"), 2);
    EXPECT_EQ(m.match("STRASSE"), -1); // case only: no spelling rules
    EXPECT_EQ(m.match("STRAßE"), 3);
    EXPECT_EQ(m.match("X"), 5);
    EXPECT_EQ(m.match("X"), 4);
    EXPECT_EQ(m.match(""), -1);
    for (int i = 0; i < m.size(); ++i)
        EXPECT_TRUE(m.taken(i)) << i;
}

// The same answers as comparing with every name in turn: on a short list (scanned), on a list
// long enough to matter (hashed), and on one that grows past the short-list size by add().
TEST(NameMatcherTest, AgreesWithComparingOneByOne)
{
    for (const int count : {30, 300}) {
        for (const bool grown : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (grown ? " grown" : " built"));
            std::vector<QString> names;
            for (int i = 0; i < count; ++i)
                names.push_back((i % 3 ? QStringLiteral("Table_%1") : QStringLiteral("TABLE_%1"))
                                    .arg(i % (count * 2 / 3)));
            NameMatcher m = grown ? NameMatcher() : NameMatcher(names);
            if (grown) {
                for (const QString& name : names)
                    m.add(name);
            }
            std::vector<bool> used(names.size(), false);
            const auto slow = [&](const QString& name) {
                for (size_t i = 0; i < names.size(); ++i)
                    if (!used[i] && names[i] == name)
                        return int(i);
                for (size_t i = 0; i < names.size(); ++i)
                    if (!used[i] && names[i].compare(name, Qt::CaseInsensitive) == 0)
                        return int(i);
                return -1;
            };
            for (int i = 0; i < count * 4 / 3; ++i) {
                const QString name =
                    (i % 2 ? QStringLiteral("table_%1") : QStringLiteral("Table_%1"))
                        .arg(i % (count * 5 / 6));
                const int expected = slow(name);
                ASSERT_EQ(m.match(name), expected) << name.toStdString();
                if (expected >= 0)
                    used[size_t(expected)] = true;
            }
        }
    }
}

} // namespace
