// The names a buyer's database may hold: tables, a view and columns named with quotes,
// brackets, "%>", markup, line breaks and tabs, words of SQL and of the script language, 200 and
// 250 characters, letters beyond ASCII and an emoji, and the catalog's pattern characters. The
// whole site compiles, every table has its key and its pages, and each table's pages read and
// write that table's own records, every name shown escaped.

#include "site/PageRunner.h"
#include "site/SiteCompiler.h"
#include "support/KindDatabases.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace brimvale;
using namespace brimvale::test;
using site::NameValues;
using site::PageResponse;

namespace
{

// One table of the fixture: a text key and a text column, each with a name of its own.
struct NamedTable {
    QString table, key, text;
};

const QString kScript = QStringLiteral("<script>alert(1)</script>");

QList<NamedTable> namedTables()
{
    return {
        {QStringLiteral("Kund \"A\" 'b' [c] ") + kScript + QStringLiteral(" %>"),
         QStringLiteral("Id \"q\" [k]] `b`"), QStringLiteral("Name %> <b>bold</b> & 'x'")},
        {QStringLiteral("End"), QStringLiteral("Dim"), QStringLiteral("Select")},
        {QStringLiteral("Order"), QStringLiteral("From"), QStringLiteral("Where")},
        {QStringLiteral("Line\r\nBreak\tTab"), QStringLiteral("first\nline"),
         QStringLiteral("second\tcolumn")},
        {QString(200, u'L'), QString(200, u'c'), QStringLiteral("v")},
        {QString(250, u'M'), QStringLiteral("k"), QStringLiteral("v")},
        {QString::fromUtf8("Größe 日本 Ärger"), QString::fromUtf8("Schlüssel"),
         QString::fromUtf8("Wert €")},
        {QStringLiteral("%pct"), QStringLiteral("code"), QStringLiteral("v")},
        {QStringLiteral("k_y"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("kxy"), QStringLiteral("b"), QStringLiteral("a")},
        {QStringLiteral("x\" FROM \"End\" --"), QStringLiteral("k"), QStringLiteral("v")},
        {QString::fromUtf8("mood 😀"), QStringLiteral("k"), QString::fromUtf8("note 🚀")},
    };
}

QString quoted(QString name)
{
    return u'"' + name.replace(u'"', QLatin1String("\"\"")) + u'"';
}

// Each table's value of a key, told apart from every other table's.
QString valueOf(int table, const QString& key)
{
    return QStringLiteral("value %1 of %2").arg(table).arg(key);
}

class DatabaseNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            BRIMVALE_MISSING_TOOL("node");
        REQUIRE_SQLITE_DRIVER();
        m_file = m_dir.filePath(QStringLiteral("names.db"));
        QString sql;
        const QList<NamedTable> tables = namedTables();
        for (int i = 0; i < tables.size(); ++i) {
            const NamedTable& t = tables[i];
            sql += QStringLiteral("CREATE TABLE %1 (%2 TEXT PRIMARY KEY, %3 TEXT);\n")
                       .arg(quoted(t.table), quoted(t.key), quoted(t.text));
            for (const char* key : {"k1", "k2"})
                sql +=
                    QStringLiteral("INSERT INTO %1 VALUES ('%2', '%3');\n")
                        .arg(quoted(t.table), QLatin1String(key), valueOf(i, QLatin1String(key)));
        }
        const NamedTable& first = tables.first();
        sql += QStringLiteral("CREATE VIEW %1 AS SELECT %2, %3 AS %4 FROM %5;\n")
                   .arg(quoted(QStringLiteral("View \"q\" <b>v</b> ") + kScript), quoted(first.key),
                        quoted(first.text), quoted(QStringLiteral("Shown ") + kScript),
                        quoted(first.table));
        OdbcEnvironment::runSql(m_file, sql);

        m_engine.NewProject(QStringLiteral("names"));
        ASSERT_TRUE(m_engine.ConnectDatabase(
            QString(), QStringLiteral("CONNECTIONSTRING"), QStringLiteral("db"), QString(), false,
            OdbcEnvironment::connectionString(m_file), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), QString(), QString()))
            << m_engine.LastError().toStdString();
        TickEverything(m_engine, m_dir.path());
        auto all = m_engine.Project()->Database()->Tables();
        for (int i = 0; i < all->Count(); ++i) {
            auto t = all->Item(i);
            for (const char* s : {"TblExportXML", "TblExportCSV", "TblListPageExport"})
                t->SetProperty(QLatin1String(s), true);
        }
        const QString error = GenerateSite(m_engine);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        m_runner = std::make_unique<site::PageRunner>(m_dir.filePath(QStringLiteral("site")),
                                                      OdbcEnvironment::connectionString(m_file));

        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                         QUuid::createUuid().toString(QUuid::Id128));
        m_db.setDatabaseName(m_file);
        ASSERT_TRUE(m_db.open());
    }
    void TearDown() override
    {
        m_runner.reset();
        const QString name = m_db.connectionName();
        m_db.close();
        m_db = QSqlDatabase();
        if (!name.isEmpty())
            QSqlDatabase::removeDatabase(name);
    }

    // The page of the object of a kind ("list", "view", …), as the site names it ("" if none).
    QString page(const QString& object, const char* kind) const
    {
        auto t = m_engine.Project()->Database()->Tables()->Find(object);
        if (!t)
            return {};
        for (int i = 0; i < t->Files()->Count(); ++i) {
            const QString name = t->Files()->Item(i)->OutputName();
            if (name.endsWith(QLatin1String(kind) + QLatin1String(".asp")))
                return QStringLiteral("music/") + name;
        }
        return {};
    }
    site::PageResponse post(const QString& page, NameValues form, const NameValues& query)
    {
        if (m_runner->sessionText(QStringLiteral("hv_FormToken")).isEmpty())
            m_runner->get(page, query);
        form.append(
            {QStringLiteral("hv_token"), m_runner->sessionText(QStringLiteral("hv_FormToken"))});
        return m_runner->post(page, form, query);
    }
    // The text of a table's record ("(none)" when there is no such record).
    QString stored(const NamedTable& t, const QString& key)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(quoted(t.text), quoted(t.table), quoted(t.key)));
        q.addBindValue(key);
        if (!q.exec() || !q.next())
            return QStringLiteral("(none)");
        return q.value(0).toString();
    }

    // What no page may hold: a name's markup or script as it stands.
    static void expectEscaped(const PageResponse& r)
    {
        EXPECT_PAGE_RAN(r);
        EXPECT_FALSE(r.body.contains(kScript)) << r.body.toStdString();
        EXPECT_FALSE(r.body.contains(QLatin1String("<b>"))) << r.body.toStdString();
    }

    QTemporaryDir m_dir;
    QString m_file;
    BVP m_engine;
    std::unique_ptr<site::PageRunner> m_runner;
    QSqlDatabase m_db;
};

} // namespace

