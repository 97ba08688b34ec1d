// The rules of dynamic user levels and of the Advanced Security dialog's closing checks, without
// a window: statements made ready per database, the migration's rows, the checks in their order
// and the registration fields proposed.

#include "configuration/DynamicUserLevels.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brimvale::configuration;
using namespace brimvale::platform;

namespace
{

// Each case gives the raw statement, the database kind and the schema, and expects the finished
// text. The Access, MSSQL and MySQL cases cover trimming and the constraint name; the Oracle and
// PostgreSQL cases cover the schema placeholder, which is filled in for Oracle only.
TEST(DynamicUserLevels, StatementsAreMadeReadyPerDatabase)
{
    // The blanks at both ends and the constraint name PK_UserLevels are both deliberate: Access
    // must lose the blanks and get the name PrimaryKey, while MSSQL must lose only the blanks.
    const QString create = "  CREATE TABLE [UserLevels] ([UserLevelID] INTEGER NOT NULL, "
                           "CONSTRAINT PK_UserLevels PRIMARY KEY ([UserLevelID]))  ";
    const struct {
        TdbType kind;
        QString statement;
        QString schema;
        QString expected;
    } cases[] = {
        {dbAccess, create, "",
         "CREATE TABLE [UserLevels] ([UserLevelID] INTEGER NOT NULL, CONSTRAINT PrimaryKey "
         "PRIMARY KEY ([UserLevelID]))"},
        {dbMSSQL, create, "dbo", create.trimmed()},
        // Without a primary key nothing is replaced.
        {dbAccess, "CREATE TABLE t (CONSTRAINT u UNIQUE (a))", "",
         "CREATE TABLE t (CONSTRAINT u UNIQUE (a))"},
        {dbOracle, "CREATE TABLE :SchemaName.t (a INT); GRANT x ON :schemaname.t", "HR",
         "CREATE TABLE HR.t (a INT); GRANT x ON HR.t"},
        // A schema that is not a plain name is quoted, so it cannot change the statement.
        {dbOracle, "CREATE TABLE :SchemaName.t (a INT)", "hr x\"; DROP",
         "CREATE TABLE \"hr x\"\"; DROP\".t (a INT)"},
        {dbPostgreSQL, "CREATE TABLE :SchemaName.t", "public", "CREATE TABLE :SchemaName.t"},
        {dbMySQL, "   ", "", ""},
    };
    // The last two arguments are the opening and closing quote. A quote inside the schema name is
    // doubled, so hr x"; DROP stays one identifier, while the plain name HR goes in unquoted and
    // replaces the placeholder in either letter case.
    for (const auto& c : cases)
        EXPECT_EQ(AdjustUserLevelStatement(c.statement, c.kind, c.schema, "\"", "\""), c.expected)
            << c.statement.toStdString();
}

TEST(DynamicUserLevels, OnlyTheKnownKindsCreateTables)
{
    for (TdbType kind : {dbAccess, dbMSSQL, dbMySQL, dbOracle, dbPostgreSQL})
        EXPECT_TRUE(CreateTablesSupported(kind));
    for (TdbType kind : {dbMSSQLCE, dbODBC, dbOther})
        EXPECT_FALSE(CreateTablesSupported(kind));
}

TEST(DynamicUserLevels, BuiltInLevelsAreInsertedWithBoundValues)
{
    // The template comes back with one value list per level; the ids -2, -1 and 0 are fixed and
    // their order is part of the result.
    const std::vector<BoundStatement> inserts = BuiltInLevelInserts("INSERT ? ?");
    // The size must be asserted, not just expected, because the lines below index the vector and
    // would read past its end if it were shorter.
    ASSERT_EQ(inserts.size(), 3u);
    EXPECT_EQ(inserts[0].values, (QVariantList{-2, "Anonymous"}));
    EXPECT_EQ(inserts[1].values, (QVariantList{-1, "Administrator"}));
    EXPECT_EQ(inserts[2].values, (QVariantList{0, "Default"}));
    // The level names travel only as bound values, so the SQL template itself must not contain
    // them.
    EXPECT_FALSE(LevelInsertTemplate().contains("Anonymous"));
}

// Builds one table's permissions from their stored text: entries separated by semicolons, each
// with a level id, a quoted level name and a permission mask, as in 0,"Clerk",12.
std::shared_ptr<TTableSecurity> Security(const QString& text)
{
    auto security = std::make_shared<TTableSecurity>();
    security->SetSecurityAsString(text);
    return security;
}

// Flattens a write to one line so that a whole migration can be compared as a list of strings. Key
// columns are joined with = and written columns with a colon, so a column that moves from one
// group to the other fails the test, as in "Perms Lvl=-2 Tbl={P}orders Mask:8".
QString Describe(const UserLevelWrite& w)
{
    QStringList parts{w.table};
    for (const auto& [name, value] : w.keys)
        parts << name + "=" + value.toString();
    for (const auto& [name, value] : w.values)
        parts << name + ":" + value.toString();
    return parts.join(' ');
}

TEST(DynamicUserLevels, MigrationWritesLevelsAndPermissionsInOrder)
{
    // The names are given by position: the level table with its id and name columns, then the
    // permission table with its table, level and mask columns.
    const DynamicLevelNames names{"Levels", "ID", "Name", "Perms", "Tbl", "Lvl", "Mask"};
    // Clerk was moved before Default in the tree: the lists hold it first.
    const TableSecurityList levels = {{"orders", Security("0,\"Clerk\",12;1,\"Default\",8")},
                                      {"items", Security("0,\"Clerk\",40;1,\"Default\",0")}};
    // The anonymous level's masks come from a list of their own, one per table, and are written
    // under level id -2.
    const AnonymousList anonymous = {{"orders", 8}, {"items", 0}};
    QStringList written;
    for (const UserLevelWrite& w : MigrationWrites(names, "{P}", anonymous, levels))
        written << Describe(w);
    // Ten writes are expected: the anonymous level and its two permissions, the administrator
    // level without permissions, the two levels once each although both tables list them, and then
    // four permissions, table by table. The prefix {P} is put before table names in permission
    // rows only.
    EXPECT_EQ(written, (QStringList{
                           "Levels ID=-2 Name:Anonymous",
                           "Perms Lvl=-2 Tbl={P}orders Mask:8",
                           "Perms Lvl=-2 Tbl={P}items Mask:0",
                           "Levels ID=-1 Name:Administrator",
                           "Levels ID=0 Name:Clerk",
                           "Levels ID=1 Name:Default",
                           "Perms Lvl=0 Tbl={P}orders Mask:12",
                           "Perms Lvl=1 Tbl={P}orders Mask:8",
                           "Perms Lvl=0 Tbl={P}items Mask:40",
                           "Perms Lvl=1 Tbl={P}items Mask:0",
                       }));
    // Without level lists nothing is written, not even the anonymous rows that the other argument
    // would supply.
    EXPECT_TRUE(MigrationWrites(names, "{P}", anonymous, {}).empty());
}

// A set-up that passes every check; each case changes it.
ClosingCheckInput Passing()
{
    // Only what the checks need in order to pass is filled in: seven non-blank dynamic edits and a
    // user table with known fields. The features stay off and the chosen field names stay empty,
    // so a case that turns a feature on must also supply what that feature needs, unless the lack
    // of it is the point.
    ClosingCheckInput in;
    in.dynamicValues = QStringList(7, "x");
    in.userTableExists = true;
    in.userTableFields = {"ID", "Login", "Email", "Active", "Profile", "Level"};
    return in;
}

TEST(ClosingChecks, TheFirstFailingCheckNamesItsControlAndText)
{
    using Change = std::function<void(ClosingCheckInput&)>;
    // A step of 0 means that every check passed; any other number tells which check stopped the
    // run. The target is the name of the control the message belongs to.
    const struct {
        const char* what;
        Change change;
        int step;
        const char* target;
        const char* message;
    } cases[] = {
        {"passes", [](ClosingCheckInput&) {}, 0, "", ""},
        {"dynamic edits are not read while the box is off",
         [](ClosingCheckInput& in) { in.dynamicValues = QStringList(7, " "); }, 0, "", ""},
        {"first blank dynamic edit",
         [](ClosingCheckInput& in) {
             // Positions 4 and 6 are both blank, and the lower one is reported. Position 4 holds
             // only spaces, so blanks count as empty.
             in.dynamicLevels = true;
             in.dynamicValues[4] = "  ";
             in.dynamicValues[6] = "";
         },
         2, "cbTableNameFld", "Please select Table Name Field."},
        {"blank level table first",
         [](ClosingCheckInput& in) {
             in.dynamicLevels = true;
             in.dynamicValues = QStringList(7, "");
         },
         2, "cbUserLevelTable", "Please select User Level Table."},
        {"registration page without fields, no e-mail feature",
         [](ClosingCheckInput& in) { in.registerPage = true; }, 3, "edFields",
         "Please select fields for registration page."},
        {"missing e-mail field comes before every other user-table check",
         [](ClosingCheckInput& in) {
             // Three things are wrong here: the e-mail field and the profile field are both
             // unknown to the user table, and activation has no field. The e-mail row wins because
             // it is looked up first within step 4, and step 6 is never reached.
             in.emailField = "Mail";
             in.profileField = "Nope";
             in.registerPageActivate = true;
         },
         4, "cbEmailField", "Email field does not exist in user table."},
        {"profile field checked too", [](ClosingCheckInput& in) { in.profileField = "Nope"; }, 4,
         "cbProfileField", "Profile field does not exist in user table."},
        {"no user table: the field rows are not looked up",
         [](ClosingCheckInput& in) {
             // The unknown name in activatedField would fail step 4 if the user table existed.
             // Activation is off, so step 6 does not ask about it either.
             in.userTableExists = false;
             in.activatedField = "Nope";
         },
         0, "", ""},
        {"password recovery alone needs the e-mail field",
         [](ClosingCheckInput& in) { in.passwordRecoveryPage = true; }, 5, "cbEmailField",
         "Please select User Email Address Field."},
        {"registration e-mail without the page is no e-mail feature",
         [](ClosingCheckInput& in) { in.registerPageEmail = true; }, 0, "", ""},
        {"activation needs its field",
         [](ClosingCheckInput& in) { in.registerPageActivate = true; }, 6, "cbActivatedField",
         "Please select User Activated Field."},
        {"activated equals the user ID field",
         [](ClosingCheckInput& in) {
             // ID is one of the user table's fields, so the lookup in step 4 passes and the clash
             // is left for step 6 to find.
             in.registerPageActivate = true;
             in.activatedField = "ID";
             in.userIdField = "ID";
         },
         6, "cbActivatedField",
         "User Activated Field should not be the same as User ID Field or Parent User ID "
         "Field."},
        {"activated equals the user level field",
         [](ClosingCheckInput& in) {
             in.registerPageActivate = true;
             in.activatedField = "Level";
             in.userLevelField = "Level";
         },
         6, "cbActivatedField", "User Activated Field should not be the same as User Level Field."},
        {"activated equals the e-mail field",
         [](ClosingCheckInput& in) {
             in.registerPageActivate = true;
             in.activatedField = "Email";
             in.emailField = "Email";
         },
         6, "cbActivatedField",
         "User Activated Field should not be the same as User Email Address Field."},
        {"e-mail field not on the registration page: the question",
         [](ClosingCheckInput& in) {
             // Both the page and its e-mail option are switched on to make this an e-mail feature.
             // The e-mail field is chosen and exists, so steps 4 and 5 pass and only its absence
             // from registerFields is left to ask about.
             in.changePasswordPage = in.changePasswordEmail = true;
             in.emailField = "Email";
         },
         7, "cbEmailField",
         "You have enabled email sending features but the email field is not included in the "
         "registration page. Do you want to add it?"},
        {"e-mail field registered: no question",
         [](ClosingCheckInput& in) {
             in.changePasswordPage = in.changePasswordEmail = true;
             in.emailField = "Email";
             // The lower-case spelling matches the field Email, so the comparison ignores case.
             in.registerFields = {"email"};
         },
         0, "", ""},
        {"expiry keeps its state in the profile",
         [](ClosingCheckInput& in) { in.passwordExpiry = true; }, 8, "cbProfileField",
         "Please select User Profile Field."},
        {"reset attempts needs tracking, shown on the tracking row",
         [](ClosingCheckInput& in) { in.resetLoginRetry = true; }, 9, "chkCheckLoginRetry",
         "You have enabled 'Reset login failed attempts' but 'Track failed attempts' is not "
         "enabled."},
        {"resend needs the registration e-mail",
         [](ClosingCheckInput& in) {
             // The concurrent-user reset is paired with noConcurrentLogin and a profile field is
             // chosen, so the resend option without its registration e-mail is what gets reported.
             in.resendRegisterEmail = true;
             in.resetConcurrentUser = true;
             in.noConcurrentLogin = true;
             in.profileField = "Profile";
         },
         9, "chkRegPageEmail",
         "You have enabled 'Resend registration email' but 'Send registration email' is not "
         "enabled."},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh passing input, so no change leaks into the next case.
        ClosingCheckInput in = Passing();
        c.change(in);
        const ClosingCheckResult r = NextClosingCheck(in);
        EXPECT_EQ(r.step, c.step) << c.what;
        EXPECT_EQ(r.target.toStdString(), c.target) << c.what;
        EXPECT_EQ(r.message.toStdString(), c.message) << c.what;
        // The kind follows from the step: 0 passes, 7 is the one question that the user can
        // answer, and every other step is an error.
        EXPECT_EQ(r.kind, c.step == 0   ? ClosingCheckResult::Pass
                          : c.step == 7 ? ClosingCheckResult::AskAddEmail
                                        : ClosingCheckResult::Error)
            << c.what;
    }
}

TEST(ClosingChecks, AfterTheQuestionTheLaterChecksStillRun)
{
    // Two checks would stop this input: the e-mail field is missing from the registration page
    // (step 7), and login tracking has no profile field (step 8).
    ClosingCheckInput in = Passing();
    in.passwordRecoveryPage = true;
    in.emailField = "Email";
    in.checkLoginRetry = true;
    EXPECT_EQ(NextClosingCheck(in).step, 7);
    // The input is unchanged, so starting again from the beginning would stop at the question once
    // more. Passing 8 as the first step resumes behind it and reaches the profile check.
    const ClosingCheckResult later = NextClosingCheck(in, 8);
    EXPECT_EQ(later.step, 8);
    EXPECT_EQ(later.target, "cbProfileField");
}

TEST(RegistrationFields, ProposedWhenNoneIsMarked)
{
    // The same list is used for all three calls and changed in between, so the order of the blocks
    // matters. City has no flag set and no role, which makes it the field that must not be
    // proposed.
    std::vector<RegistrationField> fields = {
        {"ID", false, true, false, true},    {"Login", false, false, false, false},
        {"Pwd", false, false, false, false}, {"Mail", false, false, false, false},
        {"Note", false, false, true, false}, {"City", false, false, false, false}};
    // The password field is passed as pwd but matches Pwd, so names are compared without regard to
    // case. Note is proposed for its own flag, although it is neither login, password nor e-mail
    // field.
    EXPECT_EQ(ProposedRegistrationFields(fields, "pwd", "Login", "Mail"),
              (QList<bool>{true, true, true, true, true, false}));
    // A login name the database generates is not asked for; no e-mail row, no e-mail field.
    fields[1].autoIncrement = true;
    // Against the first call, Login drops out because it is now auto-increment, and Mail because
    // no e-mail field is named. ID and Note keep their places.
    EXPECT_EQ(ProposedRegistrationFields(fields, "Pwd", "Login", ""),
              (QList<bool>{true, false, true, false, true, false}));
    // Once one field is marked the marks stand as they are.
    fields[5].registered = true;
    // The mark on City switches the proposal off completely: even the login, password and e-mail
    // names passed in add nothing.
    EXPECT_EQ(ProposedRegistrationFields(fields, "Pwd", "Login", "Mail"),
              (QList<bool>{false, false, false, false, false, true}));
}

} // namespace
