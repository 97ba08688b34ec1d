// The generated site on each database kind the tests reach: a small music store made on SQLite,
// PostgreSQL and MariaDB, configured as a user would, generated, and run page by page through
// each kind's ODBC driver.

#include "site/PageRunner.h"
#include "site/SiteCompiler.h"
#include "support/KindDatabases.h"
#include "support/KindSite.h"
#include "support/MissingTool.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

using namespace brimvale;
using namespace brimvale::test;
using site::NameValues;
using site::PageResponse;

namespace
{

// Each test runs once for every kind its suite is instantiated with, and GetParam() tells which. A
// test first changes settings in m_engine's project, then calls start(), then requests pages and
// compares them with what the database holds.
class DatabaseKinds : public KindSiteTest
{
protected:
    // The steps build on each other: the tools are looked for before anything is made, the
    // database is created before the engine connects to it, and the project's settings are ticked
    // once its tables are known.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            BRIMVALE_MISSING_TOOL("node");
        m_db = std::make_unique<KindDatabase>(GetParam(), m_dir.path());
        // unavailable() answers with the reason as text, and an empty text means that this kind
        // can be used here.
        if (const QString why = m_db->unavailable(); !why.isEmpty())
            BRIMVALE_MISSING_TOOL(why.toStdString());
        const QString error = m_db->create();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QString connectError;
        ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
        TickEverything(m_engine, m_dir.path());
    }
    void TearDown() override
    {
        // The runner goes before the database, because the pages it ran open connections to that
        // database. GoogleTest calls TearDown even when SetUp stopped early, and reset() on an
        // empty pointer does nothing.
        m_runner.reset();
        m_db.reset();
    }

    // The name must be that of a table the project knows, since set() and setField() use the
    // result directly.
    BVPTablePtr table(const char* name) const
    {
        return m_engine.Project()->Database()->Tables()->Find(QString::fromLatin1(name));
    }
    // Takes effect in the site only when called before start(). A string literal passed as the
    // value becomes a QString inside the QVariant.
    void set(const char* t, const char* setting, const QVariant& value)
    {
        table(t)->SetProperty(QString::fromLatin1(setting), value);
    }
    void setField(const char* t, const char* f, const char* setting, const QVariant& value)
    {
        table(t)
            ->Fields()
            ->Item(QString::fromLatin1(f))
            ->SetProperty(QString::fromLatin1(setting), value);
    }
    // Makes a field a select list over another table: linkField is the value stored, display the
    // text shown. With tracks, album_id, albums, album_id and title, a track stores 2 and shows
    // the title of album 2. The link table may be the field's own table, as for the employees.
    void lookup(const char* t, const char* f, const char* linkTable, const char* linkField,
                const char* display)
    {
        setField(t, f, "FldEditTag", "SELECT");
        setField(t, f, "FldLookupType", "Table");
        setField(t, f, "FldLinkTableName", linkTable);
        setField(t, f, "FldLinkFld", linkField);
        setField(t, f, "FldLinkDispFld1", display);
    }

    // The settings of the shapes under test: the albums filtered by a quoted string, ten a
    // page with numbered pages, searched quickly; tracks as their details, searched; the
    // employees' boss (a self-reference) and the tracks' album as lookups.
    void configure()
    {
        set("albums", "TblFilter", "\"title <> 'Hidden'\"");
        set("albums", "TblRecPerPage", 10);
        set("albums", "TblPagerStyle", 1);
        set("albums", "TblBasicSearch", true);
        setField("albums", "title", "FldBasicSearch", true);
        set("tracks", "TblBasicSearch", true);
        setField("tracks", "name", "FldBasicSearch", true);
        lookup("tracks", "album_id", "albums", "album_id", "title");
        lookup("employees", "reports_to", "employees", "emp_id", "name");
        // A failed assertion here leaves configure() only, not the test that called it, which is
        // why the tests ask HasFatalFailure() before they go on.
        ASSERT_TRUE(m_engine.Project()->AddRelationship(QStringLiteral("albums"),
                                                        QStringLiteral("tracks")));
        // The relationship must exist before it can be found and given its fields: the album's key
        // on the master side, the track's album_id on the detail side.
        m_engine.Project()
            ->FindRelationship(QStringLiteral("albums"), QStringLiteral("tracks"))
            ->SetFields(QStringLiteral("album_id"), QStringLiteral("album_id"));
        set("tracks", "TblDetailView", true);
        set("tracks", "TblDetailAdd", true);
        set("genres", "TblBasicSearch", true);
        // Both columns are searched, so a quick search finds a genre by its text key as well as by
        // its label.
        setField("genres", "code", "FldBasicSearch", true);
        setField("genres", "label", "FldBasicSearch", true);
    }

    // toInt() gives 0 for a text that is not a number, so a failed query reads as 0. The counts
    // compared through this helper are all above zero.
    int count(const QString& sql) { return text(sql).toInt(); }

    // The album titles a list shows, in its order.
    static QStringList albumsShown(const QString& body)
    {
        // A title is kept at its first place only, so one that a row repeats, in a link for
        // instance, counts once. Titles without two digits after "Album" are not seen, among them
        // the Unicode title of the first page.
        static const QRegularExpression title(QStringLiteral(R"(Album (\d\d))"));
        QStringList out;
        for (auto it = title.globalMatch(body); it.hasNext();)
            if (const QString t = it.next().captured(0); !out.contains(t))
                out << t;
        return out;
    }
};

} // namespace