// Every page of the site compiles, and every table has its pages: each a key of its own.
TEST_F(DatabaseNames, EveryPageCompilesAndEveryTableHasItsKey)
{
    const site::CompileReport report = site::CompileSite(m_dir.filePath(QStringLiteral("site")));
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();
    EXPECT_GE(report.pages.size(), namedTables().size() * 6) << report.text().toStdString();
    for (const NamedTable& t : namedTables()) {
        SCOPED_TRACE(t.table.toStdString());
        auto table = m_engine.Project()->Database()->Tables()->Find(t.table);
        ASSERT_TRUE(table);
        for (int i = 0; i < table->Fields()->Count(); ++i) {
            auto f = table->Fields()->Item(i);
            EXPECT_EQ(f->FldPrimaryKey(), f->FldName() == t.key) << f->FldName().toStdString();
        }
        for (const char* kind : {"list", "view", "add", "edit", "delete", "search"})
            EXPECT_FALSE(page(t.table, kind).isEmpty()) << kind;
        for (const QString& file : {page(t.table, "list"), page(t.table, "view")})
            EXPECT_LE(file.section(u'/', -1).toUtf8().size(), 100) << file.toStdString();
    }
}

// Each table's pages show, search, add, edit and delete its own records, and no other table's.
TEST_F(DatabaseNames, EachTablesPagesReadAndWriteItsOwnRecords)
{
    const QList<NamedTable> tables = namedTables();
    for (int i = 0; i < tables.size(); ++i) {
        const NamedTable& t = tables[i];
        SCOPED_TRACE(t.table.toStdString());
        const QString one = valueOf(i, QStringLiteral("k1"));
        PageResponse r = m_runner->get(page(t.table, "list"));
        expectEscaped(r);
        EXPECT_TRUE(r.body.contains(one)) << r.body.toStdString();
        EXPECT_TRUE(r.body.contains(valueOf(i, QStringLiteral("k2"))));
        for (int j = 0; j < tables.size(); ++j)
            if (j != i)
                EXPECT_FALSE(r.body.contains(QStringLiteral("value %1 of").arg(j)));
        r = m_runner->get(page(t.table, "view"), {{"k0", "k1"}});
        expectEscaped(r);
        EXPECT_TRUE(r.body.contains(one)) << r.body.toStdString();
        r = m_runner->get(page(t.table, "list"), {{"z1", one}});
        expectEscaped(r);
        EXPECT_TRUE(r.body.contains(one));
        EXPECT_FALSE(r.body.contains(valueOf(i, QStringLiteral("k2")))) << r.body.toStdString();
        r = m_runner->get(page(t.table, "search"));
        expectEscaped(r);
        for (const char* kind : {"add", "edit"}) {
            r = m_runner->get(page(t.table, kind), {{"k0", "k1"}});
            expectEscaped(r);
        }

        r = post(page(t.table, "edit"), {{"k0", "k1"}, {"x0", "k1"}, {"x1", "edited"}},
                 {{"k0", "k1"}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302) << r.body.toStdString();
        EXPECT_EQ(stored(t, QStringLiteral("k1")), QStringLiteral("edited"));
        EXPECT_EQ(stored(t, QStringLiteral("k2")), valueOf(i, QStringLiteral("k2")));
        r = post(page(t.table, "add"), {{"x0", "k3"}, {"x1", "added"}}, {});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302) << r.body.toStdString();
        EXPECT_EQ(stored(t, QStringLiteral("k3")), QStringLiteral("added"));
        r = post(page(t.table, "delete"), {{"k0", "k2"}}, {{"k0", "k2"}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302) << r.body.toStdString();
        EXPECT_EQ(stored(t, QStringLiteral("k2")), QStringLiteral("(none)"));
    }
    // (no page wrote into a table other than its own)
    for (int i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].table.toStdString());
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(tables[i].table)));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 2);
    }
}

