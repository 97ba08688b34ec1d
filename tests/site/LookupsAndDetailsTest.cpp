// Lookups and master/detail rows on each database kind, on a small shop of the tests' own beside
// the music store: customers with a typed key, each with a country chosen from a filtered
// lookup, and their payments as details. The site is generated as a user would and its pages are
// run through each kind's ODBC driver.

#include "site/PageRunner.h"
#include "support/KindDatabases.h"
#include "support/KindSite.h"
#include "support/MissingTool.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace brimvale;
using namespace brimvale::test;
using site::NameValues;
using site::PageResponse;

namespace
{

class LookupsAndDetails : public KindSiteTest
{
protected:
    void SetUp() override
    {
        // (kept for a look by hand, with the site-check, when the environment asks)
        if (qEnvironmentVariableIsSet("BRIMVALE_SITE_KEEP")) {
            m_dir.setAutoRemove(false);
            qWarning("shop site: %s", qPrintable(m_dir.path()));
        }
        createDatabase();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString engine = GetParam() == DbKind::MariaDb
                                   ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
                                   : QString();
        QSqlQuery q(m_db->native());
        for (const QString& sql : {
                 QStringLiteral("CREATE TABLE countries (code VARCHAR(2) NOT NULL PRIMARY KEY, "
                                "country VARCHAR(40) NOT NULL, state VARCHAR(10) NULL)") +
                     engine,
                 QStringLiteral("CREATE TABLE customers (customer_id INT NOT NULL PRIMARY KEY, "
                                "name VARCHAR(40) NOT NULL, country_code VARCHAR(2) NULL, "
                                "home_code VARCHAR(2) NULL)") +
                     engine,
                 QStringLiteral("CREATE TABLE payments (payment_id INT NOT NULL PRIMARY KEY, "
                                "customer_id INT NOT NULL, amount DECIMAL(10,2) NULL, FOREIGN "
                                "KEY (customer_id) REFERENCES customers (customer_id))") +
                     engine,
                 QStringLiteral("INSERT INTO countries (code, country, state) VALUES ('GB', "
                                "'UK', 'EU'), ('FR', 'France', 'EU'), ('DE', 'Germany', 'EU'), "
                                "('US', 'USA', 'NA'), ('CA', 'Canada', 'NA')"),
                 QStringLiteral("INSERT INTO customers (customer_id, name, country_code, "
                                "home_code) VALUES (1, 'Alder Ltd', 'FR', 'US'), (2, 'Mango Co', "
                                "'DE', NULL), (3, 'Zulu plc', 'GB', NULL)"),
                 QStringLiteral("INSERT INTO payments (payment_id, customer_id, amount) VALUES "
                                "(101, 1, 10.5), (102, 1, 11.5), (103, 2, 20.5), (104, 3, 30.5)"),
             })
            ASSERT_TRUE(q.exec(sql))
                << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QString connectError;
        ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
        TickEverything(m_engine, m_dir.path());
        configure();
    }
    void TearDown() override
    {
        m_runner.reset();
        m_db.reset();
    }

    void setField(const char* t, const char* f, const char* setting, const QVariant& value)
    {
        m_engine.Project()
            ->Database()
            ->Tables()
            ->Find(QString::fromLatin1(t))
            ->Fields()
            ->Item(QString::fromLatin1(f))
            ->SetProperty(QString::fromLatin1(setting), value);
    }
    void lookup(const char* t, const char* f, const char* linkTable, const char* linkField,
                const char* display)
    {
        setField(t, f, "FldEditTag", "SELECT");
        setField(t, f, "FldLookupType", "Table");
        setField(t, f, "FldLinkTableName", linkTable);
        setField(t, f, "FldLinkFld", linkField);
        setField(t, f, "FldLinkDispFld1", display);
    }

