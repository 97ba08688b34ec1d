// A master's details in a table whose name holds a space, on each database kind: the music
// store's albums with their "album notes", each note on a side picked with radio buttons. The
// notes are edited on their album's edit page, shown under it on its view page, and added on
// their own list's inline and grid rows; an album the database will not delete is answered with
// a whole page.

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

// The values a page's form posts as it stands: its text and hidden boxes, its ticked radio
// buttons and check boxes, the chosen option of each list and its text areas.
NameValues formOf(const QString& body)
{
    const auto decode = [](QString s) {
        static const QRegularExpression numeric(QStringLiteral("&#(\\d+);"));
        for (auto m = numeric.match(s); m.hasMatch(); m = numeric.match(s))
            s.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
        return s.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
    };
    const auto attr = [](const QString& tag, const char* name) {
        const QRegularExpression a(QStringLiteral("\\s%1=\"([^\"]*)\"").arg(QLatin1String(name)));
        return a.match(tag).captured(1);
    };
    NameValues out;
    static const QRegularExpression input(QStringLiteral("<input\\b[^>]*>"));
    for (auto it = input.globalMatch(body); it.hasNext();) {
        const QString tag = it.next().captured(0);
        const QString type = attr(tag, "type");
        if (attr(tag, "name").isEmpty() || type == QLatin1String("file") ||
            ((type == QLatin1String("radio") || type == QLatin1String("checkbox")) &&
             !tag.contains(QLatin1String(" checked"))))
            continue;
        out.append({attr(tag, "name"), decode(attr(tag, "value"))});
    }
    static const QRegularExpression select(
        QStringLiteral("<select\\b[^>]*name=\"([^\"]+)\"[^>]*>(.*?)</select>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression chosen(QStringLiteral("<option value=\"([^\"]*)\" selected"));
    for (auto it = select.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.captured(1), decode(chosen.match(m.captured(2)).captured(1))});
    }
    static const QRegularExpression area(
        QStringLiteral("<textarea\\b[^>]*name=\"([^\"]+)\"[^>]*>(.*?)</textarea>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = area.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.captured(1), decode(m.captured(2))});
    }
    return out;
}

// The name of the form's box that holds `value` ("" when none does).
QString nameHolding(const NameValues& form, const QString& value)
{
    for (const auto& [name, v] : form)
        if (v == value)
            return name;
    return {};
}

class DetailTables : public KindSiteTest
{
protected:
    void SetUp() override
    {
        createDatabase();
        if (IsSkipped() || HasFatalFailure())
            return;
        const bool my = GetParam() == DbKind::MariaDb;
        const QString name =
            my ? QStringLiteral("`album notes`") : QStringLiteral("\"album notes\"");
        QSqlQuery q(m_db->native());
        for (const QString& sql : {
                 QStringLiteral("CREATE TABLE %1 (note_id INT NOT NULL PRIMARY KEY, album_id INT "
                                "NOT NULL, note VARCHAR(80) NOT NULL, side VARCHAR(1) NOT NULL, "
                                "FOREIGN KEY (album_id) REFERENCES albums (album_id))")
                         .arg(name) +
                     (my ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4") : QString()),
                 QStringLiteral("INSERT INTO %1 (note_id, album_id, note, side) VALUES (1, 3, "
                                "'First note', 'A'), (2, 3, 'Second note', 'B'), (3, 2, 'Other "
                                "album''s note', 'A')")
                     .arg(name),
             })
            ASSERT_TRUE(q.exec(sql))
                << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QString connectError;
        ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
        TickEverything(m_engine, m_dir.path());
        auto project = m_engine.Project();
        ASSERT_TRUE(
            project->AddRelationship(QStringLiteral("albums"), QStringLiteral("album notes")));
        project->FindRelationship(QStringLiteral("albums"), QStringLiteral("album notes"))
            ->SetFields(QStringLiteral("album_id"), QStringLiteral("album_id"));
        auto notes = project->Database()->Tables()->Find(QStringLiteral("album notes"));
        ASSERT_TRUE(notes);
        for (const char* setting : {"TblDetailEdit", "TblDetailView", "TblInlineAdd", "TblGridAdd"})
            notes->SetProperty(QLatin1String(setting), true);
        auto side = notes->Fields()->Item(QStringLiteral("side"));
        side->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("RADIO"));
        side->SetProperty(QStringLiteral("FldUserValues"),
                          QStringLiteral("\"A\",\"Side A\"|\"B\",\"Side B\""));
        side->SetProperty(QStringLiteral("FldRequired"), true);
        start();
    }
    void TearDown() override
    {
        m_runner.reset();
        m_db.reset();
    }