// One table of cases: each page kind on the fixture's shapes, in turn on one site (later cases
// see what earlier ones wrote).
TEST_P(DatabaseKinds, EveryPageRunsOnTheFixturesShapes)
{
    configure();
    start();
    if (HasFatalFailure())
        return;
    // The functions capture the fixture and run in the loop at the end, not where they are written
    // down.
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The order matters. The list cases come first because they count on 24 visible albums, and
    // the add cases would change that; the delete case expects five tracks left of six, and the
    // master/detail case after it adds two more.
    const std::vector<Case> cases{
        {"list, first page: the filter's quoted string hides one album; numbered pages",
         [&] {
             const PageResponse r = get(QStringLiteral("albumslist.asp"));
             EXPECT_PAGE_RAN(r);
             // (the server writes Latin-1 letters as character references)
             EXPECT_TRUE(r.body.contains(QString::fromUtf8("&#198;r&#248; \xe2\x80\x93 "
                                                           "Caf&#233; \xe6\x9d\xb1\xe4\xba\xac")))
                 << r.body.toStdString();
             // The page holds ten records but nine titles in this form; the tenth is the Unicode
             // title checked above. The hidden album is not among these numbers, so it lies
             // further on.
             EXPECT_EQ(albumsShown(r.body),
                       QStringList({"Album 02", "Album 03", "Album 04", "Album 05", "Album 06",
                                    "Album 07", "Album 08", "Album 09", "Album 10"}));
             EXPECT_FALSE(r.body.contains(QLatin1String("Hidden")));
             // 24 albums: pages at 1, 11 and 21; next and last after the numbers.
             EXPECT_TRUE(r.body.contains(QLatin1String("href=\"?start=11\">2</a>")));
             // Ten a page puts the starts at 1, 11 and 21. The last page therefore starts at 21,
             // although it has only four records, and the first page offers no link to itself.
             EXPECT_TRUE(r.body.contains(QLatin1String("href=\"?start=21\">3</a>")));
             EXPECT_TRUE(
                 r.body.contains(QLatin1String("class=\"hv-page hv-last\" href=\"?start=21\"")));
             EXPECT_FALSE(r.body.contains(QLatin1String("hv-first")));
         }},
        {"list, last page",
         [&] {
             const PageResponse r = get(QStringLiteral("albumslist.asp"), {{"start", "21"}});
             EXPECT_PAGE_RAN(r);
             // Record 21 is Album 22, because the hidden album is left out before the records are
             // counted. Records 21 to 24 are the four that remain.
             EXPECT_EQ(albumsShown(r.body),
                       QStringList({"Album 22", "Album 23", "Album 24", "Album 25"}))
                 << r.body.toStdString();
             // The previous page starts ten records earlier, 21 - 10 = 11, and nothing follows the
             // last page.
             EXPECT_TRUE(
                 r.body.contains(QLatin1String("class=\"hv-page hv-first\" href=\"?start=1\"")));
             EXPECT_TRUE(r.body.contains(
                 QLatin1String("class=\"hv-page hv-previous\" href=\"?start=11\"")));
             EXPECT_FALSE(r.body.contains(QLatin1String("hv-next")));
         }},
        {"quick search ignores case, and the filter still holds",
         [&] {
             // The typed word is found anywhere in the name, as Lovely Day and Endless love show.
             // PostgreSQL's LIKE minds the case, so the page has to see to this itself on that
             // kind.
             PageResponse r =
                 get(QStringLiteral("trackslist.asp"), {{"psearch", "love"}, {"psearchtype", "="}});
             EXPECT_PAGE_RAN(r);
             for (const char* name : {"Love Me Do", "LOVE Song", "Lovely Day", "Endless love"})
                 EXPECT_TRUE(r.body.contains(QLatin1String(name))) << name << r.body.toStdString();
             EXPECT_FALSE(r.body.contains(QLatin1String("Hate Mail")));
             r = get(QStringLiteral("albumslist.asp"), {{"psearch", "HIDDEN"}});
             EXPECT_PAGE_RAN(r);
             // The match is case-sensitive and includes the tag ends, so the typed HIDDEN shown
             // again in the search box is not mistaken for the record.
             EXPECT_FALSE(r.body.contains(QLatin1String(">Hidden<"))) << r.body.toStdString();
         }},
        {"view of a composite key, and of a long text",
         [&] {
             // k0 is the album and k1 the track number. Lovely Day is in the same album, so its
             // absence shows that the second part of the key is used too.
             PageResponse r = get(QStringLiteral("tracksview.asp"), {{"k0", "1"}, {"k1", "2"}});
             EXPECT_PAGE_RAN(r);
             EXPECT_TRUE(r.body.contains(QLatin1String("LOVE Song"))) << r.body.toStdString();
             EXPECT_FALSE(r.body.contains(QLatin1String("Lovely Day")));
             r = get(QStringLiteral("albumsview.asp"), {{"k0", "2"}});
             EXPECT_PAGE_RAN(r);
             // On failure only the size is printed, as the notes themselves are long. The text is
             // compared in its escaped form, the way the page writes it.
             EXPECT_TRUE(r.body.contains(LongNotes().toHtmlEscaped())) << r.body.size();
         }},
        {"view of a self-reference",
         [&] {
             const PageResponse r = get(QStringLiteral("employeesview.asp"), {{"k0", "3"}});
             EXPECT_PAGE_RAN(r);
             // Employee 3 stores the key of the boss; the view has to show the name, read from the
             // same table.
             EXPECT_TRUE(r.body.contains(QLatin1String("Bo Strand"))) << r.body.toStdString();
         }},
        {"add: an exact amount, a date and Unicode as typed",
         [&] {
             const QString title = QString::fromUtf8("\xce\xa9mega \xe2\x80\x93 \xc3\xbcn\xc3\xaf");
             // The inputs follow the columns: x0 title, x1 price, x2 released, x3 notes, x4
             // in_stock. The note "new" serves as the handle by which the row is found again, and
             // 29 February exists in leap years only.
             const PageResponse r = post(QStringLiteral("albumsadd.asp"), {{"x0", title},
                                                                           {"x1", "12345678.905"},
                                                                           {"x2", "2024-02-29"},
                                                                           {"x3", "new"},
                                                                           {"x4", "1"}});
             EXPECT_PAGE_RAN(r);
             // A saved form answers with a redirect; a form shown again would come with another
             // status.
             EXPECT_EQ(r.status, 302) << r.body.toStdString();
             EXPECT_EQ(text(QStringLiteral("SELECT title FROM albums WHERE notes = 'new'")), title);
             // The kinds differ in whether they give a trailing zero, so both spellings of the
             // same amount are accepted.
             const QString price =
                 text(QStringLiteral("SELECT price FROM albums WHERE notes = 'new'"));
             EXPECT_TRUE(price == QLatin1String("12345678.905") ||
                         price == QLatin1String("12345678.9050"))
                 << price.toStdString();
             EXPECT_TRUE(text(QStringLiteral("SELECT released FROM albums WHERE notes = 'new'"))
                             .startsWith(QLatin1String("2024-02-29")));
             // (a Boolean in the database's own form)
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM albums WHERE notes = 'new' AND "
                                            "in_stock = %1")
                                 .arg(GetParam() == DbKind::Postgres ? "TRUE" : "1")),
                       1);
         }},
        {"edit",
         [&] {
             // The key goes along twice, in the form and in the query.
             const PageResponse r = post(QStringLiteral("albumsedit.asp"),
                                         {{"k0", "3"},
                                          {"x0", "Album 03 (remastered)"},
                                          {"x1", "123456789012345.678"},
                                          {"x2", "2002-03-04"},
                                          {"x3", "note 3"}},
                                         {{"k0", "3"}});
             EXPECT_PAGE_RAN(r);
             EXPECT_EQ(r.status, 302) << r.body.toStdString();
             EXPECT_EQ(text(QStringLiteral("SELECT title FROM albums WHERE album_id = 3")),
                       QStringLiteral("Album 03 (remastered)"));
             // (more digits than a double holds; SQLite itself keeps a double)
             const QString price =
                 text(QStringLiteral("SELECT price FROM albums WHERE album_id = 3"));
             if (GetParam() == DbKind::Sqlite)
                 EXPECT_DOUBLE_EQ(price.toDouble(), 123456789012345.678);
             else
                 EXPECT_EQ(price, QStringLiteral("123456789012345.678"));
         }},
        {"delete of a composite key",
         [&] {
             const PageResponse r = post(QStringLiteral("tracksdelete.asp"),
                                         {{"k0", "2"}, {"k1", "1"}}, {{"k0", "2"}, {"k1", "1"}});
             EXPECT_PAGE_RAN(r);
             EXPECT_EQ(r.status, 302) << r.body.toStdString();
             // Track 1 of album 2 is gone and track 2 stays. The total of five also rules out a
             // delete by half of the key: track number 1 alone would have taken three tracks.
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tracks WHERE album_id = 2")), 1);
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tracks")), 5);
         }},
        {"master/detail: the album's tracks listed from its link, and added with it",
         [&] {
             // The link names the master table and its key. Lovely Day belongs to album 1 and
             // Quiet to album 3, so the list has to be narrowed to the master.
             PageResponse r =
                 get(QStringLiteral("trackslist.asp"), {{"showmaster", "albums"}, {"fk0", "1"}});
             EXPECT_PAGE_RAN(r);
             EXPECT_TRUE(r.body.contains(QLatin1String("Lovely Day"))) << r.body.toStdString();
             EXPECT_FALSE(r.body.contains(QLatin1String("Quiet")));
             r = get(QStringLiteral("albumsadd.asp"));
             EXPECT_PAGE_RAN(r);
             QStringList inputs;
             // Detail inputs are named with a row number at the end, such as d0x1_1. The part
             // before it is kept, so that the same column can be addressed in rows 1 and 2.
             static const QRegularExpression row(QStringLiteral("name=\"(d0x\\d+)_1\""));
             for (auto it = row.globalMatch(r.body); it.hasNext();)
                 inputs << it.next().captured(1);
             // The last two inputs of a row are the track number and the name. They are counted
             // from the end, so at least two must be there.
             ASSERT_GE(inputs.size(), 2) << r.body.toStdString();
             r = post(QStringLiteral("albumsadd.asp"),
                      {{"x0", "With tracks"},
                       {"x1", "9.5"},
                       {"x2", "2020-01-01"},
                       {"x3", "md"},
                       {inputs[inputs.size() - 2] + QStringLiteral("_1"), "1"},
                       {inputs.last() + QStringLiteral("_1"), "Opening"},
                       {inputs[inputs.size() - 2] + QStringLiteral("_2"), "2"},
                       {inputs.last() + QStringLiteral("_2"), "Closing"}});
             EXPECT_PAGE_RAN(r);
             EXPECT_EQ(r.status, 302) << r.body.toStdString();
             // The database gave the new album its key, so it is read back by the title.
             const QString id = text(QStringLiteral("SELECT album_id FROM albums WHERE title = "
                                                    "'With tracks'"));
             ASSERT_FALSE(id.isEmpty());
             // Finding the second row under this key shows two things: the new master's key was
             // handed to its details, and the rows after the first were saved as well.
             EXPECT_EQ(text(QStringLiteral("SELECT name FROM tracks WHERE album_id = %1 AND "
                                           "track_no = 2")
                                .arg(id)),
                       QStringLiteral("Closing"));
         }},
    };
    for (const Case& c : cases) {
        // Failures are marked with the case's name. A fatal assertion inside a case leaves that
        // function only, so the cases after it still run.
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// The database's refusals, each answered by the page with the field's message or the table's:
// no script error and none of the database's own text, the form kept with what was typed, and
// nothing of the change written (the database is looked at afterwards). The tracks' album is a
// plain text box here, so that a missing album reaches the database.
TEST_P(DatabaseKinds, TheDatabasesRefusalsAreAnsweredWithMessages)
{
    configure();
    // This has to follow configure(), which has just made the same field a select list. A list
    // offers existing albums only, while the text box lets 999 be typed.
    setField("tracks", "album_id", "FldEditTag", "TEXT");
    set("albums", "TblMultiDelete", true);
    start();
    if (HasFatalFailure())
        return;
    // Only the start of the message is compared; the rest of its sentence is left open.
    const QString general = QStringLiteral("The database did not accept the change");
    const QString inUse =
        QStringLiteral("Other records use this record, so it cannot be deleted. Nothing of the "
                       "change was saved.");
    // One character more than the 160 the column takes.
    const QString longTitle(161, QLatin1Char('T'));
    // The inputs of the first detail row of the album's add form (track number and name).
    QStringList detail;
    {
        // The names of the detail inputs are read from the page itself, as a fixed number would
        // break when a column is added before them.
        const PageResponse r = get(QStringLiteral("albumsadd.asp"));
        static const QRegularExpression row(QStringLiteral("name=\"(d0x\\d+)_1\""));
        for (auto it = row.globalMatch(r.body); it.hasNext();)
            detail << it.next().captured(1);
        ASSERT_GE(detail.size(), 2) << r.body.toStdString();
    }
    const QString trackNo = detail[detail.size() - 2];
    const QString trackName = detail.last();
    // One refused request and what must come of it. The check is a query that gives a single
    // value, compared as text with expected once the page has answered.
    struct Case {
        const char* name;
        const char* page;
        NameValues form;
        NameValues query;
        // Messages the page shows on every kind, and those shown where the database's text
        // names the column (not SQLite's foreign-key text).
        QStringList messages;
        // Added to the messages on PostgreSQL and MariaDB only.
        QStringList namedMessages;
        // Typed values the form must show again. They are searched for as they stand, so they
        // should hold no characters that HTML escapes.
        QStringList kept;
        const char* check;
        QString expected;
    };
    // Some checks test two things in one number. The count 3 for the master's delete needs album 1
    // and its three tracks. In the multiple delete, album 5 is free and comes before album 1, so a
    // count of 2 means that its delete was undone. In the last case both detail rows have track
    // number 1, the second fails, and the sum over albums and tracks must be 0.
    const std::vector<Case> cases{
        {"add: a duplicate text key",
         "genresadd.asp",
         {{"x0", "plain"}, {"x1", "Kept label"}},
         {},
         {QStringLiteral("Duplicate value - code"), general},
         {},
         {QStringLiteral("Kept label")},
         "SELECT COUNT(*) FROM genres WHERE label = 'Kept label'",
         QStringLiteral("0")},
        {"add: a duplicate of a composite key",
         "tracksadd.asp",
         {{"x0", "1"}, {"x1", "2"}, {"x2", "Kept track"}},
         {},
         {QStringLiteral("Duplicate value - album_id"),
          QStringLiteral("Duplicate value - track_no"), general},
         {},
         {QStringLiteral("Kept track")},
         "SELECT COUNT(*) FROM tracks WHERE name = 'Kept track'",
         QStringLiteral("0")},
        {"add: a detail whose master is missing",
         "tracksadd.asp",
         {{"x0", "999"}, {"x1", "1"}, {"x2", "Orphan track"}},
         {},
         {general},
         {QStringLiteral("Incorrect value - album_id")},
         {QStringLiteral("Orphan track")},
         "SELECT COUNT(*) FROM tracks WHERE name = 'Orphan track'",
         QStringLiteral("0")},
        {"delete: a master that has details",
         "albumsdelete.asp",
         {{"k0", "1"}},
         {{"k0", "1"}},
         {inUse},
         {},
         {},
         "SELECT COUNT(*) FROM tracks WHERE album_id = 1 AND EXISTS (SELECT 1 FROM albums WHERE "
         "album_id = 1)",
         QStringLiteral("3")},
        {"multiple delete: a master that has details keeps the whole selection",
         "albumsdelete.asp",
         {{"hv_multi", "1"}, {"hv_key", "5"}, {"hv_key", "1"}},
         {},
         {inUse},
         {},
         {},
         "SELECT COUNT(*) FROM albums WHERE album_id IN (1, 5)",
         QStringLiteral("2")},
        // (SQLite's text does not tell a changed key from a missing one: the general message)
        {"edit: the key of a record that others report to",
         "employeesedit.asp",
         {{"k0", "1"}, {"x0", "9"}, {"x1", "Ada Lund"}},
         {{"k0", "1"}},
         {},
         {QStringLiteral("Other records use this record's key, so it cannot be changed.")},
         {},
         "SELECT COUNT(*) FROM employees WHERE emp_id = 1",
         QStringLiteral("1")},
        {"add: a text over its column's size",
         "albumsadd.asp",
         {{"x0", longTitle}, {"x1", "1.5"}, {"x3", "kept long"}},
         {},
         {QStringLiteral("Too long (at most 160 characters) - title")},
         {},
         {longTitle, QStringLiteral("kept long")},
         "SELECT COUNT(*) FROM albums WHERE notes = 'kept long'",
         QStringLiteral("0")},
        {"add: a decimal over its precision",
         "albumsadd.asp",
         {{"x0", "Too dear"}, {"x1", "1234567890123456.5"}, {"x3", "kept dear"}},
         {},
         {QStringLiteral("Incorrect value - price")},
         {},
         {QStringLiteral("Too dear"), QStringLiteral("1234567890123456.5")},
         "SELECT COUNT(*) FROM albums WHERE notes = 'kept dear'",
         QStringLiteral("0")},
        {"master/detail add: a failing detail row leaves nothing saved",
         "albumsadd.asp",
         {{"x0", "Failing tracks"},
          {"x1", "2.5"},
          {"x3", "kept master"},
          {trackNo + QStringLiteral("_1"), "1"},
          {trackName + QStringLiteral("_1"), "First take"},
          {trackNo + QStringLiteral("_2"), "1"},
          {trackName + QStringLiteral("_2"), "Same number"}},
         {},
         {general},
         {},
         {QStringLiteral("Failing tracks"), QStringLiteral("Same number")},
         "SELECT (SELECT COUNT(*) FROM albums WHERE title = 'Failing tracks') + (SELECT COUNT(*) "
         "FROM tracks WHERE name IN ('First take', 'Same number'))",
         QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageResponse r = post(QString::fromLatin1(c.page), c.form, c.query);
        EXPECT_PAGE_RAN(r);
        // A redirect would mean that the page took the change as saved; its target is printed to
        // show where it went.
        EXPECT_NE(r.status, 302) << r.location.toStdString();
        // The case is const, so the kind's further messages are added to a copy. SQLite is left
        // with the common ones, which for the changed employee key is none at all.
        QStringList messages = c.messages;
        if (GetParam() != DbKind::Sqlite)
            messages += c.namedMessages;
        for (const QString& m : std::as_const(messages))
            EXPECT_TRUE(r.body.contains(m)) << m.toStdString() << "\n" << r.body.toStdString();
        // (a record in use is told so, and no field is blamed)
        if (std::any_of(messages.begin(), messages.end(),
                        [](const QString& m) { return m.startsWith(QLatin1String("Other")); })) {
            // Cuts the error list out of the page, from its opening tag to the next closing one,
            // and counts its items. A delete with one expected message must have exactly one item;
            // a second would be a field blamed for it.
            const qsizetype list = r.body.indexOf(QLatin1String("<ul class=\"hv-errors\">"));
            EXPECT_EQ(r.body.mid(list, r.body.indexOf(QLatin1String("</ul>"), list) - list)
                          .count(QLatin1String("<li>")),
                      messages.size())
                << r.body.toStdString();
        }
        for (const QString& typed : c.kept)
            EXPECT_TRUE(r.body.contains(typed)) << typed.toStdString() << "\n"
                                                << r.body.toStdString();
        // Pieces of the databases' own messages, looked for without regard to case. They are
        // chosen so that the site's wording does not match: it says "Duplicate value" where
        // MariaDB says "Duplicate entry".
        for (const char* own : {"constraint", "ERROR:", "Duplicate entry", "[SQLite]", "MariaDB",
                                "overflow", "value too long", "data too long"})
            EXPECT_FALSE(r.body.contains(QLatin1String(own), Qt::CaseInsensitive))
                << own << " (the database's own text is not shown)";
        // The page's answer alone proves little, so the database is asked whether anything was
        // written.
        EXPECT_EQ(text(QLatin1String(c.check)), c.expected);
    }
}

// A list page reads its own records only: the statement that reads the records returns the
// page's rows, the numbered pager's total comes from a count.
TEST_P(DatabaseKinds, AListPageReadsOnlyItsRecords)
{
    configure();
    set("albums", "TblListPageExport", true);
    set("albums", "TblExportCSV", true);
    set("albums", "TblExportType", "ALL");
    start();
    if (HasFatalFailure())
        return;
    for (const char* first : {"1", "21"}) {
        SCOPED_TRACE(first);
        const PageResponse r = get(QStringLiteral("albumslist.asp"), {{"start", first}});
        EXPECT_PAGE_RAN(r);
        // The largest row count of the statements that read albums. The pager's count returns a
        // single row, so the maximum belongs to the statement that reads the records; reading the
        // whole list would give 24.
        int most = 0;
        for (const auto& [sql, rows] : r.queries)
            if (sql.contains(QLatin1String("FROM")) && sql.contains(QLatin1String("albums")))
                most = std::max(most, rows);
        // (ten a page; 24 albums, so the last page holds four)
        EXPECT_EQ(most, QLatin1String(first) == QLatin1String("1") ? 10 : 4);
    }
    // An export of all records reads them all.
    const PageResponse csv = get(QStringLiteral("albumslist.asp"), {{"export", "csv"}});
    EXPECT_PAGE_RAN(csv);
    // Album 25 is on the last page, so the export went beyond the ten records of the first one.
    EXPECT_TRUE(csv.body.contains(QLatin1String("Album 25"))) << csv.body.toStdString();
    EXPECT_TRUE(csv.body.contains(QLatin1String("Album 02")));
    int exported = 0;
    for (const auto& [sql, rows] : csv.queries)
        if (sql.contains(QLatin1String("albums")))
            exported = std::max(exported, rows);
    // 25 albums less the hidden one: the table's filter holds for exports too.
    EXPECT_EQ(exported, 24);
    // The tracks' album titles: those of the page's tracks (albums 1 to 3), not all 25.
    const PageResponse r = get(QStringLiteral("trackslist.asp"));
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Album 02"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("Album 04")));
    // (the lookup's statement is the one that reads the titles)
    int lookupRows = -1;
    for (const auto& [sql, rows] : r.queries)
        if (sql.contains(QLatin1String("title")))
            lookupRows = std::max(lookupRows, rows);
    // Six tracks share three albums, and each title is read once, not once per track.
    EXPECT_EQ(lookupRows, 3);
}

// The page's SQL by the paging form of the database (kind, first record, count), as text, and
// each form the database speaks run on it: the records it reads are the page's. A page beside
// the site's own calls the routine with the site's shared files.
TEST_P(DatabaseKinds, EachPagingFormReadsExactlyThePagesRecords)
{
    // No configure() here: the test needs only the albums table and the site's shared files. Its
    // statements have no filter, so the hidden album is read as well and an album's place equals
    // its key, 1 to 25.
    start();
    if (HasFatalFailure())
        return;
    // The statement without an order and with one, since the forms treat the two differently.
    const QString select = QStringLiteral("SELECT album_id FROM albums");
    const QString ordered = select + QStringLiteral(" ORDER BY album_id");
    // The arguments of one call and the expected result. first counts from 1, so the SQL's offset
    // is one less: 21 becomes OFFSET 20.
    struct Form {
        const char* kind;
        int first;
        int count;
        bool ordered;
        const char* sql; // after the SELECT; "" for the statement as it was
        const char* ids; // the page's records read on this kind's database; nullptr: not run
    };
    // (SQLite and MariaDB speak LIMIT only; PostgreSQL OFFSET and FETCH too; none here TOP)
    const bool fetch = GetParam() == DbKind::Postgres;
    // These are nullptr except on PostgreSQL, so the forms that use them are compared as text
    // everywhere but run only there.
    const char* const three = fetch ? " 21 22 23" : nullptr;
    const char* const rest = fetch ? " 23 24 25" : nullptr;
    const char* const second = fetch ? " 2 3 4" : nullptr;
    // The count 2147483647 stands for all remaining records: "fetch" then drops its FETCH part and
    // "top" leaves the statement alone. TOP needs the last record, first + count - 1, so 21 and 10
    // give TOP 30. For 2147483640 and 10 that would pass the largest 32-bit integer, so no TOP is
    // written. Without an order, "fetch" puts in ORDER BY (SELECT NULL), as SQL Server takes
    // OFFSET only after an ORDER BY.
    const Form forms[] = {
        {"limit", 1, 3, true, " ORDER BY album_id LIMIT 3 OFFSET 0", " 1 2 3"},
        {"limit", 21, 3, true, " ORDER BY album_id LIMIT 3 OFFSET 20", " 21 22 23"},
        {"limit", 24, 5, true, " ORDER BY album_id LIMIT 5 OFFSET 23", " 24 25"},
        {"fetch", 21, 3, true, " ORDER BY album_id OFFSET 20 ROWS FETCH NEXT 3 ROWS ONLY", three},
        {"fetch", 1, 2, false, " ORDER BY (SELECT NULL) OFFSET 0 ROWS FETCH NEXT 2 ROWS ONLY",
         nullptr},
        {"fetch", 23, 2147483647, true, " ORDER BY album_id OFFSET 22 ROWS", rest},
        {"offset", 2, 3, true, " ORDER BY album_id OFFSET 1 ROWS FETCH NEXT 3 ROWS ONLY", second},
        {"offset", 2, 3, false, " OFFSET 1 ROWS FETCH NEXT 3 ROWS ONLY", nullptr},
        // (TOP reads the records up to the page's last; the page skips to its first)
        {"top", 1, 10, true, "TOP 10", nullptr},
        {"top", 21, 10, true, "TOP 30", nullptr},
        {"top", 24, 1, true, "TOP 24", nullptr},
        {"top", 21, 2147483647, true, "", nullptr},
        {"top", 2147483640, 10, true, "", nullptr},
        // (every record read, the page skipping to its first)
        {"", 23, 10, true, "", " 23 24 25"},
    };
    // The page opens the connection the way the site does, through the include of conn.asp, and
    // then gets one block of script for each form.
    QString page = QStringLiteral("<%@ Language=\"VBScript\" CodePage=\"65001\" %>\n"
                                  "<!--#include file=\"functions-all.asp\"-->\n"
                                  "<!--#include file=\"conn.asp\"-->\n"
                                  "<%\nDim conn, cmd, rs, sql, ids, n\n"
                                  "Set conn = hv_OpenConnection()\n");
    for (const Form& f : forms) {
        // The statement is placed between VBScript quotes as it is, so it must not contain a
        // double quote itself. The output is put in brackets to be found again in the body.
        page += QStringLiteral("sql = hv_PageSql(\"%1\", \"%2\", %3, %4)\n"
                               "Response.Write \"[sql:\" & sql & \"]\" & vbCrLf\n")
                    .arg(f.ordered ? ordered : select, QLatin1String(f.kind))
                    .arg(f.first)
                    .arg(f.count);
        // The script moves on until n reaches the number hv_PageSkip gives, then reads to the end
        // without a limit of its own, so a statement that returns too many records shows in the
        // ids. With no paging form and first 23, it passes 22 records and reads 23, 24 and 25.
        // Every id gets a space before it, as in the expected texts.
        if (f.ids)
            page += QStringLiteral(
                        "Set cmd = hv_Command(conn, sql)\nSet rs = cmd.Execute()\nids = \"\"\n"
                        "n = 1\nDo While n < hv_PageSkip(\"%1\", %2) And Not "
                        "rs.EOF\nrs.MoveNext\nn = n + 1\nLoop\n"
                        "Do While Not rs.EOF\nids = ids & \" \" & "
                        "rs.Fields(0).Value\nrs.MoveNext\nLoop\n"
                        "rs.Close\nResponse.Write \"[ids:\" & ids & \"]\" & vbCrLf\n")
                        .arg(QLatin1String(f.kind))
                        .arg(f.first);
    }
    page += QStringLiteral("conn.Close\n%>\n");
    // Written into the folder of the generated pages, because the two includes are relative to it.
    QFile file(webRoot() + QStringLiteral("/music/pagesql.asp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page.toUtf8());
    // Closing writes out what is still buffered, so the runner finds the whole page.
    file.close();
    const PageResponse r = get(QStringLiteral("pagesql.asp"));
    EXPECT_PAGE_RAN(r);
    QStringList lines;
    // Takes one bracketed piece on one line. The statements themselves contain no brackets, so the
    // first closing one ends the piece.
    static const QRegularExpression line(QStringLiteral(R"(\[(?:sql|ids):[^\]\r\n]*\])"));
    for (auto it = line.globalMatch(r.body); it.hasNext();)
        lines << it.next().captured(0);
    // Walks through the output in step with the forms: one line for each, and a second one for
    // those that were run.
    int at = 0;
    for (const Form& f : forms) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(f.kind))
                         .arg(f.first)
                         .arg(f.count)
                         .toStdString());
        const QString base = f.ordered ? ordered : select;
        QString expected = base;
        const QString tail = QLatin1String(f.sql);
        // mid(6) drops the word SELECT and keeps the space after it, so TOP 30 gives "SELECT TOP
        // 30 album_id FROM albums ORDER BY album_id". The other texts bring their own ORDER BY
        // where they need one and are put after the plain statement; an empty text leaves the
        // statement as it was.
        if (tail.startsWith(QLatin1String("TOP ")))
            expected = QStringLiteral("SELECT ") + tail + base.mid(6);
        else if (!tail.isEmpty())
            expected = (f.ordered ? select : base) + tail;
        // If the page stopped early, the test ends here and prints the body. value() gives an
        // empty string past the end, so a missing ids line fails the comparison instead of reading
        // out of range.
        ASSERT_LT(at, lines.size()) << r.body.toStdString();
        EXPECT_EQ(lines.value(at++), QStringLiteral("[sql:") + expected + QLatin1Char(']'));
        if (!f.ids)
            continue;
        EXPECT_EQ(lines.value(at++),
                  QStringLiteral("[ids:") + QLatin1String(f.ids) + QLatin1Char(']'));
    }
}

// The tracks a list shows, in its order.
static QStringList TracksShown(const QString& body)
{
    // Only a name that fills an element counts, not one in an attribute or within a longer text.
    // Unlike albumsShown(), repeats are kept, so a track listed twice would be noticed.
    static const QRegularExpression name(
        QStringLiteral(">(Love Me Do|LOVE Song|Lovely Day|Hate Mail|Endless love|Quiet)<"));
    QStringList out;
    for (auto it = name.globalMatch(body); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// Sorting by several columns, and a lookup sorted and searched by its label: the tracks' album
// (a lookup of the albums' titles) renamed so that the titles' order differs from the keys'.
TEST_P(DatabaseKinds, AListSortsBySeveralColumnsAndALookupByItsLabel)
{
    configure();
    set("tracks", "TblSortType", 2);
    set("tracks", "TblRecPerPage", 2);
    set("tracks", "TblPagerStyle", 2);
    // In the sort requests below, the columns go by their number: 0 is album_id, 1 is track_no.
    for (const char* f : {"album_id", "track_no", "name"})
        setField("tracks", f, "FldSort", true);
    // The album field is a lookup, and its sorting and searching are set here to be tried against
    // the title it shows instead of the key it stores.
    setField("tracks", "album_id", "FldAllowSort", true);
    setField("tracks", "album_id", "FldBasicSearch", true);
    setField("tracks", "album_id", "FldSrchOpr", "LIKE");
    // The albums 1, 2 and 3 become Zulu, Alder and Mango. By key their order is 1, 2, 3 and by
    // title 2, 3, 1, so the two sorts cannot be confused.
    QSqlQuery q(m_db->native());
    for (const auto& [id, title] : {std::pair{1, "Zulu"}, {2, "Alder"}, {3, "Mango"}})
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE albums SET title = '%1' WHERE album_id = %2")
                               .arg(QLatin1String(title))
                               .arg(id)))
            << q.lastError().text().toStdString();
    start();
    if (HasFatalFailure())
        return;
    // Every page of a sort, two tracks a page, following the pager's own next link.
    const auto walk = [&](NameValues query) {
        QStringList shown;
        // Six tracks at two a page need three pages; the limit of five ends the walk if a next
        // link should lead in circles.
        for (int page = 0; page < 5; ++page) {
            const PageResponse r = get(QStringLiteral("trackslist.asp"), query);
            EXPECT_PAGE_RAN(r);
            // A page that failed has no useful link to follow; the failure itself has been
            // reported just above.
            if (!r.ok())
                break;
            shown += TracksShown(r.body);
            static const QRegularExpression next(
                QStringLiteral("href=\"\\?start=(\\d+)([^\"]*)\">Next<"));
            const QRegularExpressionMatch m = next.match(r.body);
            if (!m.hasMatch())
                break;
            // The next request is made from the link, not from the query the walk began with, so
            // the sort has to last from page to page.
            query = {{"start", m.captured(1)}};
            for (const QString& part : m.captured(2).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
                const QStringList kv = part.split(QLatin1Char('='));
                if (kv.size() == 2)
                    query.append({kv[0], QUrl::fromPercentEncoding(kv[1].toLatin1())});
            }
        }
        return shown;
    };
    struct Case {
        const char* name;
        NameValues query;
        QStringList tracks;
    };
    // By album and then track number: three tracks in album 1, two in album 2 and one in album 3.
    const QStringList keyOrder{"Love Me Do", "LOVE Song",    "Lovely Day",
                               "Hate Mail",  "Endless love", "Quiet"};
    // In the last case the repeated 1 is dropped, leaving the track number descending and the
    // title ascending. That gives number 3 (Lovely Day), then the two with number 2, Endless love
    // (Alder) before LOVE Song (Zulu), then number 1 in the order Alder, Mango, Zulu.
    const std::vector<Case> cases{
        {"the list's own order: the keys'", {}, keyOrder},
        {"the album by its title (Alder, Mango, Zulu), ties in key order",
         {{"order", "0"}, {"dir", "ASC"}},
         {"Hate Mail", "Endless love", "Quiet", "Love Me Do", "LOVE Song", "Lovely Day"}},
        {"the album's title descending, then the track number descending",
         {{"order", "0,1"}, {"dir", "DESC,DESC"}},
         {"Lovely Day", "LOVE Song", "Love Me Do", "Quiet", "Endless love", "Hate Mail"}},
        {"the track number, then the album's title",
         {{"order", "1,0"}, {"dir", "ASC,ASC"}},
         {"Hate Mail", "Quiet", "Love Me Do", "Endless love", "LOVE Song", "Lovely Day"}},
        {"a column named twice counts once, a direction missing is ascending",
         {{"order", "1,1,0"}, {"dir", "DESC"}},
         {"Lovely Day", "Endless love", "LOVE Song", "Hate Mail", "Quiet", "Love Me Do"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(c.query), c.tracks);
    }

    // The headings: a further column is added to the sort, the sorted one turns its direction.
    PageResponse r = get(QStringLiteral("trackslist.asp"), {{"order", "0"}, {"dir", "ASC"}});
    EXPECT_PAGE_RAN(r);
    // The comma is written as %2C. With the list sorted by column 0, the heading of column 1
    // offers "0,1", while the heading of column 0 keeps its place and offers DESC.
    EXPECT_TRUE(r.body.contains(QLatin1String("href=\"?order=0%2C1&amp;dir=ASC%2CASC\"")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("href=\"?order=0&amp;dir=DESC\"")));
    EXPECT_TRUE(r.body.contains(QLatin1String("hv-sort-reset")));
    r = get(QStringLiteral("trackslist.asp"), {{"order", "0,1"}, {"dir", "ASC,DESC"}});
    EXPECT_PAGE_RAN(r);
    // Column 1 is now second and descending, so its link turns only its own direction and leaves
    // the first column as it is.
    EXPECT_TRUE(r.body.contains(QLatin1String("href=\"?order=0%2C1&amp;dir=ASC%2CASC\"")))
        << r.body.toStdString();
    // A downward triangle with the column's place in the sort, here 2.
    EXPECT_TRUE(r.body.contains(QLatin1String("&#9660;<sup class=\"hv-sort-place\">2</sup>")));

    // A sort the list does not offer is refused: the page keeps its own order, and nothing of
    // the request reaches the SQL.
    for (const NameValues& hostile :
         {NameValues{{"order", "1;DROP TABLE tracks"}}, NameValues{{"order", "0 DESC"}},
          NameValues{{"order", "-1"}}, NameValues{{"order", "99"}}, NameValues{{"order", "1e0"}},
          NameValues{{"order", "0"}, {"dir", "DESC; DROP TABLE tracks"}},
          NameValues{{"order", "name"}}}) {
        // The trace shows the order asked for; in the case with a bad direction that is a plain 0.
        SCOPED_TRACE(hostile.first().second.toStdString());
        r = get(QStringLiteral("trackslist.asp"), hostile);
        EXPECT_PAGE_RAN(r);
        const QStringList shown = TracksShown(r.body);
        // (the column of the last case is offered: only its direction is refused)
        if (hostile.size() == 1)
            EXPECT_EQ(shown, keyOrder.mid(0, 2)) << r.body.toStdString();
        else
            EXPECT_EQ(shown, QStringList({"Hate Mail", "Endless love"}));
        // The reset link appears only while a requested sort is in force. A bad order is dropped
        // altogether, whereas a good order with a bad direction still sorts, in ascending order.
        EXPECT_EQ(r.body.contains(QLatin1String("hv-sort-reset")), hostile.size() > 1);
        for (const auto& [sql, rows] : r.queries)
            EXPECT_FALSE(sql.contains(QLatin1String("DROP")) ||
                         sql.contains(QLatin1String("1e0")) || sql.contains(QLatin1String("99")))
                << sql.toStdString();
    }
    // All six tracks are still there after the requests with DROP TABLE in them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tracks")), 6);

    // The album is searched by its title: quickly (case aside), and with the advanced search's
    // LIKE; its key finds nothing.
    for (const NameValues& search :
         {NameValues{{"psearch", "alder"}, {"psearchtype", "="}},
          NameValues{{"psearch", "ALD"}, {"psearchtype", "OR"}}, NameValues{{"z0", "Ald"}}}) {
        SCOPED_TRACE(search.first().second.toStdString());
        r = get(QStringLiteral("trackslist.asp"), search);
        EXPECT_PAGE_RAN(r);
        // Alder is album 2, and these are its two tracks. The searches type part of the title or
        // another case of it, and must find the same rows.
        EXPECT_EQ(TracksShown(r.body), QStringList({"Hate Mail", "Endless love"}))
            << r.body.toStdString();
    }
    // 2 is the key of Alder, so a search on the stored value would have listed that album's two
    // tracks.
    r = get(QStringLiteral("trackslist.asp"), {{"psearch", "2"}, {"psearchtype", "="}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(TracksShown(r.body), QStringList());
}

// Values that break SQL put together by hand, through every page that takes a typed value or
// a text key: each finds its own record and no other.
using HostileValues = DatabaseKinds;

// The suite's name is an alias of the fixture, which lets it be instantiated with kinds of its own
// at the end.
TEST_P(HostileValues, SearchesAndTextKeysTakeThemAsValues)
{
    configure();
    start();
    if (HasFatalFailure())
        return;
    // The label at each place belongs to the key at the same place in HostileKeys(). The third is
    // written as the page shows it, with its ">" escaped.
    const QStringList labels{QStringLiteral("Label of it's"), QStringLiteral("Label of or"),
                             QStringLiteral("Label of script end %&gt;")};
    const QStringList keys = HostileKeys();
    for (int i = 0; i < keys.size(); ++i) {
        const QString& value = keys[i];
        SCOPED_TRACE(value.toStdString());
        // The same value is sent three ways: as the record's key, as a quick search and as the
        // advanced search of the first column.
        const std::vector<std::pair<const char*, NameValues>> pages{
            {"genresview.asp", {{"k0", value}}},
            {"genreslist.asp", {{"psearch", value}, {"psearchtype", "="}}},
            {"genreslist.asp", {{"z0", value}}},
        };
        for (const auto& [page, query] : pages) {
            SCOPED_TRACE(page + std::string(" ") + query.first().first.toStdString());
            const PageResponse r = get(QString::fromLatin1(page), query);
            EXPECT_PAGE_RAN(r);
            // Of these labels, only the one of the value's own record may show. A value read as
            // part of the SQL would bring up other records too, or none.
            for (int j = 0; j < labels.size(); ++j)
                EXPECT_EQ(r.body.contains(labels[j]), i == j) << labels[j].toStdString() << "\n"
                                                              << r.body.toStdString();
            // The ordinary genre stands for the rest of the table: a condition made always true
            // would list it as well.
            EXPECT_FALSE(r.body.contains(QLatin1String("Plain label")));
        }
    }
}

// The database's own refusal: with its foreign keys on (the site's SQLite connection asks for
// them), a master with details is not deleted; an error the page meets is told at the page's
// line, not at one of the common functions.
TEST_P(DatabaseKinds, AMasterWithDetailsIsNotDeletedAndAnErrorNamesThePage)
{
    configure();
    start();
    if (HasFatalFailure())
        return;
    // The status is not looked at here; the counts below decide, with the album and its three
    // tracks all still there.
    const PageResponse r = post(QStringLiteral("albumsdelete.asp"), {{"k0", "1"}}, {{"k0", "1"}});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM albums WHERE album_id = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tracks WHERE album_id = 1")), 3);
    // Whatever problems were reported must name the page itself, with a line in it. If there are
    // none, the loop has nothing to compare.
    for (const site::SiteProblem& p : r.problems) {
        EXPECT_EQ(p.file, QStringLiteral("music/albumsdelete.asp")) << p.text().toStdString();
        EXPECT_GT(p.line, 0);
    }
}

// The compile check of a site named by a path relative to the working folder.
using SiteCheck = DatabaseKinds;

TEST_P(SiteCheck, TakesARelativePath)
{
    // No configure() here, so the site checked is the one made from the settings of SetUp().
    start();
    if (HasFatalFailure())
        return;
    QProcess p;
    // The checker runs as a process of its own, so the relative name "site" is resolved against
    // this folder and not against that of the tests.
    p.setWorkingDirectory(m_dir.path());
    p.start(QStringLiteral(BRIMVALE_SITE_CHECK), {QStringLiteral("site")});
    // Waits up to five minutes. False also comes back when the program could not be started, so
    // its output is read only after a real run.
    ASSERT_TRUE(p.waitForFinished(300000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    // The space before the 0 matters: without it, "10 problems" would match too.
    EXPECT_TRUE(out.contains(QLatin1String(" 0 problems"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QLatin1String("cannot be read"))) << out.toStdString();
}

// Run on SQLite alone, unlike the other suites, which run on all three kinds.
INSTANTIATE_TEST_SUITE_P(Sqlite, HostileValues, ::testing::Values(DbKind::Sqlite), KindLabel);
// (each kind's site, generated from that kind's own column types)
INSTANTIATE_TEST_SUITE_P(Kinds, SiteCheck,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);

// KindLabel gives each run its name, so a failure shows which database it happened on.
INSTANTIATE_TEST_SUITE_P(Kinds, DatabaseKinds,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);