// The view's list shows its records under its column's caption, escaped.
TEST_F(DatabaseNames, TheViewsListShowsItsRecords)
{
    const PageResponse r =
        m_runner->get(page(QStringLiteral("View \"q\" <b>v</b> ") + kScript, "list"));
    expectEscaped(r);
    EXPECT_TRUE(r.body.contains(valueOf(0, QStringLiteral("k1")))) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("Shown &lt;script&gt;"))) << r.body.toStdString();
}

// The exports write a column's name as it stands: a line break or a tab in it is a character
// reference in an XML attribute, a CSV heading keeps it inside its quotes, and an emoji is kept.
TEST_F(DatabaseNames, TheExportsKeepTheColumnsNames)
{
    const NamedTable t = namedTables().at(3);
    PageResponse r = m_runner->get(page(t.table, "list"), {{"export", "xml"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<field name=\"first&#10;line\">k1</field>")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<field name=\"second&#9;column\">")))
        << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(u'\t')) << r.body.toStdString();
    r = m_runner->get(page(namedTables().at(0).table, "list"), {{"export", "xml"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(
        QLatin1String("<field name=\"Name %&gt; &lt;b&gt;bold&lt;/b&gt; &amp; 'x'\">")))
        << r.body.toStdString();
    r = m_runner->get(page(t.table, "list"), {{"export", "csv"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.startsWith(QLatin1String("\"first\nline\",\"second\tcolumn\"\r\n")))
        << r.body.toStdString();
    // (a table and a column named with an emoji)
    const qsizetype last = namedTables().size() - 1;
    const NamedTable mood = namedTables().at(last);
    r = m_runner->get(page(mood.table, "list"), {{"export", "xml"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QStringLiteral("<field name=\"%1\">%2</field>")
                                    .arg(mood.text, valueOf(int(last), QStringLiteral("k2")))))
        << r.body.toStdString();
    r = m_runner->get(page(mood.table, "list"), {{"export", "csv"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.startsWith(QStringLiteral("\"k\",\"%1\"\r\n\"k1\",\"%2\"\r\n")
                                      .arg(mood.text, valueOf(int(last), QStringLiteral("k1")))))
        << r.body.toStdString();
}
