// A write is called saved only when the database took it, on each database kind: a value the
// database refuses (outside a MariaDB ENUM, a PostgreSQL enum type, a SQLite CHECK), a change of
// a record deleted meanwhile or whose key changed, an add that leaves empty the columns the
// database fills by their defaults, and a decimal column that SQLite keeps without its places,
// saved unchanged with the audit trail on. The workbench reads the products table as a user's
// project does, the site is generated and its pages run against the real databases.

#include "site/PageRunner.h"
#include "support/KindDatabases.h"
#include "support/KindSite.h"
#include "support/MissingTool.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using namespace brimvale;
using namespace brimvale::test;
using site::NameValues;
using site::PageResponse;

namespace
{

// The products of each kind: `size` takes S, M, L or XL (SQLite: S, M or L, which the site does
// not know); `stock`, `reorder` and `label` have
// defaults (the last two NOT NULL), `note` one of NULL; `price` is an exact number of two places.
QStringList ProductSchema(DbKind kind)
{
    const QString columns =
        QStringLiteral("name VARCHAR(40) NOT NULL, size %1, stock INT DEFAULT 7, reorder INT NOT "
                       "NULL DEFAULT 5, label VARCHAR(20) NOT NULL DEFAULT 'new', price "
                       "DECIMAL(10,2) NULL, note VARCHAR(20) DEFAULT NULL");
    switch (kind) {
    case DbKind::Sqlite:
        return {
            QStringLiteral("CREATE TABLE products (product_id INTEGER PRIMARY KEY "
                           "AUTOINCREMENT, %1)")
                .arg(columns.arg(QStringLiteral("VARCHAR(2) CHECK (size IN ('S', 'M', 'L'))")))};
    case DbKind::Postgres:
        return {QStringLiteral("CREATE TYPE size_kind AS ENUM ('S', 'M', 'L', 'XL')"),
                QStringLiteral("CREATE TABLE products (product_id SERIAL PRIMARY KEY, %1)")
                    .arg(columns.arg(QStringLiteral("size_kind")))};
    case DbKind::MariaDb:
        return {QStringLiteral("CREATE TABLE products (product_id INT AUTO_INCREMENT PRIMARY "
                               "KEY, %1) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
                    .arg(columns.arg(QStringLiteral("ENUM('S', 'M', 'L', 'XL')")))};
    }
    return {};
}

const QString kNotAccepted = QStringLiteral("The database did not accept the change");
const QString kGone = QStringLiteral("The record no longer exists");

class SavedWhenTaken : public KindSiteTest
{
protected:
    void SetUp() override
    {
        createDatabase();
        if (IsSkipped() || HasFatalFailure())
            return;
        execAll(ProductSchema(GetParam()));
        if (HasFatalFailure())
            return;
        QSqlQuery q(m_db->native());
        // (keys given, so that the cases name the records by them)
        for (const char* row :
             {"(11, 'Apple', 'S', 10, 5, 'old', 14.5)", "(12, 'Pear', 'M', 20, 5, 'old', 20)",
              "(13, 'Plum', NULL, 1, 1, 'x', 0.99)"})
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO products (product_id, name, size, "
                                              "stock, reorder, label, price) VALUES ") +
                               QLatin1String(row)))
                << q.lastError().text().toStdString();
        QString connectError;
        ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
        TickEverything(m_engine, m_dir.path());
        ASSERT_TRUE(table());
    }
    void TearDown() override
    {
        m_runner.reset();
        m_db.reset();
    }

