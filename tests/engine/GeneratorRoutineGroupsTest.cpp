// The shared routines in groups: functions.asp holds what every page needs, each page includes the
// groups of the routines it (or a file it includes) calls, and functions-all.asp the full set.

#include "GeneratorRunSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

using namespace brimvale;
using namespace brimvale::test;

namespace
{

class GeneratorRoutineGroups : public DemoGeneratorRun
{
protected:
    // The group files a page includes, in order ("list" for functions-list.asp).
    QStringList groupsOf(const char* name) const
    {
        QStringList out;
        static const QRegularExpression include(
            QStringLiteral(R"re(<!--#include file="(?:\.\./)*functions-([a-z]+)\.asp"-->)re"));
        for (auto it = include.globalMatch(page(name)); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }
    void store(const char* scriptType, const char* codeType, const char* name, const char* id,
               const char* table, const QString& code)
    {
        ASSERT_TRUE(project()->AddCode(scriptType, codeType, name, id, table, ""));
        project()->Code(scriptType, codeType, name, id, table, "")->SetCode(code);
    }
};

} // namespace

TEST_F(GeneratorRoutineGroups, EachPageIncludesTheGroupsItCallsAndEveryRoutineLivesOnce)
{
    table("employees")->SetTblAuditTrail(true);
    project()->SetAuditTrailFolder("logs/audit/");
    ASSERT_EQ(generate().exitCode, 0);

    const QStringList list = groupsOf("customerslist.asp");
    for (const char* g : {"list", "export"})
        EXPECT_TRUE(list.contains(QLatin1String(g))) << g << ": " << list.join(' ').toStdString();
    for (const char* g : {"request", "form", "write", "upload", "audit"})
        EXPECT_FALSE(list.contains(QLatin1String(g))) << g << ": " << list.join(' ').toStdString();
    const QStringList add = groupsOf("customersadd.asp");
    for (const char* g : {"request", "form", "write"})
        EXPECT_TRUE(add.contains(QLatin1String(g))) << g << ": " << add.join(' ').toStdString();
    EXPECT_FALSE(add.contains(QLatin1String("list"))) << add.join(' ').toStdString();
    // The audit entry is written by the shared write routine, which a page that writes includes
    // (the list above takes none of it).
    EXPECT_TRUE(groupsOf("employeesedit.asp").contains(QLatin1String("audit")));
    // Every page takes the groups after functions.asp, in one order.
    const QString addPage = page("customersadd.asp");
    EXPECT_LT(addPage.indexOf("functions.asp"), addPage.indexOf("functions-request.asp"));
    EXPECT_LT(addPage.indexOf("functions-request.asp"), addPage.indexOf("functions-form.asp"));

    // functions-all.asp takes in functions.asp and every group; a routine is defined in one file.
    const QString all = page("functions-all.asp");
    EXPECT_TRUE(all.contains("<!--#include file=\"functions.asp\"-->"));
    QHash<QString, QString> definedIn;
    static const QRegularExpression defined(QStringLiteral(R"(^(?:Sub|Function) (hv_\w+))"),
                                            QRegularExpression::MultilineOption);
    QStringList files{QStringLiteral("functions.asp")};
    for (const QString& f : QDir(destination()).entryList({"functions-*.asp"}, QDir::Files))
        if (f != QLatin1String("functions-all.asp")) {
            files << f;
            EXPECT_TRUE(all.contains("<!--#include file=\"" + f + "\"-->")) << f.toStdString();
        }
    for (const QString& f : files)
        for (auto it = defined.globalMatch(readText(destination() + f)); it.hasNext();) {
            const QString n = it.next().captured(1);
            EXPECT_FALSE(definedIn.contains(n)) << n.toStdString() << " in " << f.toStdString()
                                                << " and " << definedIn.value(n).toStdString();
            definedIn.insert(n, f);
        }
    for (const char* n : {"hv_Str", "hv_Html", "hv_Menu", "hv_AddParam", "hv_TokenField"})
        EXPECT_EQ(definedIn.value(QLatin1String(n)), "functions.asp") << n;
    EXPECT_EQ(definedIn.value("hv_AuditTrail"), "functions-audit.asp");
    EXPECT_EQ(definedIn.value("hv_SortOrder"), "functions-list.asp");
    // The core holds no group mark.
    EXPECT_FALSE(page("functions.asp").contains("'#group"));
}

TEST_F(GeneratorRoutineGroups, TheDevelopersCodeGetsTheGroupsItCalls)
{
    // A page's event calls a routine of a group the page would not include otherwise; the
    // global code one that every page then needs.
    store("Server", "Table", "Page_Load", "common", "customers",
          "\r\nDim t: t = hv_Truncate(\"abcdef\", 3)\r\n");
    store("Server", "Global", "Global Code", "", "",
          "Function G()\r\nG = hv_IsValid(\"1\", \"INTEGER\", \"\", \"\")\r\nEnd Function\r\n");
    // A routine's name is one whole word, in any letter case; a longer word is another name.
    store("Server", "Table", "Page_Load", "common", "employees",
          "\r\nDim t: t = HV_TRUNCATE(\"abcdef\", 3)\r\n");
    store("Server", "Table", "Page_Load", "common", "orders",
          "\r\nDim hv_Truncated, my_hv_Truncate: hv_Truncated = 1\r\n");
    ASSERT_EQ(generate().exitCode, 0);
    EXPECT_TRUE(groupsOf("customerslist.asp").contains(QLatin1String("format")));
    EXPECT_TRUE(groupsOf("employeeslist.asp").contains(QLatin1String("format")));
    EXPECT_FALSE(groupsOf("orderslist.asp").contains(QLatin1String("format")))
        << groupsOf("orderslist.asp").join(' ').toStdString();
    for (const char* p : {"orderslist.asp", "default.asp", "productsview.asp"})
        EXPECT_TRUE(groupsOf(p).contains(QLatin1String("form"))) << p;
}