    // The customers' country (its filter as the Filter Editor asks for it: a double-quoted
    // string) and home country (a filter made by server script from the request); the
    // payments as details added and shown with their customer, whose name labels them.
    void configure()
    {
        lookup("customers", "country_code", "countries", "code", "country");
        setField("customers", "country_code", "FldLinkFilter", "\"Country <> 'UK'\"");
        setField("customers", "country_code", "FldLinkOrderFld", "country");
        lookup("customers", "home_code", "countries", "code", "country");
        setField("customers", "home_code", "FldLinkOrderFld", "country");
        setField("customers", "home_code", "FldLinkFilter",
                 "\"state = \" & hv_SqlText(Request.QueryString(\"state\"))");
        lookup("payments", "customer_id", "customers", "customer_id", "name");
        setField("payments", "customer_id", "FldAllowSort", true);
        setField("payments", "customer_id", "FldSrchOpr", "USER SELECT");
        auto project = m_engine.Project();
        ASSERT_TRUE(
            project->AddRelationship(QStringLiteral("customers"), QStringLiteral("payments")));
        project->FindRelationship(QStringLiteral("customers"), QStringLiteral("payments"))
            ->SetFields(QStringLiteral("customer_id"), QStringLiteral("customer_id"));
        auto payments = project->Database()->Tables()->Find(QStringLiteral("payments"));
        payments->SetProperty(QStringLiteral("TblDetailAdd"), true);
        payments->SetProperty(QStringLiteral("TblDetailView"), true);
        payments->SetProperty(QStringLiteral("TblRecPerPage"), 2);
    }

