// The labels of lookups wherever a page shows, searches, sorts or exports them, on each database
// kind, on a small store of the tests' own: products with a category chosen from lookups whose
// filters leave out a retired category (one filter a quoted string, one made by server script
// from the request), and a deal chosen from the deals of the staff, each deal its owner's. The
// site is generated as a user would and its pages run through each kind's ODBC driver.

#include "site/PageRunner.h"
#include "site/SiteCompiler.h"
#include "support/KindDatabases.h"
#include "support/KindSite.h"
#include "support/MissingTool.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using namespace brimvale;
using namespace brimvale::test;
using site::NameValues;
using site::PageResponse;

namespace
{

const QStringList kTitles{"Tea", "Mustard", "Old Pepper"};

class LookupLabels : public KindSiteTest
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("BRIMVALE_SITE_KEEP")) {
            m_dir.setAutoRemove(false);
            qWarning("store site: %s", qPrintable(m_dir.path()));
        }
        createDatabase();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString engine = GetParam() == DbKind::MariaDb
                                   ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
                                   : QString();
        QSqlQuery q(m_db->native());
        // Ann (1) owns deal 10, Bob (2) deals 20 and 30, whose codes sort around Ann's.
        for (const QString& sql : {
                 QStringLiteral("CREATE TABLE staff (staff_id INT NOT NULL PRIMARY KEY, login "
                                "VARCHAR(20) NOT NULL, pwd VARCHAR(20) NOT NULL, lvl INT NULL)") +
                     engine,
                 QStringLiteral("CREATE TABLE categories (cat_id INT NOT NULL PRIMARY KEY, name "
                                "VARCHAR(40) NOT NULL, active INT NOT NULL)") +
                     engine,
                 QStringLiteral("CREATE TABLE deals (deal_id INT NOT NULL PRIMARY KEY, code "
                                "VARCHAR(20) NOT NULL, staff_id INT NULL)") +
                     engine,
                 QStringLiteral("CREATE TABLE products (prod_id INT NOT NULL PRIMARY KEY, title "
                                "VARCHAR(40) NOT NULL, cat_id INT NULL, alt_cat_id INT NULL, "
                                "deal_id INT NULL, tags VARCHAR(40) NULL)") +
                     engine,
                 QStringLiteral("INSERT INTO staff (staff_id, login, pwd, lvl) VALUES (1, 'ann', "
                                "'ann-pw', 1), (2, 'bob', 'bob-pw', 1)"),
                 QStringLiteral("INSERT INTO categories (cat_id, name, active) VALUES (1, "
                                "'Beverages', 1), (2, 'Condiments', 1), (3, 'Retired Spices', 0)"),
                 QStringLiteral("INSERT INTO deals (deal_id, code, staff_id) VALUES (10, "
                                "'MID-ANN', 1), (20, 'AAA-BOB', 2), (30, 'ZZZ-BOB', 2)"),
                 QStringLiteral("INSERT INTO products (prod_id, title, cat_id, alt_cat_id, "
                                "deal_id, tags) VALUES (1, 'Tea', 1, 3, 10, '1'), (2, 'Mustard', "
                                "2, NULL, 20, NULL), (3, 'Old Pepper', 3, 1, 30, '1,3')"),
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

    BVPTablePtr table(const char* name)
    {
        return m_engine.Project()->Database()->Tables()->Find(QString::fromLatin1(name));
    }
    void setField(const char* f, const char* setting, const QVariant& value)
    {
        table("products")
            ->Fields()
            ->Item(QString::fromLatin1(f))
            ->SetProperty(QString::fromLatin1(setting), value);
    }
    void lookup(const char* f, const char* linkTable, const char* linkField, const char* display)
    {
        setField(f, "FldEditTag", "SELECT");
        setField(f, "FldLookupType", "Table");
        setField(f, "FldLinkTableName", linkTable);
        setField(f, "FldLinkFld", linkField);
        setField(f, "FldLinkDispFld1", display);
        setField(f, "FldLinkOrderFld", display);
    }

    // Staff sign in from their table (level Clerk), the administrator with the project's own
    // account; the deals are their owners'. The products' categories come from filtered
    // lookups, their deal from the deals, sorted and searched by its code; the products' list
    // exports in every format, and so does their view page.
    void configure()
    {
        auto p = m_engine.Project();
        p->SetSecurityType(QStringLiteral("Both"));
        p->SetAdminUserName(QStringLiteral("root"));
        p->SetAdminPassword(QStringLiteral("r00t-pw"));
        p->SetSecurityTable(QStringLiteral("staff"));
        p->SetLoginNameField(QStringLiteral("login"));
        p->SetPasswordField(QStringLiteral("pwd"));
        p->SetSenderEmail(QStringLiteral("store@example.com"));
        p->Database()->SetUserLevelField(QStringLiteral("lvl"));
        p->Database()->SetUserIdField(QStringLiteral("staff_id"));
        for (const char* name : {"products", "categories", "deals"})
            table(name)->SetProperty(QStringLiteral("TblSecurity"),
                                     QStringLiteral("0,\"Default\",0;1,\"Clerk\",111"));
        table("deals")->SetProperty(QStringLiteral("TblUserIDFld"), QStringLiteral("staff_id"));

        lookup("cat_id", "categories", "cat_id", "name");
        setField("cat_id", "FldLinkFilter", "\"active = 1\"");
        lookup("alt_cat_id", "categories", "cat_id", "name");
        setField("alt_cat_id", "FldLinkFilter",
                 "\"name = \" & hv_SqlText(Request.QueryString(\"name\"))");
        // (the tags, categories ticked in check boxes, are on the record pages only)
        lookup("tags", "categories", "cat_id", "name");
        setField("tags", "FldEditTag", "CHECKBOX");
        setField("tags", "FldLinkFilter", "\"active = 1\"");
        setField("tags", "FldList", false);
        lookup("deal_id", "deals", "deal_id", "code");
        setField("deal_id", "FldAllowSort", true);
        setField("deal_id", "FldSort", true);
        setField("deal_id", "FldBasicSearch", true);
        setField("deal_id", "FldSrchOpr", "LIKE");
        auto products = table("products");
        products->SetProperty(QStringLiteral("TblBasicSearch"), true);
        products->SetProperty(QStringLiteral("TblSortType"), 1);
        products->SetProperty(QStringLiteral("TblListPageExport"), true);
        products->SetProperty(QStringLiteral("TblViewPageExport"), true);
        products->SetProperty(QStringLiteral("TblExportType"), QStringLiteral("ALL"));
        for (const char* format :
             {"TblExportCSV", "TblExportXML", "TblExportExcel", "TblExportWord", "TblExportHTML",
              "TblExportPDF", "TblExportEmail"})
            products->SetProperty(QString::fromLatin1(format), true);
    }
    void allowViewAll(int mask)
    {
        table("deals")->SetProperty(QStringLiteral("TblAllowViewAll"), mask);
    }

    // A new visitor signed in with the account.
    void signIn(const char* name, const char* password)
    {
        m_runner = std::make_unique<site::PageRunner>(webRoot(), m_db->odbcConnection());
        const PageResponse r =
            post(QStringLiteral("login.asp"), {{"username", name}, {"password", password}});
        ASSERT_EQ(r.status, 302) << r.body.toStdString();
        // (the visit's form token, from a form the user may open)
        get(QStringLiteral("productsadd.asp"));
    }

    // The form name of a field's control on a page ("x3"), from its label.
    static QString inputOf(const QString& body, const char* caption)
    {
        const QRegularExpression label(QStringLiteral("<label class=\"[^\"]*\" for=\"(x\\d+)\">") +
                                       QLatin1String(caption) + QStringLiteral("\\b"));
        return label.match(body).captured(1);
    }
    // The options of the drop-down of the control named `name`, as their labels, and the
    // label of the chosen one.
    static QStringList optionsOf(const QString& body, const QString& name,
                                 QString* chosen = nullptr)
    {
        const QRegularExpression select(QStringLiteral("<select id=\"%1\"[^>]*>(.*?)</select>")
                                            .arg(QRegularExpression::escape(name)),
                                        QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpression option(
            QStringLiteral("<option value=\"([^\"]+)\"([^>]*)>([^<]*)<"));
        QStringList out;
        const QString list = select.match(body).captured(1);
        for (auto it = option.globalMatch(list); it.hasNext();) {
            const auto m = it.next();
            out << m.captured(3);
            if (chosen && m.captured(2).contains(QLatin1String("selected")))
                *chosen = m.captured(3);
        }
        return out;
    }
    // The products a list or export shows, by their titles, in its order.
    static QStringList titlesShown(const QString& body)
    {
        QList<std::pair<qsizetype, QString>> at;
        for (const QString& t : kTitles) {
            static const QString shapes[] = {QStringLiteral(">%1<"), QStringLiteral("\"%1\""),
                                             QStringLiteral("(%1)")};
            for (const QString& shape : shapes)
                if (const qsizetype i = body.indexOf(shape.arg(t)); i >= 0) {
                    at.append({i, t});
                    break;
                }
        }
        std::sort(at.begin(), at.end());
        QStringList out;
        for (const auto& [i, t] : at)
            out << t;
        return out;
    }
    // The values a form posts as the page shows it: its text and hidden inputs, its ticked
    // check boxes and radio buttons, and the chosen option of each list.
    static NameValues formAsShown(const QString& body)
    {
        NameValues form;
        static const QRegularExpression input(QStringLiteral("<input ([^>]*)>"));
        static const QRegularExpression named(QStringLiteral("name=\"([^\"]+)\""));
        static const QRegularExpression value(QStringLiteral("value=\"([^\"]*)\""));
        for (auto it = input.globalMatch(body); it.hasNext();) {
            const QString attrs = it.next().captured(1);
            const QString name = named.match(attrs).captured(1);
            const bool box = attrs.contains(QLatin1String("type=\"checkbox\"")) ||
                             attrs.contains(QLatin1String("type=\"radio\""));
            if (name.isEmpty() || name == QLatin1String("hv_token") ||
                attrs.contains(QLatin1String(" form=")) ||
                (box && !attrs.contains(QLatin1String(" checked"))))
                continue;
            form.append({name, value.match(attrs).captured(1)});
        }
        static const QRegularExpression select(
            QStringLiteral(
                "<select id=\"[^\"]*\" name=\"([^\"]+)\"[^>]*>((?:(?!</select>).)*)</select>"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression chosen(
            QStringLiteral("<option value=\"([^\"]*)\" selected"));
        for (auto it = select.globalMatch(body); it.hasNext();) {
            const auto m = it.next();
            form.append({m.captured(1), chosen.match(m.captured(2)).captured(1)});
        }
        return form;
    }
    static void setValue(NameValues& form, const QString& name, const QString& value)
    {
        for (auto& [n, v] : form)
            if (n == name)
                v = value;
    }
    QString categoryOf(int product)
    {
        return text(QStringLiteral("SELECT cat_id FROM products WHERE prod_id = %1").arg(product));
    }
};

} // namespace

// A category the filters leave out is retired, not gone: its label shows on the list and the
// view (the script filter's too, which the request gives no value here), the edit form keeps it
// chosen and saves it unchanged, while the add and edit forms offer and take only the filters'
// categories.
TEST_P(LookupLabels, AStoredValueTheFilterLeavesOutKeepsItsLabelAndSavesUnchanged)
{
    start();
    if (HasFatalFailure())
        return;
    signIn("root", "r00t-pw");
    struct Shown {
        const char* page;
        NameValues query;
        QStringList labels;
    };
    const std::vector<Shown> shown{
        {"productslist.asp", {}, {">Retired Spices<", ">Beverages<", ">Condiments<"}},
        {"productsview.asp", {{"k0", "3"}}, {">Retired Spices<", ">Beverages<"}},
        {"productsview.asp", {{"k0", "1"}}, {">Beverages<", ">Retired Spices<"}},
        {"productsdelete.asp", {{"k0", "3"}}, {">Retired Spices<"}},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.page);
        const PageResponse r = get(QString::fromLatin1(s.page), s.query);
        EXPECT_PAGE_RAN(r);
        for (const QString& label : s.labels)
            EXPECT_TRUE(r.body.contains(label)) << label.toStdString() << r.body.toStdString();
    }

    PageResponse r = get(QStringLiteral("productsedit.asp"), {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    const QString key = inputOf(r.body, "prod_id");
    const QString title = inputOf(r.body, "title");
    const QString cat = inputOf(r.body, "cat_id");
    const QString alt = inputOf(r.body, "alt_cat_id");
    const QString deal = inputOf(r.body, "deal_id");
    ASSERT_FALSE(cat.isEmpty()) << r.body.toStdString();
    QString chosen;
    EXPECT_EQ(optionsOf(r.body, cat, &chosen),
              QStringList({"Beverages", "Condiments", "Retired Spices"}));
    EXPECT_EQ(chosen, QStringLiteral("Retired Spices"));
    chosen.clear();
    EXPECT_EQ(optionsOf(r.body, alt, &chosen), QStringList({"Beverages"}));
    EXPECT_EQ(chosen, QStringLiteral("Beverages"));

    // Saved with its categories unchanged; then moved to a category the filter leaves out.
    r = post(
        QStringLiteral("productsedit.asp"),
        {{"k0", "3"}, {key, "3"}, {title, "Old Pepper"}, {cat, "3"}, {alt, "1"}, {deal, "30"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(categoryOf(3), QStringLiteral("3"));
    r = post(QStringLiteral("productsedit.asp"),
             {{"k0", "1"}, {key, "1"}, {title, "Tea"}, {cat, "3"}, {alt, "3"}, {deal, "10"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - cat_id"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("Incorrect value - alt_cat_id")));
    EXPECT_EQ(categoryOf(1), QStringLiteral("1"));
    r = post(QStringLiteral("productsedit.asp"),
             {{"k0", "1"}, {key, "1"}, {title, "Tea"}, {cat, "2"}, {alt, "3"}, {deal, "10"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(categoryOf(1), QStringLiteral("2"));

    // The add form offers the filters' categories only, and takes no other.
    r = get(QStringLiteral("productsadd.asp"));
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(optionsOf(r.body, cat), QStringList({"Beverages", "Condiments"}));
    EXPECT_EQ(optionsOf(r.body, alt), QStringList());
    r = post(QStringLiteral("productsadd.asp"), {{key, "4"}, {title, "Saffron"}, {cat, "3"}});
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - cat_id"))) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM products")), QStringLiteral("3"));
}

// The list's own edit rows (its grid) keep a retired category too: the list shows its label,
// its row keeps it chosen and saves it unchanged.
TEST_P(LookupLabels, TheListsEditRowsKeepAStoredValueTheFilterLeavesOut)
{
    table("products")->SetProperty(QStringLiteral("TblGridEdit"), true);
    start();
    if (HasFatalFailure())
        return;
    signIn("root", "r00t-pw");
    PageResponse r = get(QStringLiteral("productslist.asp"));
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String(">Retired Spices<"))) << r.body.toStdString();
    r = get(QStringLiteral("productslist.asp"), {{"a", "gridedit"}});
    EXPECT_PAGE_RAN(r);
    // (the third row is the retired category's product)
    static const QRegularExpression select(
        QStringLiteral("<select id=\"(x\\d+)_3\"[^>]*>(?:(?!</select>).)*<option value=\"3\" "
                       "selected>Retired Spices<"),
        QRegularExpression::DotMatchesEverythingOption);
    const QString cat = select.match(r.body).captured(1);
    ASSERT_FALSE(cat.isEmpty()) << r.body.toStdString();
    NameValues row{{"hv_gridaction", "update"}, {"hv_rows", "1"}, {"k0_1", "3"}};
    static const QRegularExpression inputs(QStringLiteral("name=\"(x\\d+)_3\" value=\"([^\"]*)\""));
    for (auto m = inputs.globalMatch(r.body); m.hasNext();) {
        const auto match = m.next();
        row.append({match.captured(1) + QStringLiteral("_1"), match.captured(2)});
    }
    static const QRegularExpression selects(
        QStringLiteral("<select id=\"(x\\d+)_3\"[^>]*>((?:(?!</select>).)*)</select>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression chosen(QStringLiteral("<option value=\"([^\"]*)\" selected"));
    for (auto m = selects.globalMatch(r.body); m.hasNext();) {
        const auto match = m.next();
        row.append({match.captured(1) + QStringLiteral("_1"),
                    chosen.match(match.captured(2)).captured(1)});
    }
    EXPECT_EQ(row.size(), 3 + 5) << r.body.toStdString();
    r = post(QStringLiteral("productslist.asp"), row);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(categoryOf(3), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("SELECT alt_cat_id FROM products WHERE prod_id = 3")),
              QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("SELECT deal_id FROM products WHERE prod_id = 3")),
              QStringLiteral("30"));
}

// A deal's products are rows of its edit page: each row offers the filters' categories with its
// own stored one kept chosen (never another row's), the rows save unchanged, and a category the
// filter leaves out is refused on a row that does not hold it.
TEST_P(LookupLabels, AMastersDetailRowsEachKeepTheirOwnStoredValue)
{
    auto project = m_engine.Project();
    ASSERT_TRUE(project->AddRelationship(QStringLiteral("deals"), QStringLiteral("products")));
    project->FindRelationship(QStringLiteral("deals"), QStringLiteral("products"))
        ->SetFields(QStringLiteral("deal_id"), QStringLiteral("deal_id"));
    table("products")->SetProperty(QStringLiteral("TblDetailEdit"), true);
    QSqlQuery q(m_db->native());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE products SET deal_id = 30 WHERE prod_id = 1")))
        << q.lastError().text().toStdString();
    start();
    if (HasFatalFailure())
        return;
    signIn("root", "r00t-pw");
    PageResponse r = get(QStringLiteral("dealsedit.asp"), {{"k0", "30"}});
    EXPECT_PAGE_RAN(r);
    const qsizetype at = r.body.indexOf(QLatin1String("class=\"hv-detail hv-detail-edit\""));
    ASSERT_GE(at, 0) << r.body.toStdString();
    // (a row's controls by the column's heading; its row number by the product's key)
    QStringList headings;
    static const QRegularExpression heading(QStringLiteral("<th>([^<]*)</th>"));
    for (auto it = heading.globalMatch(r.body, at); it.hasNext();)
        headings << it.next().captured(1);
    const auto control = [&](int product, const char* column) {
        const QRegularExpression key(
            QStringLiteral("name=\"e0k0_(\\d+)\" value=\"%1\"").arg(product));
        return QStringLiteral("e0x%1_%2")
            .arg(headings.indexOf(QLatin1String(column)))
            .arg(key.match(r.body).captured(1));
    };
    struct Row {
        int product;
        const char* column;
        QStringList offered;
        const char* chosen;
    };
    for (const Row& row : {
             Row{1, "cat_id", {"Beverages", "Condiments"}, "Beverages"},
             Row{1, "alt_cat_id", {"Retired Spices"}, "Retired Spices"},
             Row{3, "cat_id", {"Beverages", "Condiments", "Retired Spices"}, "Retired Spices"},
             Row{3, "alt_cat_id", {"Beverages"}, "Beverages"},
         }) {
        SCOPED_TRACE(std::to_string(row.product) + row.column);
        QString chosen;
        EXPECT_EQ(optionsOf(r.body, control(row.product, row.column), &chosen), row.offered)
            << r.body.toStdString();
        EXPECT_EQ(chosen, QLatin1String(row.chosen));
    }

    // Posted as shown: saved unchanged. Tea's row given the retired category: refused.
    NameValues form;
    static const QRegularExpression box(
        QStringLiteral("<input [^>]*name=\"([^\"]+)\" value=\"([^\"]*)\""));
    for (auto it = box.globalMatch(r.body); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) != QLatin1String("hv_token"))
            form.append({m.captured(1), m.captured(2)});
    }
    static const QRegularExpression select(
        QStringLiteral(
            "<select id=\"[^\"]*\" name=\"([^\"]+)\"[^>]*>((?:(?!</select>).)*)</select>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression chosen(QStringLiteral("<option value=\"([^\"]*)\" selected"));
    for (auto it = select.globalMatch(r.body); it.hasNext();) {
        const auto m = it.next();
        form.append({m.captured(1), chosen.match(m.captured(2)).captured(1)});
    }
    PageResponse saved = post(QStringLiteral("dealsedit.asp"), form, {{"k0", "30"}});
    EXPECT_PAGE_RAN(saved);
    EXPECT_EQ(saved.status, 302) << saved.body.toStdString();
    EXPECT_EQ(categoryOf(1), QStringLiteral("1"));
    EXPECT_EQ(categoryOf(3), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("SELECT alt_cat_id FROM products WHERE prod_id = 1")),
              QStringLiteral("3"));
    for (auto& [name, value] : form)
        if (name == control(1, "cat_id"))
            value = QStringLiteral("3");
    saved = post(QStringLiteral("dealsedit.asp"), form, {{"k0", "30"}});
    EXPECT_PAGE_RAN(saved);
    EXPECT_NE(saved.status, 302);
    EXPECT_TRUE(saved.body.contains(QLatin1String("Incorrect value - cat_id")))
        << saved.body.toStdString();
    EXPECT_EQ(categoryOf(1), QStringLiteral("1"));
}

// Products 2 and 3 hold Bob's deals, which Ann may not list: every form keeps such a deal chosen
// under its key, never its code, and saves it unchanged (the edit page, the list's grid and
// inline rows, the update of several records), while a deal of Bob's that the record does not
// hold is refused.
TEST_P(LookupLabels, AnOwnedLookupKeepsAnotherUsersStoredValueOnEverySave)
{
    auto products = table("products");
    products->SetProperty(QStringLiteral("TblGridEdit"), true);
    products->SetProperty(QStringLiteral("TblInlineEdit"), true);
    products->SetProperty(QStringLiteral("TblMultiUpdate"), true);
    setField("title", "FldMultiUpdate", true);
    start();
    if (HasFatalFailure())
        return;
    signIn("ann", "ann-pw");
    const auto deals = [&] {
        QStringList out;
        for (int product = 1; product <= 3; ++product)
            out << text(
                QStringLiteral("SELECT deal_id FROM products WHERE prod_id = %1").arg(product));
        return out.join(QLatin1Char(','));
    };
    const auto hidesBobsCodes = [](const PageResponse& r) {
        return !r.body.contains(QLatin1String("AAA-BOB")) &&
               !r.body.contains(QLatin1String("ZZZ-BOB"));
    };

    PageResponse r = get(QStringLiteral("productsedit.asp"), {{"k0", "2"}});
    EXPECT_PAGE_RAN(r);
    const QString deal = inputOf(r.body, "deal_id");
    const QString title = inputOf(r.body, "title");
    QString chosen;
    EXPECT_EQ(optionsOf(r.body, deal, &chosen), QStringList({"MID-ANN", "20"}));
    EXPECT_EQ(chosen, QStringLiteral("20"));
    EXPECT_TRUE(hidesBobsCodes(r)) << r.body.toStdString();
    NameValues form = formAsShown(r.body);
    setValue(form, title, QStringLiteral("Mustard Seed"));
    PageResponse saved = post(QStringLiteral("productsedit.asp"), form, {{"k0", "2"}});
    EXPECT_EQ(saved.status, 302) << saved.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM products WHERE prod_id = 2")),
              QStringLiteral("Mustard Seed"));
    setValue(form, deal, QStringLiteral("30"));
    saved = post(QStringLiteral("productsedit.asp"), form, {{"k0", "2"}});
    EXPECT_NE(saved.status, 302);
    EXPECT_TRUE(saved.body.contains(QLatin1String("Incorrect value - deal_id")))
        << saved.body.toStdString();

    // The list's rows, all of them and one inline, and the update of the selected records.
    for (const NameValues& query :
         {NameValues{{"a", "gridedit"}}, NameValues{{"a", "edit"}, {"k0", "3"}}}) {
        SCOPED_TRACE(query.last().second.toStdString());
        r = get(QStringLiteral("productslist.asp"), query);
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(hidesBobsCodes(r)) << r.body.toStdString();
        EXPECT_TRUE(r.body.contains(QLatin1String("<option value=\"30\" selected>30<")))
            << r.body.toStdString();
        saved = post(QStringLiteral("productslist.asp"), formAsShown(r.body), query);
        EXPECT_PAGE_RAN(saved);
        EXPECT_EQ(saved.status, 302) << saved.body.toStdString();
        EXPECT_EQ(deals(), QStringLiteral("10,20,30"));
    }
    r = post(QStringLiteral("productsupdate.asp"), {{"hv_key", "2"}, {"hv_key", "3"}});
    EXPECT_PAGE_RAN(r);
    static const QRegularExpression titleBox(QStringLiteral("<label for=\"x(\\d+)\">title<"));
    const QString n = titleBox.match(r.body).captured(1);
    ASSERT_FALSE(n.isEmpty()) << r.body.toStdString();
    saved = post(QStringLiteral("productsupdate.asp"), {{"hv_step", "update"},
                                                        {"hv_key", "2"},
                                                        {"hv_key", "3"},
                                                        {"x" + n, "Renamed"},
                                                        {"hv_c_" + n, "1"}});
    EXPECT_EQ(saved.status, 302) << saved.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM products WHERE title = 'Renamed'")),
              QStringLiteral("2"));
    EXPECT_EQ(deals(), QStringLiteral("10,20,30"));
}

// A check box lookup keeps a stored part its filter leaves out: shown ticked under its label
// and saved unchanged, while a record that does not hold it cannot take it.
TEST_P(LookupLabels, ACheckBoxLookupKeepsAStoredPartTheFilterLeavesOut)
{
    start();
    if (HasFatalFailure())
        return;
    signIn("root", "r00t-pw");
    PageResponse r = get(QStringLiteral("productsedit.asp"), {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    const QString tags = inputOf(r.body, "tags");
    ASSERT_FALSE(tags.isEmpty()) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(
        QStringLiteral("name=\"%1\" value=\"3\" checked> Retired Spices<").arg(tags)))
        << r.body.toStdString();
    NameValues form = formAsShown(r.body);
    PageResponse saved = post(QStringLiteral("productsedit.asp"), form, {{"k0", "3"}});
    EXPECT_EQ(saved.status, 302) << saved.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT tags FROM products WHERE prod_id = 3")),
              QStringLiteral("1,3"));

    r = get(QStringLiteral("productsedit.asp"), {{"k0", "1"}});
    form = formAsShown(r.body);
    form.append({tags, QStringLiteral("3")});
    saved = post(QStringLiteral("productsedit.asp"), form, {{"k0", "1"}});
    EXPECT_NE(saved.status, 302);
    EXPECT_TRUE(saved.body.contains(QLatin1String("Incorrect value - tags")))
        << saved.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT tags FROM products WHERE prod_id = 1")),
              QStringLiteral("1"));
}

