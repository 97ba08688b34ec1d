#include "GeneratorRunSupport.h"

// The form in which a list page reads only its page's records, by the kind and version of the
// project's database (the SQL itself runs in the site tests on SQLite, PostgreSQL and MariaDB).

using brimvale::test::DemoGeneratorRun;
using brimvale::test::NodeRun;

namespace
{

class GeneratorPaging : public DemoGeneratorRun
{
};

} // namespace

TEST_F(GeneratorPaging, EachDatabaseKindReadsItsPageInItsOwnForm)
{
    struct Case {
        const char* type;
        const char* version;
        const char* kind;
    };
    const Case cases[] = {
        {"CONNECTIONSTRING", "SQLite 3.40.1", "limit"},
        {"PostgreSQL", "PostgreSQL 15.5", "limit"},
        {"MySQL", "MySQL 10.11.6-MariaDB", "limit"},
        {"CONNECTIONSTRING", "Microsoft SQL Server 2019", "fetch"},
        {"CONNECTIONSTRING", "Microsoft SQL Server 11.00.2100", "fetch"},
        {"CONNECTIONSTRING", "Microsoft SQL Server 2008 R2", "top"},
        {"CONNECTIONSTRING", "Microsoft SQL Server 10.50.1600", "top"},
        {"ACCESS", "MS Jet 4.0 ACCESS", "top"},
        {"Oracle", "Oracle Database 19c Enterprise Edition", "offset"},
        {"Oracle", "Oracle Database 11g Release 11.2.0.4.0", ""},
        {"ODBC", "Some ODBC driver", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.version);
        project()->Database()->SetDatabaseType(QString::fromLatin1(c.type));
        project()->Database()->SetDatabaseVersion(QString::fromLatin1(c.version));
        const NodeRun run = generate();
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QString list = page("customerslist.asp");
        EXPECT_TRUE(list.contains(
            QStringLiteral("hv_PageSql(sql, \"%1\", start, pageSize").arg(QLatin1String(c.kind))))
            << list.toStdString();
    }
}
