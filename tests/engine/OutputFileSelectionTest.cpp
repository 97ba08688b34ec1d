/*
 * Checks the text form of a list of output file choices, each an id with a number, by formatting
 * and parsing it back and by parsing text with bad entries.
 */
#include "engine/OutputFileSelection.h"

#include <gtest/gtest.h>

using brimvale::engine::FormatOutputFileList;
using brimvale::engine::OutputFileChoice;
using brimvale::engine::ParseOutputFileList;

TEST(OutputFileSelection, IdsWithCommasEqualsBlanksAndQuotesSurviveARoundTrip)
{
    const QList<OutputFileChoice> choices{{"customerslist.asp", 1}, {"a,b.asp", 3},
                                          {"x=y.asp", 2},           {"my page.asp", 0},
                                          {"say \"hi\".asp", 1},    {"js/ew.js", 1}};
    const QString text = FormatOutputFileList(choices);
    EXPECT_EQ(ParseOutputFileList(text), choices) << text.toStdString();
    // Quotes go round the whole entry, and only where needed: "x=y.asp=2" stays bare, so the last
    // equals sign must separate id from number.
    EXPECT_TRUE(text.startsWith("customerslist.asp=1,\"a,b.asp=3\",x=y.asp=2,"));
    EXPECT_EQ(FormatOutputFileList({}), "");
    EXPECT_TRUE(ParseOutputFileList("").isEmpty());
}

TEST(OutputFileSelection, MalformedEntriesAreSkipped)
{
    // A bad entry is dropped alone and parsing goes on: no equals sign, empty id, 7, a letter or
    // no number.
    const QList<OutputFileChoice> parsed =
        ParseOutputFileList("a.asp=1,noequals,=1,b.asp=7,c.asp=x,d.asp=2,e.asp=");
    EXPECT_EQ(parsed, (QList<OutputFileChoice>{{"a.asp", 1}, {"d.asp", 2}}));
    EXPECT_TRUE(parsed[0].output());
    EXPECT_FALSE(parsed[0].noHeaderFooter());
    EXPECT_TRUE(parsed[1].noHeaderFooter());
}