// A deal's code is its owner's: another user's search for it, quick or by the field, finds no
// product, and a sort by it does not place the others' products around one's own; "Allow View
// All" of the deals' list lets every user search and sort by every code, as the administrator
// always does.
TEST_P(LookupLabels, AnOwnedLookupsLabelIsSearchedAndSortedAmongTheUsersRecordsOnly)
{
    struct Case {
        const char* what;
        NameValues query;
        QStringList own, viewAll;
    };
    const std::vector<Case> cases{
        {"a quick search for another's code", {{"psearch", "BOB"}}, {}, {"Mustard", "Old Pepper"}},
        {"a quick search for one's own", {{"psearch", "ANN"}}, {"Tea"}, {"Tea"}},
        {"a quick search of all words",
         {{"psearch", "AAA BOB"}, {"psearchtype", "AND"}},
         {},
         {"Mustard"}},
        {"a field search for another's code", {{"z4", "AAA"}}, {}, {"Mustard"}},
        {"a field search for a part of every code", {{"z4", "-"}}, {"Tea"}, kTitles},
        {"a field search and a quick search", {{"z4", "-"}, {"psearch", "MID"}}, {"Tea"}, {"Tea"}},
    };
    for (const int mask : {0, 8}) {
        SCOPED_TRACE(mask ? "Allow View All" : "own records");
        allowViewAll(mask);
        start();
        if (HasFatalFailure())
            return;
        signIn("ann", "ann-pw");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const PageResponse r = get(QStringLiteral("productslist.asp"), c.query);
            EXPECT_PAGE_RAN(r);
            EXPECT_EQ(titlesShown(r.body), mask ? c.viewAll : c.own) << r.body.toStdString();
        }
        // Sorted by the code: the others' deals have no code for her, and sort as one.
        PageResponse r = get(QStringLiteral("productslist.asp"), {{"order", "4"}});
        EXPECT_PAGE_RAN(r);
        const QStringList sorted = titlesShown(r.body);
        if (mask) {
            EXPECT_EQ(sorted, QStringList({"Mustard", "Tea", "Old Pepper"}));
        } else {
            EXPECT_TRUE(sorted == QStringList({"Mustard", "Old Pepper", "Tea"}) ||
                        sorted == QStringList({"Tea", "Mustard", "Old Pepper"}))
                << sorted.join(QLatin1Char(',')).toStdString();
        }
        r = get(QStringLiteral("productslist.asp"), {{"order", "4"}, {"dir", "DESC"}});
        EXPECT_PAGE_RAN(r);
        if (mask) {
            EXPECT_EQ(titlesShown(r.body), QStringList({"Old Pepper", "Tea", "Mustard"}));
        } else {
            EXPECT_NE(titlesShown(r.body).indexOf(QStringLiteral("Tea")), 1);
        }
    }
    allowViewAll(0);
    start();
    if (HasFatalFailure())
        return;
    signIn("root", "r00t-pw");
    EXPECT_EQ(titlesShown(get(QStringLiteral("productslist.asp"), {{"psearch", "BOB"}}).body),
              QStringList({"Mustard", "Old Pepper"}));
    EXPECT_EQ(titlesShown(get(QStringLiteral("productslist.asp"), {{"order", "4"}}).body),
              QStringList({"Mustard", "Tea", "Old Pepper"}));
}

