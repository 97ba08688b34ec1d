// What a visitor types, on each database kind: numbers and dates in the page's own forms, which
// the server takes exactly as the browser's check of the form does; wildcards of LIKE searched
// for as they stand; a key and every one-line value kept on one line; and the key of a record
// that others refer to, whose change is refused with its reason.

#include "engine/GeneratorRunSupport.h"
#include "site/PageRunner.h"
#include "support/KindDatabases.h"
#include "support/KindSite.h"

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

class TypedValues : public KindSiteTest
{
protected:
    void SetUp() override
    {
        createDatabase();
        if (IsSkipped() || HasFatalFailure())
            return;
        QSqlQuery q(m_db->native());
        const QString codes =
            GetParam() == DbKind::MariaDb
                ? QStringLiteral("CREATE TABLE codes (code VARCHAR(20) PRIMARY KEY, label "
                                 "VARCHAR(60)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
                : QStringLiteral("CREATE TABLE codes (code TEXT PRIMARY KEY, label VARCHAR(60))");
        ASSERT_TRUE(q.exec(codes)) << q.lastError().text().toStdString();
        for (const char* row : {"('100%', 'Label percent')", "('a_b', 'Label underscore')",
                                "('a!b', 'Label bang')", "('axb', 'Label plain')"})
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO codes (code, label) VALUES ") +
                               QLatin1String(row)))
                << q.lastError().text().toStdString();
        QString error;
        ASSERT_TRUE(m_db->connect(m_engine, &error)) << error.toStdString();
        TickEverything(m_engine, m_dir.path());
        auto tables = m_engine.Project()->Database()->Tables();
        auto codesTable = tables->Find(QStringLiteral("codes"));
        ASSERT_TRUE(codesTable);
        codesTable->SetProperty(QStringLiteral("TblBasicSearch"), true);
        codesTable->Fields()
            ->Item(QStringLiteral("code"))
            ->SetProperty(QStringLiteral("FldBasicSearch"), true);
        // The checks the browser runs too.
        auto albums = tables->Find(QStringLiteral("albums"));
        albums->Fields()
            ->Item(QStringLiteral("price"))
            ->SetProperty(QStringLiteral("FldValidate"), QStringLiteral("FLOAT"));
        albums->Fields()
            ->Item(QStringLiteral("released"))
            ->SetProperty(QStringLiteral("FldValidate"), QStringLiteral("DATE"));
    }
    void TearDown() override
    {
        m_runner.reset();
        m_db.reset();
    }

    // The control of the field whose label is `caption` on a form ("x<n>").
    static QString controlOf(const QString& body, const QString& caption)
    {
        const QRegularExpression label(
            QStringLiteral(R"re(<label[^>]*\bfor="(x\d+)"[^>]*>\s*%1\b)re")
                .arg(QRegularExpression::escape(caption)));
        return label.match(body).captured(1);
    }
    // The statements a page ran, for a failure's message.
    static std::string statements(const PageResponse& r)
    {
        QStringList out;
        for (const auto& [sql, rows] : r.queries)
            out << QStringLiteral("%1 (%2 rows)").arg(sql).arg(rows);
        return out.join(QLatin1Char('\n')).toStdString();
    }
    // The tag of a form's control ("input", "textarea", "select").
    static QString tagOf(const QString& body, const QString& control)
    {
        return QRegularExpression(QStringLiteral(R"re(<(\w+)\b[^>]*\bname="%1")re").arg(control))
            .match(body)
            .captured(1);
    }
};

