// Columns of a type that allows only some values: MariaDB's ENUM and SET, PostgreSQL's enum
// types. The workbench reads the values with the schema, and the site's forms offer them (a
// list, radio buttons, check boxes for a SET) and refuse any other with the field's message.

#include "site/PageRunner.h"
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

// Creates a small people table on a MariaDB or PostgreSQL database and follows its restricted
// columns from the schema through to the generated pages. SetUp makes the schema, connects the
// project to it and sets the field properties, all before the test calls start(), so that the
// pages are built from them. The test then compares the values read with the schema, the controls
// in the page bodies, and what posting to the add page leaves in the database. The SET column
// hobbies exists on MariaDB alone, so each use of it is guarded by the database kind.
class EnumColumns : public KindSiteTest
{
protected:
    void SetUp() override
    {
        createDatabase();
        // A skip or a fatal failure inside createDatabase() returns from that call alone, so SetUp
        // has to look for it and stop by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        const bool pg = GetParam() == DbKind::Postgres;
        // PostgreSQL needs its enum types created before the table that uses them, while MariaDB
        // lists the values within the column. The doubled quote is SQL's way to write the one in
        // it's fine. The column order is the same for both, which keeps the controls x0 to x3
        // alike.
        const QStringList schema =
            pg ? QStringList{"CREATE TYPE gender_enum AS ENUM ('M', 'F')",
                             "CREATE TYPE mood_enum AS ENUM ('calm', 'it''s fine')",
                             "CREATE TABLE people (person_id INT NOT NULL PRIMARY KEY, name "
                             "VARCHAR(40) NOT NULL, gender gender_enum NOT NULL, mood mood_enum)"}
               : QStringList{"CREATE TABLE people (person_id INT NOT NULL PRIMARY KEY, name "
                             "VARCHAR(40) NOT NULL, gender ENUM('M','F') NOT NULL, mood "
                             "ENUM('calm','it''s fine'), hobbies SET('chess','go')) "
                             "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"};
        // Neither row gives a mood, which may be null. Ann is F and Bob is M, so a search by one
        // gender has one row to find and one to leave out.
        execAll(schema + QStringList{"INSERT INTO people (person_id, name, gender) VALUES (1, "
                                     "'Ann', 'F'), (2, 'Bob', 'M')"});
        if (HasFatalFailure())
            return;
        QString connectError;
        ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
        TickEverything(m_engine, m_dir.path());
        auto people = table();
        // Stops here when the project has no people table, since the field() calls below go
        // through that pointer unchecked.
        ASSERT_TRUE(people);
        people->SetProperty(QStringLiteral("TblExtendedBasicSearch"), true);
        field("gender")->SetProperty(QStringLiteral("FldExtSearch"), true);
        // gender gets a message of its own and mood gets none, so the test sees both this text and
        // the default "Incorrect value - mood".
        field("gender")->SetProperty(QStringLiteral("FldErrorMsg"),
                                     QStringLiteral("Choose M or F."));
        field("mood")->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("RADIO"));
        if (!pg)
            field("hobbies")->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("CHECKBOX"));
    }
    void TearDown() override
    {
        m_runner.reset();
        m_db.reset();
    }

    BVPTablePtr table() const
    {
        return m_engine.Project()->Database()->Tables()->Find(QStringLiteral("people"));
    }
    BVPFieldPtr field(const char* name) const
    {
        return table()->Fields()->Item(QString::fromLatin1(name));
    }
    // The condition is joined to the statement as SQL text, so a quote within a value must arrive
    // doubled, as in mood = 'it''s fine'.
    int count(const QString& where)
    {
        return text(QStringLiteral("SELECT COUNT(*) FROM people WHERE ") + where).toInt();
    }
    // The values a form's control offers: the options of a select, or the values of its radio
    // buttons or check boxes, by the control's name.
    static QStringList offered(const QString& body, const QString& name)
    {
        QStringList out;
        // The lazy group ends at the first closing tag, so a later select on the page is not drawn
        // in. A dot does not match a line break here, so the options must stand on the same line
        // as their select.
        const QRegularExpression select(
            QStringLiteral("<select[^>]*name=\"%1\"[^>]*>(.*?)</select>").arg(name));
        // The value needs at least one character, which leaves out an option with an empty value.
        const QRegularExpression option(QStringLiteral("<option value=\"([^\"]+)\""));
        if (const auto m = select.match(body); m.hasMatch()) {
            for (auto it = option.globalMatch(m.captured(1)); it.hasNext();)
                out << it.next().captured(1);
            return out;
        }
        // The pattern expects type, name and value in that order within the tag.
        const QRegularExpression choice(
            QStringLiteral(
                "<input type=\"(radio|checkbox)\"[^>]*name=\"%1\"[^>]*value=\"([^\"]*)\"")
                .arg(name));
        for (auto it = choice.globalMatch(body); it.hasNext();) {
            const auto m = it.next();
            // The control's kind goes in front, as in radio:calm, so that a check box in place of
            // a radio button fails the comparison.
            out << m.captured(1) + u':' + m.captured(2);
        }
        return out;
    }
};

} // namespace