// Every export writes the labels the list shows (the others' deals by their keys, as the list
// shows them to the user), each lookup's labels read for the exported records only.
TEST_P(LookupLabels, ExportsWriteTheLabelsTheListShows)
{
    start();
    if (HasFatalFailure())
        return;
    signIn("ann", "ann-pw");
    const auto expectLabels = [](const QString& body) {
        for (const char* label : {"Retired Spices", "Beverages", "Condiments", "MID-ANN"})
            EXPECT_TRUE(body.contains(QLatin1String(label))) << label << body.toStdString();
        EXPECT_FALSE(body.contains(QLatin1String("-BOB")));
    };
    for (const char* format : {"csv", "xml", "excel", "word", "html", "pdf"}) {
        SCOPED_TRACE(format);
        const PageResponse r = get(QStringLiteral("productslist.asp"), {{"export", format}});
        EXPECT_PAGE_RAN(r);
        expectLabels(r.body);
        for (const auto& q : r.queries) {
            if (q.first.contains(QLatin1String("categories")) ||
                q.first.contains(QLatin1String("deals"))) {
                EXPECT_TRUE(q.first.contains(QLatin1String(" IN ("))) << q.first.toStdString();
            }
        }
    }
    const PageResponse r = post(QStringLiteral("productslist.asp"),
                                {{"hv_recipient", "buyer@example.net"},
                                 {"hv_subject", "Products"},
                                 {"hv_message", "Attached"}},
                                {{"export", "email"}});
    EXPECT_PAGE_RAN(r);
    ASSERT_EQ(r.mails.size(), 1) << r.location.toStdString() << r.body.toStdString();
    expectLabels(r.mails[0].html + r.mails[0].text);

    for (const char* format : {"csv", "xml"}) {
        SCOPED_TRACE(format);
        const PageResponse v =
            get(QStringLiteral("productsview.asp"), {{"k0", "3"}, {"export", format}});
        EXPECT_PAGE_RAN(v);
        EXPECT_TRUE(v.body.contains(QLatin1String("Retired Spices"))) << v.body.toStdString();
        EXPECT_TRUE(v.body.contains(QLatin1String("Beverages")));
    }
}

// The pages of the store compile, with the lookups' settings and the owner's.
TEST_P(LookupLabels, TheSiteCompiles)
{
    start();
    if (HasFatalFailure())
        return;
    const site::CompileReport report = site::CompileSite(webRoot());
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, LookupLabels,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);
