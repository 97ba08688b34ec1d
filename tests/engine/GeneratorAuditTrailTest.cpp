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
        // Every path writes through the table's write routine; its description has the audit
        // trail on the routine's connection (1) and the password masked (256).
        {"employeeswrite.asp",
         R"(f, Array(Array("""EmployeeID""", 3, 0, True)), "", "", 0, 0, 1, )"},
        {"employeeswrite.asp", R"(Array(5, "password", "Password", """Password""", 202, 1, 280, )"},
        {"employeeswrite.asp", "hv_WR_Save(conn, hv_t, mode, keys, d, hv_v, hv_g)"},
        {"employeeswrite.asp", "hv_WR_Delete(conn, hv_Table_employees_"},
        // The shared routine records each field it writes, an edit only what changed (the
        // stored values read first), a password as changed, never with its value.
        {"writerecord.asp", "ElseIf Not hv_WR_Same(f, old(n), v(n)) Then\n\t\t\t\thv_WR_AuditEntry "
                            "conn, t, \"U\", keyText, f, old(n), v(n)"},
        {"writerecord.asp", "hv_WR_AuditEntry conn, t, action, keyText, f, \"\", \"********\""},
        {"writerecord.asp", "hv_WR_AuditEntry conn, t, \"D\", keyText, f, old(n), \"\""},
    };
    for (const Case& c : cases)
        expectContains(page(c.page), QString::fromUtf8(c.text), c.page);
    EXPECT_TRUE(
        page("customerswrite.asp")
            .contains(R"(f, Array(Array("""CustomerID""", 3, 0, True)), "", "", 0, 0, 0, )"))
        << "not audited";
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
    for (const char* folder : {"../outside/", "C:\\logs\\", "logs/../../up/", ""}) {
        project()->SetAuditTrailFolder(QString::fromLatin1(folder));
        const NodeRun run = generate();
        EXPECT_EQ(run.exitCode, 1) << folder;
        EXPECT_TRUE(run.output.contains("Error: The audit trail folder"))
            << run.output.toStdString();
        EXPECT_FALSE(sharedRoutines().contains("Sub hv_AuditTrail")) << folder;
    }
    // A folder written from "/" lies below the root too, where the workbench creates it.
    project()->SetAuditTrailFolder("/var/log/");
    const NodeRun run = generate();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(sharedRoutines().contains("folder = hv_AppRoot() & \"var\\log\""));
}