TEST_P(EnumColumns, TheValuesAreReadOfferedAndNoOtherIsTaken)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const bool pg = GetParam() == DbKind::Postgres;
    EXPECT_EQ(field("gender")->FldEnumValues(), QStringLiteral("M,F"));
    // The values come as one comma-separated text. The one with a space and an apostrophe is in
    // double quotes, and SQL's doubled apostrophe is a single one again.
    EXPECT_EQ(field("mood")->FldEnumValues(), QStringLiteral("calm,\"it's fine\""));
    if (!pg)
        EXPECT_EQ(field("hobbies")->FldEnumValues(), QStringLiteral("chess,go"));
    EXPECT_TRUE(field("name")->FldEnumValues().isEmpty());
    start();
    if (HasFatalFailure())
        return;

    const PageResponse add = get(QStringLiteral("peopleadd.asp"));
    EXPECT_PAGE_RAN(add);
    // Controls are numbered from zero in column order: person_id is x0, name x1, gender x2, mood
    // x3 and hobbies x4.
    EXPECT_EQ(offered(add.body, "x2"), QStringList({"M", "F"})) << add.body.toStdString();
    EXPECT_EQ(offered(add.body, "x3"), QStringList({"radio:calm", "radio:it's fine"}))
        << add.body.toStdString();
    if (!pg)
        EXPECT_EQ(offered(add.body, "x4"), QStringList({"checkbox:chess", "checkbox:go"}));
    const PageResponse list = get(QStringLiteral("peoplelist.asp"));
    EXPECT_PAGE_RAN(list);
    // On the list page the extended search names its control for the same column z2, and offers
    // the same two values.
    EXPECT_EQ(offered(list.body, "z2"), QStringList({"M", "F"})) << list.body.toStdString();

    struct Case {
        const char* name;
        NameValues form;
        const char* message; // "" when the record is saved
    };
    // The mood case also sends a valid gender, so that the refusal can come from mood alone. The
    // lower-case m shows that letter case counts in the site's check.
    const std::vector<Case> cases{
        {"a value outside the type's", {{"x2", "X"}}, "Choose M or F."},
        {"a value in other letters", {{"x2", "m"}}, "Choose M or F."},
        {"a radio value outside the type's",
         {{"x2", "F"}, {"x3", "sad"}},
         "Incorrect value - mood"},
        {"values the type allows", {{"x2", "F"}, {"x3", "it's fine"}}, ""},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number is raised before use, so the four cases take 11 to 14, clear of the rows 1
        // and 2 from SetUp and of 20 and 21 below.
        NameValues form{{"x0", QString::number(++id)}, {"x1", "Cy"}};
        form += c.form;
        const PageResponse r = post(QStringLiteral("peopleadd.asp"), form);
        const QString where = QStringLiteral("person_id = %1").arg(id);
        if (*c.message) {
            EXPECT_TRUE(r.body.contains(QLatin1String(c.message))) << r.body.toStdString();
            EXPECT_EQ(count(where), 0);
        } else {
            EXPECT_EQ(r.status, 302) << r.body.toStdString() << r.problemText().toStdString();
            // The mood is fixed in this condition, so a further case that is saved must send the
            // same mood or bring its own check.
            EXPECT_EQ(count(where + QStringLiteral(" AND mood = 'it''s fine'")), 1);
        }
    }
    if (!pg) {
        SCOPED_TRACE("a SET takes several of its values, and no other");
        // x4 is sent twice, as a browser does for two ticked boxes, and the column then holds both
        // values joined by a comma.
        PageResponse r =
            post(QStringLiteral("peopleadd.asp"),
                 {{"x0", "20"}, {"x1", "Di"}, {"x2", "M"}, {"x4", "chess"}, {"x4", "go"}});
        EXPECT_EQ(r.status, 302) << r.body.toStdString() << r.problemText().toStdString();
        EXPECT_EQ(text(QStringLiteral("SELECT hobbies FROM people WHERE person_id = 20")),
                  QStringLiteral("chess,go"));
        // chess is allowed and poker is not: one wrong value among several refuses the whole
        // record.
        r = post(QStringLiteral("peopleadd.asp"),
                 {{"x0", "21"}, {"x1", "Ed"}, {"x2", "M"}, {"x4", "chess"}, {"x4", "poker"}});
        EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - hobbies")))
            << r.body.toStdString();
        EXPECT_EQ(count(QStringLiteral("person_id = 21")), 0);
    }
    {
        SCOPED_TRACE("the list is searched by one of the values");
        const PageResponse r = get(QStringLiteral("peoplelist.asp"), {{"z2", "M"}});
        EXPECT_PAGE_RAN(r);
        // The angle brackets tie the match to the text of an element, so a name within an
        // attribute does not count.
        EXPECT_TRUE(r.body.contains(QLatin1String(">Bob<"))) << r.body.toStdString();
        EXPECT_FALSE(r.body.contains(QLatin1String(">Ann<"))) << r.body.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EnumColumns, ::testing::Values(DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);
