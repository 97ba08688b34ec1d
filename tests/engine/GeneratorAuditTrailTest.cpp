#include "GeneratorRunSupport.h"

// The audit trail as the generated site writes it: the entries of the add, edit and delete
// pages of an object with "Audit Trail" on, into log files below the application root or into
// the project's audit-trail table with its mapped columns.

using brimvale::test::DemoGeneratorRun;
using brimvale::test::NodeRun;

namespace
{

void expectContains(const QString& page, const QString& text, const char* where)
{
    EXPECT_TRUE(page.contains(text)) << where << ": missing\n"
                                     << text.toStdString() << "\nin\n"
                                     << page.toStdString();
}

} // namespace

class GeneratorAuditTrail : public DemoGeneratorRun
{
};

TEST_F(GeneratorAuditTrail, PagesOfAnAuditedObjectWriteTheLogFiles)
{
    table("employees")->SetTblAuditTrail(true);
    field("employees", "Password")->SetFldEditTag("PASSWORD");
    project()->SetAuditTrailFolder("logs/audit/");

    NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString functions = sharedRoutines();
    expectContains(functions,
                   "Sub hv_AuditTrail(conn, action, table, keyValue, field, oldValue, newValue)",
                   "functions");
    expectContains(functions, "folder = hv_AppRoot() & \"logs\\audit\"", "functions");
    EXPECT_FALSE(functions.contains("INSERT INTO")) << "log files, not a table";

    struct Case {
        const char* page;
        const char* text;
    } cases[] = {
        // Every path writes through the table's write routine, which records each field it
        // writes.
        {"employeeswrite.asp", "\t\thv_written = hv_RunWrite(cmd)\n"},
        {"employeeswrite.asp", "If hv_g(1) Then hv_AuditTrail conn, \"A\", \"employees\", "
                               "hv_keyText, \"LastName\", \"\", hv_v(1)"},
        // An edit reads the stored values first and records only what changed.
        {"employeeswrite.asp", "Dim hv_v(8), hv_g(8), hv_old("},
        {"employeeswrite.asp", "hv_AddParam hv_oldCmd, 3, keys(0)\n\t\tSet rs = "
                               "hv_oldCmd.Execute()\n\t\tIf Not rs.EOF Then\n\t\t\thv_old(0) = "
                               "hv_Str(rs.Fields(0).Value)"},
        {"employeeswrite.asp", "If hv_g(1) And hv_Str(hv_old(0)) <> hv_Str(hv_v(1)) Then "
                               "hv_AuditTrail conn, \"U\", \"employees\", hv_keyText, "
                               "\"LastName\", hv_old(0), hv_v(1)"},
        // A password is recorded as changed, never with its value.
        {"employeeswrite.asp", "\"Password\", \"\", \"********\""},
        {"employeeswrite.asp", "\thv_AuditTrail conn, \"D\", \"employees\", hv_keyText, "
                               "\"LastName\", hv_old(0), \"\""},
    };
    for (const Case& c : cases)
        expectContains(page(c.page), QString::fromUtf8(c.text), c.page);
    EXPECT_FALSE(page("customerswrite.asp").contains("hv_AuditTrail")) << "not audited";
    for (const char* p : {"employeesadd.asp", "employeesedit.asp", "employeesdelete.asp"})
        EXPECT_FALSE(page(p).contains("hv_AuditTrail")) << p << ": the write routine's";
}

TEST_F(GeneratorAuditTrail, TheTableTakesTheMappedColumns)
{
    table("employees")->SetTblAuditTrail(true);
    project()->SetAuditTrailToDatabase(true);
    project()->SetAuditTrailTable("audit_log");
    m_engine->SetSetting("User", "user_name");
    m_engine->SetSetting("DateTime", "stamp");

    NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString functions = sharedRoutines();
    expectContains(
        functions,
        R"~(INSERT INTO ""audit_log"" (""stamp"", ""Script"", ""user_name"", ""Action"", ""Table"", ""Field"", ""KeyValue"", ""OldValue"", ""NewValue"") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))~",
        "functions");
    expectContains(functions, "hv_AddParam cmd, 135, hv_a(0)", "functions");
    EXPECT_FALSE(functions.contains("Scripting.FileSystemObject\")\n\t' The log folder"));

    // Without a table the audited pages cannot be written, and the site stays as it was.
    project()->SetAuditTrailTable("");
    run = generate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("Error: The audit trail table is not set. (employees)"))
        << run.output.toStdString();
    EXPECT_FALSE(page("customersadd.asp").isEmpty());
    EXPECT_EQ(sharedRoutines(), functions);
}

TEST_F(GeneratorAuditTrail, TheLogFolderStaysBelowTheApplicationRoot)
{
    table("employees")->SetTblAuditTrail(true);
    for (const char* folder : {"../outside/", "C:\\logs\\", "/var/log/", "logs/../../up/", ""}) {
        project()->SetAuditTrailFolder(QString::fromLatin1(folder));
        const NodeRun run = generate();
        EXPECT_EQ(run.exitCode, 1) << folder;
        EXPECT_TRUE(run.output.contains("Error: The audit trail folder"))
            << run.output.toStdString();
        EXPECT_FALSE(sharedRoutines().contains("Sub hv_AuditTrail")) << folder;
    }
}