// A number or a date in the page's own forms is taken, in any other form it is refused with the
// field's message and nothing is stored; the browser's check of the form judges each the same.
TEST_P(TypedValues, NumbersAndDatesAreTakenInThePagesOwnFormsAsTheBrowserTakesThem)
{
    start();
    if (HasFatalFailure())
        return;
    const PageResponse form = get(QStringLiteral("albumsadd.asp"));
    EXPECT_PAGE_RAN(form);
    const QRegularExpressionMatch forms =
        QRegularExpression(
            QStringLiteral(R"re(window.hv_DateOrder = "(\w*)"; window.hv_DecimalPoint = "(.)")re"))
            .match(form.body);
    ASSERT_TRUE(forms.hasMatch()) << form.body.toStdString();
    const QString order = forms.captured(1);
    const QString point = forms.captured(2);
    ASSERT_TRUE(order == QLatin1String("mdy") || order == QLatin1String("dmy"))
        << order.toStdString();
    const QString other = point == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
    const bool monthFirst = order == QLatin1String("mdy");
    struct Case {
        QString caption;
        QString value;
        bool taken;
        QString stored; // the column's value as text, when taken
    };
    const QList<Case> cases{
        {"price", "12" + point + "5", true, "12.5"},
        {"price", "12" + other + "5", false, ""},
        {"price", "1" + other + "000", false, ""},
        {"price", " 7 ", true, "7"},
        {"price", "0x1F", false, ""},
        {"released", monthFirst ? "2/13/2003" : "13/2/2003", true, "2003-02-13"},
        {"released", monthFirst ? "13/2/2003" : "2/13/2003", false, ""},
        {"released", "2003-02-13", true, "2003-02-13"},
        {"released", "2003-13-02", false, ""},
        {"released", "31/31/2003", false, ""},
    };

    // The browser's check of the form, on the same values (brimvale.js, with a form of one box).
    QString harness = QStringLiteral(R"~(
var submits = [], readies = [], control = { id: 'x0', value: '', kind: '',
  classList: { contains: function () { return false; }, toggle: function () {} },
  hasAttribute: function (n) { return n === 'data-hv-validate'; },
  getAttribute: function (n) { return n === 'data-hv-validate' ? control.kind : null; } };
var form = { querySelector: function () { return null; }, querySelectorAll: function () { return [control]; },
  getAttribute: function () { return null; },
  addEventListener: function (t, f) { if (t === 'submit') submits.push(f); } };
var document = { querySelectorAll: function (s) { return s === 'form.hv-form' ? [form] : []; },
  addEventListener: function (t, f) { if (t === 'DOMContentLoaded') readies.push(f); } };
var window = { alert: function () {}, confirm: function () { return true; }, location: { pathname: '/x.asp' },
  hv_DateOrder: '%1', hv_DecimalPoint: '%2' };
)~")
                          .arg(order, point);
    QFile script(webRoot() + QStringLiteral("/music/js/brimvale.js"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    harness += QString::fromUtf8(script.readAll());
    harness += QStringLiteral("readies.forEach(function (f) { f(); });\n");
    for (const Case& c : cases)
        harness +=
            QStringLiteral("control.kind = '%1'; control.value = %2; var refused = false;\n"
                           "submits[0]({ preventDefault: function () { refused = true; } });\n"
                           "console.log(refused ? 'refused' : 'taken');\n")
                .arg(c.caption == QLatin1String("price") ? "FLOAT" : "DATE",
                     QStringLiteral("'%1'").arg(c.value));
    QFile file(m_dir.filePath(QStringLiteral("forms.js")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(harness.toUtf8());
    file.close();
    const NodeRun browser = runNode({file.fileName()});
    ASSERT_EQ(browser.exitCode, 0) << browser.output.toStdString();
    const QStringList verdicts = browser.output.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(verdicts.size(), cases.size()) << browser.output.toStdString();

    const QString title = controlOf(form.body, QStringLiteral("title"));
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE((c.caption + " " + c.value).toStdString());
        EXPECT_EQ(verdicts[i], c.taken ? QLatin1String("taken") : QLatin1String("refused"));
        const QString name = QStringLiteral("Typed %1").arg(i);
        const PageResponse r = post(QStringLiteral("albumsadd.asp"),
                                    {{title, name}, {controlOf(form.body, c.caption), c.value}});
        EXPECT_PAGE_RAN(r);
        const QString column = c.caption == QLatin1String("price")
                                   ? QStringLiteral("CAST(price AS DECIMAL(18,3))")
                                   : QStringLiteral("released");
        const QString stored =
            text(QStringLiteral("SELECT %1 FROM albums WHERE title = '%2'").arg(column, name));
        if (c.taken) {
            EXPECT_EQ(r.status, 302) << r.body.toStdString();
            if (c.caption == QLatin1String("price"))
                EXPECT_EQ(QString::number(stored.toDouble()), c.stored) << stored.toStdString();
            else
                EXPECT_TRUE(stored.startsWith(c.stored)) << stored.toStdString();
        } else {
            EXPECT_NE(r.status, 302);
            EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value")) ||
                        r.body.contains(QLatin1String(" - ") + c.caption))
                << r.body.toStdString();
            EXPECT_EQ(
                text(QStringLiteral("SELECT COUNT(*) FROM albums WHERE title = '%1'").arg(name)),
                QStringLiteral("0"));
        }
    }
}

// "%", "_" and the escape character itself find only the records holding them.
TEST_P(TypedValues, AWildcardIsSearchedForAsItStands)
{
    start();
    if (HasFatalFailure())
        return;
    const QStringList labels{"Label percent", "Label underscore", "Label bang", "Label plain"};
    const QList<QPair<QString, QStringList>> cases{
        {"%", {"Label percent"}},
        {"_", {"Label underscore"}},
        {"!", {"Label bang"}},
        {"a_", {"Label underscore"}},
        {"b", {"Label underscore", "Label bang", "Label plain"}},
    };
    for (const auto& [searched, found] : cases) {
        SCOPED_TRACE(searched.toStdString());
        const PageResponse r = get(QStringLiteral("codeslist.asp"), {{"psearch", searched}});
        EXPECT_PAGE_RAN(r);
        QStringList shown;
        for (const QString& l : labels)
            if (r.body.contains(l))
                shown << l;
        EXPECT_EQ(shown, found);
    }
}

// A key is typed in a one-line box whatever its type (SQLite's length-less TEXT too, where a
// column that is no key is a text area), and a line break posted in a one-line box is not stored.
TEST_P(TypedValues, AKeyIsOneLineAndNoOneLineValueIsStoredWithALineBreak)
{
    start();
    if (HasFatalFailure())
        return;
    const PageResponse form = get(QStringLiteral("codesadd.asp"));
    EXPECT_PAGE_RAN(form);
    const QString code = controlOf(form.body, QStringLiteral("code"));
    const QString label = controlOf(form.body, QStringLiteral("label"));
    EXPECT_EQ(tagOf(form.body, code), QStringLiteral("input")) << form.body.toStdString();
    const PageResponse albums = get(QStringLiteral("albumsadd.asp"));
    EXPECT_EQ(tagOf(albums.body, controlOf(albums.body, QStringLiteral("notes"))),
              QStringLiteral("textarea"));

    PageResponse r =
        post(QStringLiteral("codesadd.asp"), {{code, "QWERT\r\n"}, {label, "Two\r\nlines"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT label FROM codes WHERE code = 'QWERT'")),
              QStringLiteral("Twolines"));
    // (a text area keeps its lines)
    r = post(QStringLiteral("albumsadd.asp"),
             {{controlOf(albums.body, QStringLiteral("title")), "Lines"},
              {controlOf(albums.body, QStringLiteral("notes")), "a\r\nb"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT notes FROM albums WHERE title = 'Lines'")),
              QStringLiteral("a\r\nb"));
}

// The key of a record that other records refer to is not changed, and the page names why, on
// SQLite as on the servers; a record refused for its own reference gets the general message.
TEST_P(TypedValues, TheKeyOfARecordInUseIsRefusedWithItsReason)
{
    start();
    if (HasFatalFailure())
        return;
    const QString inUse = QStringLiteral("Other records use this record&#39;s key");
    const QString inUsePlain = QStringLiteral("Other records use this record's key");
    const auto named = [&](const PageResponse& r) {
        return r.body.contains(inUse) || r.body.contains(inUsePlain);
    };
    PageResponse r =
        post(QStringLiteral("employeesedit.asp"),
             {{"k0", "1"}, {"x0", "9"}, {"x1", "Ada Lund"}, {"x2", ""}}, {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(named(r)) << statements(r);
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM employees WHERE emp_id = 1")),
              QStringLiteral("1"));
    // Its own reference to a record that is not there: not a record in use.
    r = post(QStringLiteral("employeesedit.asp"),
             {{"k0", "3"}, {"x0", "3"}, {"x1", "Cy Berg"}, {"x2", "77"}}, {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_FALSE(named(r)) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT reports_to FROM employees WHERE emp_id = 3")),
              QStringLiteral("2"));
    // A key no record refers to changes.
    r = post(QStringLiteral("employeesedit.asp"),
             {{"k0", "3"}, {"x0", "8"}, {"x1", "Cy Berg"}, {"x2", "2"}}, {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM employees WHERE emp_id = 8")),
              QStringLiteral("Cy Berg"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TypedValues,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);

} // namespace