    // The options of the drop-down of the control named `name`, as their labels.
    static QStringList optionsOf(const QString& body, const QString& name)
    {
        const QRegularExpression select(QStringLiteral("<select id=\"%1\"[^>]*>(.*?)</select>")
                                            .arg(QRegularExpression::escape(name)),
                                        QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpression option(QStringLiteral("<option value=\"([^\"]+)\"[^>]*>([^<]*)<"));
        QStringList out;
        const QString list = select.match(body).captured(1);
        for (auto it = option.globalMatch(list); it.hasNext();)
            out << it.next().captured(2);
        return out;
    }
    // The payments a list shows, by their amounts, in its order.
    static QStringList amountsShown(const QString& body)
    {
        static const QRegularExpression amount(QStringLiteral(">(\\d\\d\\.50?)<"));
        QStringList out;
        for (auto it = amount.globalMatch(body); it.hasNext();)
            out << it.next().captured(1).left(4);
        return out;
    }
};

} // namespace

// A customer whose key is typed on the add form, added with two payments: the payments are
// filed under that customer, whatever their own first values are (here the keys of other
// customers).
TEST_P(LookupsAndDetails, DetailsAddedWithATypedMasterKeyBelongToThatMaster)
{
    start();
    if (HasFatalFailure())
        return;
    PageResponse r = get(QStringLiteral("customersadd.asp"));
    EXPECT_PAGE_RAN(r);
    QStringList inputs;
    static const QRegularExpression row(QStringLiteral("name=\"(d0x\\d+)_1\""));
    for (auto it = row.globalMatch(r.body); it.hasNext();)
        inputs << it.next().captured(1);
    ASSERT_EQ(inputs.size(), 2) << r.body.toStdString();
    r = post(QStringLiteral("customersadd.asp"), {{"x0", "704"},
                                                  {"x1", "Typed Key Inc"},
                                                  {"x2", "FR"},
                                                  {inputs[0] + "_1", "1"},
                                                  {inputs[1] + "_1", "7.25"},
                                                  {inputs[0] + "_2", "2"},
                                                  {inputs[1] + "_2", "8.25"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM customers WHERE customer_id = 704")),
              QStringLiteral("Typed Key Inc"));
    for (const char* id : {"1", "2"})
        EXPECT_EQ(text(QStringLiteral("SELECT customer_id FROM payments WHERE payment_id = %1")
                           .arg(QLatin1String(id))),
                  QStringLiteral("704"))
            << "payment " << id;
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM payments WHERE customer_id IN (1, 2)")),
              QStringLiteral("3"));
}

// Both filters of the Filter Editor's note: a quoted string is the condition itself, and a
// string made by server script is evaluated as the page runs, here from a request value that
// goes through the site's quoting (a value that would break out of the quotes finds nothing).
TEST_P(LookupsAndDetails, BothLookupFiltersGiveTheirRows)
{
    start();
    if (HasFatalFailure())
        return;
    struct Case {
        const char* name;
        NameValues query;
        QStringList country;
        QStringList home;
    };
    const QStringList notUk{"Canada", "France", "Germany", "USA"};
    const std::vector<Case> cases{
        {"a state", {{"state", "NA"}}, notUk, {"Canada", "USA"}},
        {"another state", {{"state", "EU"}}, notUk, {"France", "Germany", "UK"}},
        {"no state", {}, notUk, {}},
        {"a quote", {{"state", "' OR '1'='1"}}, notUk, {}},
        {"a backslash and a quote", {{"state", "\\' OR 1=1 -- "}}, notUk, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageResponse r = get(QStringLiteral("customersadd.asp"), c.query);
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(optionsOf(r.body, QStringLiteral("x2")), c.country) << r.body.toStdString();
        EXPECT_EQ(optionsOf(r.body, QStringLiteral("x3")), c.home);
    }
    // The record's labels show, whatever the filters offer.
    const PageResponse r = get(QStringLiteral("customersview.asp"), {{"k0", "1"}, {"state", "NA"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String(">France<"))) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String(">USA<")));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM countries")), QStringLiteral("5"));
}

// A filter string whose SQL holds a double quote writes it doubled, as VBScript does: the
// page's statement gets one (a quoted column, or on MariaDB a quoted string).
TEST_P(LookupsAndDetails, ALookupFilterWithAnInnerQuoteGivesItsRows)
{
    setField("customers", "country_code", "FldLinkFilter",
             GetParam() == DbKind::MariaDb ? "\"country <> \"\"UK\"\"\""
                                           : "\"\"\"country\"\" <> 'UK'\"");
    start();
    if (HasFatalFailure())
        return;
    const PageResponse r = get(QStringLiteral("customersadd.asp"));
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(optionsOf(r.body, QStringLiteral("x2")),
              QStringList({"Canada", "France", "Germany", "USA"}))
        << r.body.toStdString();
}

// The customer of a payment is a lookup that sorts by its label, searched with the operator the
// visitor picks: every operator compares the customer's name, typed in a text box.
TEST_P(LookupsAndDetails, TheVisitorsOperatorSearchesALookupByItsLabel)
{
    m_engine.Project()
        ->Database()
        ->Tables()
        ->Find(QStringLiteral("payments"))
        ->SetProperty(QStringLiteral("TblRecPerPage"), 10);
    start();
    if (HasFatalFailure())
        return;
    struct Case {
        const char* op;
        const char* value;
        QStringList amounts;
    };
    const std::vector<Case> cases{
        {"LIKE", "ald", {"10.5", "11.5"}}, {"STARTS WITH", "Man", {"20.5"}},
        {"ENDS WITH", "plc", {"30.5"}},    {"NOT LIKE", "o", {"10.5", "11.5", "30.5"}},
        {"=", "Zulu plc", {"30.5"}},       {"LIKE", "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.value);
        const PageResponse r =
            get(QStringLiteral("paymentslist.asp"), {{"z1", c.value}, {"so1", c.op}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(amountsShown(r.body), c.amounts) << r.body.toStdString();
    }
    // The search page offers a text box for the name, beside the operators.
    const PageResponse r = get(QStringLiteral("paymentssearch.asp"));
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<input type=\"text\" id=\"z1\"")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<option value=\"STARTS WITH\"")));
}

// The labels a page shows come from the values it shows: a view or delete page reads one label
// per lookup (and one for its details' lookup), a list page those of its page's records,
// without running the page's own statement again.
TEST_P(LookupsAndDetails, PagesReadTheLabelsOfTheValuesTheyShow)
{
    start();
    if (HasFatalFailure())
        return;
    // (a lookup's statement: its table's rows by their link values)
    const auto labelStatements = [](const PageResponse& r, const char* table) {
        QList<QPair<QString, int>> out;
        for (const auto& q : r.queries)
            if (q.first.contains(QLatin1String(table)) && q.first.contains(QLatin1String(" IN (")))
                out << q;
        return out;
    };
    for (const char* page : {"customersview.asp", "customersdelete.asp"}) {
        SCOPED_TRACE(page);
        const PageResponse r = get(QString::fromLatin1(page), {{"k0", "2"}});
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String(">Germany<"))) << r.body.toStdString();
        // (the country's lookup; the home country has no value to read a label for)
        int read = 0;
        for (const auto& q : r.queries)
            if (q.first.contains(QLatin1String("countries"))) {
                ++read;
                EXPECT_EQ(q.second, 1) << q.first.toStdString();
            }
        EXPECT_EQ(read, 1);
    }
    // The customer's payments below the customer: their customer's name read once.
    PageResponse r = get(QStringLiteral("customersview.asp"), {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String(">Alder Ltd<"))) << r.body.toStdString();
    EXPECT_EQ(amountsShown(r.body), QStringList({"10.5", "11.5"}));
    auto labels = labelStatements(r, "customers");
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].second, 1) << labels[0].first.toStdString();

    // The list's second page (two payments a page): the labels of its customers only, read by
    // their keys, without the page's own statement.
    r = get(QStringLiteral("paymentslist.asp"), {{"start", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(amountsShown(r.body), QStringList({"20.5", "30.5"}));
    EXPECT_TRUE(r.body.contains(QLatin1String(">Mango Co<"))) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String(">Zulu plc<")));
    EXPECT_FALSE(r.body.contains(QLatin1String("Alder")));
    labels = labelStatements(r, "customers");
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].second, 2) << labels[0].first.toStdString();
    EXPECT_FALSE(labels[0].first.contains(QLatin1String("payments")))
        << labels[0].first.toStdString();
}

