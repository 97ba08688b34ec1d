// Permission texts, the level list's rules and the user-level name checks.

#include "configuration/TableSecurity.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

using namespace brimvale::configuration;

namespace
{

// Flattens a list to text such as "Default=8|Clerk=104". Order and letter case are kept, so
// comparing the text checks both.
QString Names(const LevelPermitList& list)
{
    QStringList parts;
    for (const LevelPermit& entry : list)
        parts << QStringLiteral("%1=%2").arg(entry.name).arg(entry.permit);
    return parts.join(u'|');
}

} // namespace

TEST(PermissionText, ReadsAndWritesTheStoredForm)
{
    // The leading number is not kept on reading; writing numbers the entries from 0 by position,
    // so 5 and 9 become 0 and 1. Items may be separated by semicolons or line breaks, and empty
    // items are skipped.
    const struct {
        const char* text;
        const char* parsed;
        const char* written;
    } cases[] = {
        {"0,\"Default\",0", "Default=0", "0,\"Default\",0"},
        {"5,\"Default\",8;9,\"Clerk\",104", "Default=8|Clerk=104",
         "0,\"Default\",8;1,\"Clerk\",104"},
        {"0,\"Default\",0;  1,\"Clerk\",1", "Default=0|Clerk=1", "0,\"Default\",0;1,\"Clerk\",1"},
        {"0,\"A, B\",4", "A, B=4", "0,\"A, B\",4"},
        {"0,\"Say \"\"hi\"\"\",2", "Say \"hi\"=2", "0,\"Say \"\"hi\"\"\",2"},
        {"0,\"Default\",0\r\n1,\"Clerk\",8;;", "Default=0|Clerk=8",
         "0,\"Default\",0;1,\"Clerk\",8"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const LevelPermitList list = ReadPermissionText(c.text);
        EXPECT_EQ(Names(list), c.parsed) << c.text;
        EXPECT_EQ(WritePermissionText(list), c.written) << c.text;
    }
}

TEST(PermissionText, RefusesItemsThatCannotBeRead)
{
    // A permission must be a whole number, so "2z" is refused. One bad item fails the whole text,
    // even when the item before it is good.
    for (const char* text : {"0,\"Default\",x", "0,\"Default\"", "0,\"A\",1;1,\"B\",2z"})
        EXPECT_THROW(ReadPermissionText(text), brimvale::platform::PlatformError) << text;
}

TEST(PermissionText, EmptyTextStoresTheDefault)
{
    // The two setters treat empty input differently: empty text stores the Default entry, while an
    // empty list stores empty text.
    TTableSecurity security;
    EXPECT_TRUE(security.SecurityAsStringList().empty());
    security.SetSecurityAsString("");
    EXPECT_EQ(security.SecurityAsString(), "0,\"Default\",0");
    EXPECT_EQ(Names(security.SecurityAsStringList()), "Default=0");
    security.SetSecurityAsStringList({});
    EXPECT_EQ(security.SecurityAsString(), "");
}

TEST(LevelList, NormalisesForTheTree)
{
    // Default is put first, and added with permission 0 if missing. Names match without regard to
    // case: "DEFAULT" keeps its 4 but is respelled, and "administrator" is dropped, as is
    // "Anonymous".
    const struct {
        LevelPermitList in;
        const char* out;
    } cases[] = {
        {{}, "Default=0"},
        {{{"Clerk", 8}}, "Default=0|Clerk=8"},
        {{{"Clerk", 8}, {"DEFAULT", 4}, {"administrator", 111}, {"Anonymous", 1}},
         "Default=4|Clerk=8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(NormaliseLevelList(c.in)), c.out);
}

TEST(LevelList, ReconcilesWithTheTreeOrder)
{
    const LevelPermitList list{
        {"Default", 1}, {"Manager", 2}, {"Anonymous", 4}, {"Clerk", 8}, {"Gone", 16}};
    // Permissions follow the name, not the position: Manager moves from second to third and keeps
    // 2. New starts at 0, and entries absent from the name list are dropped.
    EXPECT_EQ(Names(ReconcileLevels(list, {"Default", "Clerk", "Manager", "New"})),
              "Default=1|Clerk=8|Manager=2|New=0");
}

TEST(LevelList, StaticUserValuesNumberTheLevels)
{
    // Two fixed entries come first, then the levels numbered from 0 by position, so reordering the
    // names changes their values.
    EXPECT_EQ(StaticUserValues({"Default", "Clerk", "Manager"}),
              "\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n\"0\",\"Default\"\r\n"
              "\"1\",\"Clerk\"\r\n\"2\",\"Manager\"\r\n");
    // Two fixed entries and three levels make five line breaks, because the last line ends with
    // one too.
    EXPECT_EQ(StaticUserValues({"Default", "Clerk", "Manager"}).count("\r\n"), 5);
}

TEST(LevelNames, NewLevelChecks)
{
    const QStringList existing{"Default", "Clerk"};
    // Names are trimmed before the check, and the message shows the trimmed form. The character
    // check runs even with checkExist false. "administrator" is refused although the list lacks
    // it, but passes when the list is empty or checkExist is false.
    const struct {
        const char* name;
        QStringList others;
        bool checkExist;
        const char* error;
    } cases[] = {
        {"   ", existing, true, "Description is blank."},
        {"New;One", existing, true, "Please use alphanumeric characters only."},
        {"a,b", {}, false, "Please use alphanumeric characters only."},
        {"CLERK", existing, true, "User level \"CLERK\" already exists."},
        {" Clerk ", existing, true, "User level \"Clerk\" already exists."},
        {"administrator", existing, true, "User level \"administrator\" already exists."},
        {"Administrator", {}, true, ""},
        {"Administrator", existing, false, ""},
        {"Manager", existing, true, ""},
        {"Sales \"A\"", existing, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserLevelNameError(c.name, c.others, c.checkExist), c.error) << c.name;
}

TEST(LevelNames, RenameChecks)
{
    const QStringList others{"Default", "Manager"}; // Clerk is being renamed
    // The level's own name is left out of the list, so a change of letter case alone is allowed.
    EXPECT_EQ(RenameLevelError("clerk", others), "");
    EXPECT_EQ(RenameLevelError("DEFAULT", others), "User level \"DEFAULT\" already exists.");
    EXPECT_EQ(RenameLevelError("administrator", others),
              "User level \"administrator\" already exists.");
    // Renaming is stricter than adding: a quote is refused here, while UserLevelNameError accepts
    // Sales "A".
    EXPECT_EQ(RenameLevelError("a\"b", others), "Please use alphanumeric characters only.");
}

TEST(UserIdTypes, TextWithTextAndNumberWithNumber)
{
    // The codes need not be equal, only of the same group: 202 and 200 are both text, 3 and 131
    // both numbers.
    EXPECT_TRUE(UserIdTypesMatch(202, 200));
    EXPECT_TRUE(UserIdTypesMatch(3, 131));
    EXPECT_FALSE(UserIdTypesMatch(3, 202));
    EXPECT_FALSE(UserIdTypesMatch(7, 7)); // dates are neither
}