    QString notesTable() const
    {
        return GetParam() == DbKind::MariaDb ? QStringLiteral("`album notes`")
                                             : QStringLiteral("\"album notes\"");
    }
    QString note(int id)
    {
        return text(
            QStringLiteral("SELECT note FROM %1 WHERE note_id = %2").arg(notesTable()).arg(id));
    }
    // The page of the notes' table of `kind` (list, add, ...), as the site names it.
    QString notesPage(const char* kind) const
    {
        const QDir folder(webRoot() + QStringLiteral("/music"));
        const QStringList pages =
            folder.entryList({QStringLiteral("album*notes%1.asp").arg(QLatin1String(kind))});
        return pages.isEmpty() ? QString() : pages.first();
    }
};

} // namespace

// The album's notes are rows of its edit form, saved with it; another album's note is not on
// the form and stays as it was.
TEST_P(DetailTables, TheMastersEditPageEditsTheDetailRowsOfATableNamedWithASpace)
{
    if (HasFatalFailure())
        return;
    PageResponse r = get(QStringLiteral("albumsedit.asp"), {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    ASSERT_TRUE(r.body.contains(QLatin1String("class=\"hv-detail hv-detail-edit\"")))
        << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("Other album")));
    NameValues form = formOf(r.body);
    form.removeIf([](const auto& v) { return v.first == QLatin1String("hv_token"); });
    const QString first = nameHolding(form, QStringLiteral("First note"));
    const QString second = nameHolding(form, QStringLiteral("Second note"));
    ASSERT_FALSE(first.isEmpty()) << r.body.toStdString();
    ASSERT_FALSE(second.isEmpty());
    // (each row's side is its own group of radio buttons, its stored side ticked: the note's
    // row is the number after the box's name)
    const auto sideOf = [&](const QString& box) {
        return QStringLiteral("e0x2_") + box.section(QLatin1Char('_'), -1);
    };
    EXPECT_TRUE(form.contains({sideOf(first), QStringLiteral("A")})) << r.body.toStdString();
    EXPECT_TRUE(form.contains({sideOf(second), QStringLiteral("B")}));
    for (auto& [name, value] : form)
        if (name == first)
            value = QStringLiteral("First note, edited");
    r = post(QStringLiteral("albumsedit.asp"), form);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(note(1), QStringLiteral("First note, edited"));
    EXPECT_EQ(note(2), QStringLiteral("Second note"));
    EXPECT_EQ(note(3), QStringLiteral("Other album's note"));
    EXPECT_EQ(text(QStringLiteral("SELECT side FROM %1 WHERE note_id = 2").arg(notesTable())),
              QStringLiteral("B"));
}