// A list page of 300 payments, each of another customer: the labels of its 300 customers are
// read in one statement that binds every one of their keys.
TEST_P(LookupsAndDetails, AListOfThreeHundredRowsReadsThreeHundredLabels)
{
    QStringList customers, payments;
    for (int i = 0; i < 300; ++i) {
        customers << QStringLiteral("(%1, 'Buyer %2', NULL, NULL)")
                         .arg(1000 + i)
                         .arg(i, 3, 10, QChar('0'));
        payments << QStringLiteral("(%1, %2, %3.25)").arg(1000 + i).arg(1000 + i).arg(i % 90 + 10);
    }
    QSqlQuery q(m_db->native());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO customers (customer_id, name, country_code, "
                                      "home_code) VALUES ") +
                       customers.join(QLatin1Char(','))))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM payments")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO payments (payment_id, customer_id, amount) "
                                      "VALUES ") +
                       payments.join(QLatin1Char(','))))
        << q.lastError().text().toStdString();
    m_engine.Project()
        ->Database()
        ->Tables()
        ->Find(QStringLiteral("payments"))
        ->SetProperty(QStringLiteral("TblRecPerPage"), 300);
    start();
    if (HasFatalFailure())
        return;
    const PageResponse r = get(QStringLiteral("paymentslist.asp"));
    EXPECT_PAGE_RAN(r);
    for (int i = 0; i < 300; ++i)
        if (!r.body.contains(QStringLiteral(">Buyer %1<").arg(i, 3, 10, QChar('0')))) {
            ADD_FAILURE() << "no label of customer " << 1000 + i << "\n"
                          << r.body.left(3000).toStdString();
            break;
        }
    int labelRows = -1;
    for (const auto& statement : r.queries)
        if (statement.first.contains(QLatin1String("customers")) &&
            statement.first.contains(QLatin1String(" IN (")))
            labelRows = statement.second;
    EXPECT_EQ(labelRows, 300);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LookupsAndDetails,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);