    BVPTablePtr table() const
    {
        return m_engine.Project()->Database()->Tables()->Find(QStringLiteral("products"));
    }
    BVPFieldPtr field(const char* name) const
    {
        return table()->Fields()->Item(QString::fromLatin1(name));
    }
    QString product(const char* column, int id)
    {
        return text(QStringLiteral("SELECT %1 FROM products WHERE product_id = %2")
                        .arg(QLatin1String(column))
                        .arg(id));
    }
    int count() { return text(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(); }
    void run(const QString& sql)
    {
        QSqlQuery q(m_db->native());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    // The form name of a field's box, by the label the form gives it.
    static QString box(const QString& body, const char* name)
    {
        const QRegularExpression label(
            QStringLiteral(R"re(<label[^>]*for="(x\d+)"[^>]*>%1\b)re").arg(QLatin1String(name)));
        return label.match(body).captured(1);
    }
    // The input tag of a form's box.
    static QString input(const QString& body, const QString& id)
    {
        const QRegularExpression tag(QStringLiteral(R"re(<input[^>]*\bname="%1"[^>]*>)re").arg(id));
        return tag.match(body).captured(0);
    }
    // The values an edit form shows, by form name, as the browser posts them back.
    static NameValues shownValues(const QString& body)
    {
        static const QRegularExpression value(
            QStringLiteral(R"re(<input[^>]*\bname="((?:x|k)\d+)"[^>]*\bvalue="([^"]*)")re"));
        NameValues out;
        for (auto it = value.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.append({m.captured(1), m.captured(2)});
        }
        static const QRegularExpression chosen(
            QStringLiteral(
                R"re(<select[^>]*\bname="(x\d+)"[^>]*>.*?<option value="([^"]*)" selected)re"),
            QRegularExpression::DotMatchesEverythingOption);
        for (auto it = chosen.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.append({m.captured(1), m.captured(2)});
        }
        return out;
    }
    // An edit form's post as the browser sends it after the visitor changed the fields named,
    // by label, to the values given.
    NameValues edited(const char* id, const QList<QPair<const char*, QString>>& changes = {})
    {
        const PageResponse form = get(QStringLiteral("productsedit.asp"), {{"k0", id}});
        EXPECT_PAGE_RAN(form);
        NameValues values = shownValues(form.body);
        for (const auto& [label, value] : changes) {
            const QString name = box(form.body, label);
            EXPECT_FALSE(name.isEmpty()) << label << form.body.toStdString();
            bool found = false;
            for (auto& [n, v] : values)
                if (n == name) {
                    v = value;
                    found = true;
                }
            if (!found)
                values.append({name, value});
        }
        return values;
    }
    QString auditLog() const { return site::AuditTrailText(webRoot()); }
};

} // namespace

// A value outside the column's set, which the site offers still (the set was narrowed after the
// site was generated; SQLite's CHECK the site never knew): MariaDB refuses it with an error of
// the warning class, which its driver reports beside a success; PostgreSQL and SQLite with an
// error. The page tells it (MariaDB's text names the column: the field's message), and nothing is
// added or changed.
TEST_P(SavedWhenTaken, AValueTheDatabaseRefusesIsToldAndNothingIsSaved)
{
    start();
    if (HasFatalFailure())
        return;
    if (GetParam() == DbKind::MariaDb)
        run(QStringLiteral("ALTER TABLE products MODIFY size ENUM('S', 'M', 'L')"));
    if (GetParam() == DbKind::Postgres) {
        run(QStringLiteral("CREATE TYPE size_kind2 AS ENUM ('S', 'M', 'L')"));
        run(QStringLiteral("ALTER TABLE products ALTER COLUMN size TYPE size_kind2 USING "
                           "size::text::size_kind2"));
    }
    const QString expected = GetParam() == DbKind::MariaDb
                                 ? QStringLiteral("<li>Incorrect value - size")
                                 : QStringLiteral("<li>") + kNotAccepted;
    const PageResponse form = get(QStringLiteral("productsadd.asp"));
    EXPECT_PAGE_RAN(form);
    const QString name = box(form.body, "name");
    const QString size = box(form.body, "size");
    ASSERT_FALSE(size.isEmpty()) << form.body.toStdString();
    PageResponse r = post(QStringLiteral("productsadd.asp"), {{name, "Quince"},
                                                              {size, "XL"},
                                                              {box(form.body, "reorder"), "5"},
                                                              {box(form.body, "label"), "new"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302) << r.location.toStdString();
    EXPECT_TRUE(r.body.contains(expected)) << r.body.toStdString();
    EXPECT_EQ(count(), 3);

    r = post(
        QStringLiteral("productsedit.asp"),
        edited("11", {{"name", QStringLiteral("Apple renamed")}, {"size", QStringLiteral("XL")}}),
        {{"k0", "11"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302) << r.location.toStdString();
    EXPECT_TRUE(r.body.contains(expected)) << r.body.toStdString();
    EXPECT_EQ(product("name", 11), QStringLiteral("Apple"));
    EXPECT_EQ(product("size", 11), QStringLiteral("S"));
}

// A change or delete of a record another visitor deleted, or whose key changed, after the page
// showed it changes no record: the page says so and writes nothing.
TEST_P(SavedWhenTaken, AChangeOfARecordNoLongerThereIsRefused)
{
    start();
    if (HasFatalFailure())
        return;
    const NameValues pear = edited("12", {{"name", QStringLiteral("Pear II")}});
    const NameValues plum = edited("13", {{"name", QStringLiteral("Plum II")}});

    run(QStringLiteral("DELETE FROM products WHERE product_id = 12"));
    PageResponse r = post(QStringLiteral("productsedit.asp"), pear, {{"k0", "12"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302) << r.location.toStdString();
    EXPECT_TRUE(r.body.contains(QStringLiteral("<li>") + kGone)) << r.body.toStdString();
    EXPECT_EQ(count(), 2);

    r = post(QStringLiteral("productsdelete.asp"), {{"k0", "12"}}, {{"k0", "12"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 409) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(kGone)) << r.body.toStdString();

    run(QStringLiteral("UPDATE products SET product_id = 30 WHERE product_id = 13"));
    r = post(QStringLiteral("productsedit.asp"), plum, {{"k0", "13"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302) << r.location.toStdString();
    EXPECT_TRUE(r.body.contains(QStringLiteral("<li>") + kGone)) << r.body.toStdString();
    EXPECT_EQ(product("name", 30), QStringLiteral("Plum"));
}

// The workbench reads the columns' defaults; an add that leaves them empty stores them (NOT NULL
// alone makes none of them required there), while an edit still asks for a NOT NULL one.
TEST_P(SavedWhenTaken, AnAddLeavesTheDefaultsToTheDatabase)
{
    for (const char* name : {"stock", "reorder", "label"})
        EXPECT_FALSE(field(name)->FldDbDefault().isEmpty()) << name;
    for (const char* name : {"name", "price", "note"})
        EXPECT_TRUE(field(name)->FldDbDefault().isEmpty())
            << name << ": " << field(name)->FldDbDefault().toStdString();
    start();
    if (HasFatalFailure())
        return;
    const PageResponse form = get(QStringLiteral("productsadd.asp"));
    EXPECT_PAGE_RAN(form);
    for (const char* name : {"stock", "reorder", "label"})
        EXPECT_FALSE(input(form.body, box(form.body, name)).contains(QLatin1String(" required")))
            << name << ": " << input(form.body, box(form.body, name)).toStdString();
    EXPECT_TRUE(input(form.body, box(form.body, "name")).contains(QLatin1String(" required")));

    PageResponse r = post(QStringLiteral("productsadd.asp"), {{box(form.body, "name"), "Quince"},
                                                              {box(form.body, "stock"), ""},
                                                              {box(form.body, "reorder"), ""},
                                                              {box(form.body, "label"), ""},
                                                              {box(form.body, "price"), ""}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    const QString id =
        text(QStringLiteral("SELECT product_id FROM products WHERE name = 'Quince'"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(product("stock", id.toInt()), QStringLiteral("7"));
    EXPECT_EQ(product("reorder", id.toInt()), QStringLiteral("5"));
    EXPECT_EQ(product("label", id.toInt()), QStringLiteral("new"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM products WHERE price IS NULL")),
              QStringLiteral("1"));

    r = post(QStringLiteral("productsedit.asp"), edited(qPrintable(id), {{"reorder", QString()}}),
             {{"k0", id}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302) << r.location.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<li>Please enter required field - reorder")))
        << r.body.toStdString();
    EXPECT_EQ(product("reorder", id.toInt()), QStringLiteral("5"));
}

// SQLite keeps 14.50 as 14.5 and 20.00 as 20: the pages show a decimal at its scale as the
// servers do, and a record saved as its edit form shows it writes no audit entry (saved all the
// same on MariaDB, which counts no changed record).
TEST_P(SavedWhenTaken, AnUnchangedSaveWritesNoAuditEntryAndDecimalsShowAtTheirScale)
{
    m_engine.Project()->SetAuditTrailFolder(QStringLiteral("logs/"));
    table()->SetTblAuditTrail(true);
    start();
    if (HasFatalFailure())
        return;
    PageResponse r = get(QStringLiteral("productslist.asp"));
    EXPECT_PAGE_RAN(r);
    for (const char* shown : {">14.50<", ">20.00<", ">0.99<"})
        EXPECT_TRUE(r.body.contains(QLatin1String(shown))) << shown << r.body.toStdString();

    for (const char* id : {"11", "12"}) {
        SCOPED_TRACE(id);
        r = post(QStringLiteral("productsedit.asp"), edited(id), {{"k0", id}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302) << r.body.toStdString();
    }
    EXPECT_FALSE(auditLog().contains(QLatin1String("\tU\t"))) << auditLog().toStdString();

    // A price rounded to its scale is kept so, and shown at it.
    r = post(QStringLiteral("productsedit.asp"), edited("13", {{"price", QStringLiteral("0.999")}}),
             {{"k0", "13"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(product("price", 13).toDouble(), 1.0);
    r = get(QStringLiteral("productsview.asp"), {{"k0", "13"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String(">1.00<"))) << r.body.toStdString();
    const QString log = auditLog();
    EXPECT_EQ(log.count(QLatin1String("\tU\t")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("\t0.99\t1.00"))) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavedWhenTaken,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);