// Under the album on its view page, its notes are a table of the list's look, each cell carrying
// its column's caption for a phone's stacked rows.
TEST_P(DetailTables, TheMastersViewShowsTheDetailRowsAsATableOfTheListsLook)
{
    if (HasFatalFailure())
        return;
    const PageResponse r = get(QStringLiteral("albumsview.asp"), {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    const qsizetype at = r.body.indexOf(QLatin1String("<section class=\"hv-detail\">"));
    ASSERT_GE(at, 0) << r.body.toStdString();
    const QString section = r.body.mid(at, r.body.indexOf(QLatin1String("</section>"), at) - at);
    EXPECT_TRUE(section.contains(QLatin1String(
        "<div class=\"table-responsive\"><table class=\"table table-bordered table-hover hv-table "
        "hv-detail-table\">")))
        << section.toStdString();
    EXPECT_TRUE(section.contains(QLatin1String("<td data-label=\"note\">First note</td>")))
        << section.toStdString();
    EXPECT_TRUE(section.contains(QLatin1String("Second note")));
    EXPECT_FALSE(section.contains(QLatin1String("Other album")));
}

// A required side picked with radio buttons on the list's inline and grid rows: each row its
// own group, and the row is added with the side picked.
TEST_P(DetailTables, ARadioFieldIsOnTheListsInlineAndGridRows)
{
    if (HasFatalFailure())
        return;
    const QString list = notesPage("list");
    ASSERT_FALSE(list.isEmpty());
    struct Case {
        const char* mode;
        int rows;
    };
    int id = 10;
    for (const Case& c : {Case{"add", 1}, Case{"gridadd", 3}}) {
        SCOPED_TRACE(c.mode);
        PageResponse r = get(list, {{"a", c.mode}});
        EXPECT_PAGE_RAN(r);
        for (int row = 1; row <= c.rows; ++row)
            for (const char* value : {"A", "B"})
                EXPECT_TRUE(
                    r.body.contains(QStringLiteral("type=\"radio\" name=\"x3_%1\" value=\"%2\"")
                                        .arg(row)
                                        .arg(QLatin1String(value))))
                    << row << value << "\n"
                    << r.body.toStdString();
        const QString noteText = QStringLiteral("Radio note %1").arg(QLatin1String(c.mode));
        r = post(list,
                 {{"hv_gridaction", "insert"},
                  {"hv_rows", QString::number(c.rows)},
                  {"x0_1", QString::number(++id)},
                  {"x1_1", "1"},
                  {"x2_1", noteText},
                  {"x3_1", "B"}},
                 {{"a", c.mode}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302) << r.body.toStdString();
        EXPECT_EQ(text(QStringLiteral("SELECT side FROM %1 WHERE note = '%2'")
                           .arg(notesTable(), noteText)),
                  QStringLiteral("B"));
        // Without a side the row is refused with the field's message.
        r = post(list,
                 {{"hv_gridaction", "insert"},
                  {"hv_rows", "1"},
                  {"x0_1", QString::number(++id)},
                  {"x1_1", "1"},
                  {"x2_1", "No side"}},
                 {{"a", c.mode}});
        EXPECT_PAGE_RAN(r);
        EXPECT_NE(r.status, 302);
        EXPECT_TRUE(r.body.contains(QLatin1String("side"))) << r.body.toStdString();
        EXPECT_EQ(
            text(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE note = 'No side'").arg(notesTable())),
            QStringLiteral("0"));
    }
}

// An album the database will not delete (its notes and tracks refer to it) is answered with a
// whole page: the site's header and menu, the heading, the message and the way back to the list.
TEST_P(DetailTables, ADeleteTheDatabaseRefusesIsAWholePageWithTheWayBack)
{
    if (HasFatalFailure())
        return;
    const PageResponse r = post(QStringLiteral("albumsdelete.asp"), {{"k0", "3"}}, {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 409) << r.body.toStdString();
    for (const char* part :
         {"<!DOCTYPE html>", "class=\"navbar navbar-static-top hv-menu\"", "<h1>",
          "<ul class=\"hv-errors\">", "Other records use this record, so it cannot be deleted.",
          "class=\"hv-back btn btn-default\" href=\"albumslist.asp\"", "</html>"})
        EXPECT_TRUE(r.body.contains(QLatin1String(part))) << part << "\n" << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM albums WHERE album_id = 3")),
              QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DetailTables,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);
