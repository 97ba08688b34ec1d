// A lookup into a table too large for a form to be sent whole, on each database kind: reviews of
// the music store's albums (3,000 of them, more than a form's options), each choosing its album.
// Every page of the reviews reads only the albums it shows or the visitor asks for: the list and
// view their records' labels, the add and edit forms the page of a dialog the visitor searches,
// the search form a typed value; a save reads the posted album only. With "Use modal dialog for
// lookup" the forms read no album at all until the dialog asks.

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

constexpr int kAlbums = 3000;

class LargeLookups : public KindSiteTest
{
protected:
    void SetUp() override
    {
        createDatabase(kAlbums);
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString engine = GetParam() == DbKind::MariaDb
                                   ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
                                   : QString();
        QSqlQuery q(m_db->native());
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE reviews (review_id INT NOT NULL PRIMARY KEY, album_id "
                             "INT NULL, stars INT NULL)") +
                  engine,
              QStringLiteral("INSERT INTO reviews (review_id, album_id, stars) VALUES (1, 1, 3), "
                             "(2, 1500, 4), (3, 2999, 5)")})
            ASSERT_TRUE(q.exec(sql))
                << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QString connectError;
        ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
        TickEverything(m_engine, m_dir.path());
        auto reviews = m_engine.Project()->Database()->Tables()->Find(QStringLiteral("reviews"));
        reviews->SetProperty(QStringLiteral("TblExtendedBasicSearch"), true);
        reviews->SetProperty(QStringLiteral("TblGridEdit"), true);
        reviews->SetProperty(QStringLiteral("TblMultiUpdate"), true);
        const auto album = reviews->Fields()->Item(QStringLiteral("album_id"));
        for (const auto& [name, value] :
             {std::pair{"FldEditTag", "SELECT"}, std::pair{"FldLookupType", "Table"},
              std::pair{"FldLinkTableName", "albums"}, std::pair{"FldLinkFld", "album_id"},
              std::pair{"FldLinkDispFld1", "title"}, std::pair{"FldLinkOrderFld", "title"}})
            album->SetProperty(QLatin1String(name), QLatin1String(value));
        album->SetProperty(QStringLiteral("FldExtSearch"), true);
        album->SetProperty(QStringLiteral("FldMultiUpdate"), true);
    }
    void TearDown() override
    {
        m_runner.reset();
        m_db.reset();
    }
    void generate(bool modal)
    {
        m_engine.Project()
            ->Database()
            ->Tables()
            ->Find(QStringLiteral("reviews"))
            ->Fields()
            ->Item(QStringLiteral("album_id"))
            ->SetProperty(QStringLiteral("FldModalLookup"), modal);
        const QString error = GenerateSite(m_engine, &m_console);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        m_runner = std::make_unique<site::PageRunner>(webRoot(), m_db->odbcConnection());
    }
    // A page that ran and read no more than a page's share of albums in any statement.
    PageResponse read(const QString& page, const NameValues& query = {})
    {
        const PageResponse r = get(page, query);
        EXPECT_PAGE_RAN(r) << page.toStdString();
        for (const auto& [sql, rows] : r.queries)
            if (sql.contains(QLatin1String("albums")))
                EXPECT_LE(rows, 20) << page.toStdString() << ": " << sql.toStdString();
        return r;
    }
    QString albumOf(int review)
    {
        return text(
            QStringLiteral("SELECT album_id FROM reviews WHERE review_id = %1").arg(review));
    }
    // The form name of a field's control on a page ("x1"), from its label.
    static QString inputOf(const QString& body, const char* caption)
    {
        const QRegularExpression label(QStringLiteral("<label class=\"[^\"]*\" for=\"(x\\d+)\">") +
                                       QLatin1String(caption) + QStringLiteral("\\b"));
        return label.match(body).captured(1);
    }

    QString m_console;
};

} // namespace

TEST_P(LargeLookups, EveryPageReadsOnlyTheAlbumsItShowsOrIsAskedFor)
{
    for (const bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "list");
        generate(modal);
        if (HasFatalFailure())
            return;
        // (the console names the lookup whose form may switch to the dialog)
        EXPECT_EQ(m_console.contains(QLatin1String("album_id offer their records in a searched "
                                                   "dialog")),
                  !modal)
            << m_console.toStdString();

        PageResponse r = read(QStringLiteral("reviewslist.asp"));
        EXPECT_TRUE(r.body.contains(QLatin1String(">Album 1500<"))) << r.body.toStdString();
        r = read(QStringLiteral("reviewsview.asp"), {{"k0", "3"}});
        EXPECT_TRUE(r.body.contains(QLatin1String(">Album 2999<")));
        // The searches take the album as typed.
        for (const QString page : {"reviewssearch.asp", "reviewslist.asp"}) {
            r = read(page);
            EXPECT_FALSE(r.body.contains(QLatin1String("Album 17<"))) << page.toStdString();
        }

        // The forms: the dialog, its records a page at a time, searched on the server.
        r = read(QStringLiteral("reviewsadd.asp"));
        const QString album = inputOf(r.body, "album_id");
        ASSERT_FALSE(album.isEmpty()) << r.body.toStdString();
        EXPECT_TRUE(r.body.contains(QStringLiteral("id=\"%1_modal\"").arg(album)));
        EXPECT_FALSE(r.body.contains(QStringLiteral("<select id=\"%1\"").arg(album)));
        r = read(QStringLiteral("reviewsadd.asp"),
                 {{"hv_lookup", album}, {"hv_q", "um 299"}, {"hv_p", "1"}});
        // ("Album 299" and "Album 2990" to "2999", ten a page, in the order of their titles)
        EXPECT_EQ(r.body.count(QLatin1String("<tr data-hv-value=")), 1) << r.body.toStdString();
        EXPECT_TRUE(r.body.contains(QLatin1String("<td>Album 2999</td>")));
        EXPECT_FALSE(r.body.contains(QLatin1String("hv-modal-more")));

        r = read(QStringLiteral("reviewsedit.asp"), {{"k0", "3"}});
        EXPECT_TRUE(r.body.contains(QLatin1String("value=\"Album 2999\""))) << r.body.toStdString();
        const QString stars = inputOf(r.body, "stars");
        const QString key = inputOf(r.body, "review_id");
        const auto save = [&](const char* value) {
            const PageResponse saved =
                post(QStringLiteral("reviewsedit.asp"),
                     {{"k0", "3"}, {key, "3"}, {album, value}, {stars, "2"}}, {{"k0", "3"}});
            for (const auto& [sql, rows] : saved.queries)
                if (sql.contains(QLatin1String("albums")))
                    EXPECT_LE(rows, 1) << sql.toStdString();
            return saved;
        };
        EXPECT_EQ(save("2999").status, 302);
        EXPECT_EQ(save("2001").status, 302);
        EXPECT_EQ(albumOf(3), QStringLiteral("2001"));
        const PageResponse refused = save("999999");
        EXPECT_NE(refused.status, 302);
        EXPECT_TRUE(refused.body.contains(QLatin1String("Incorrect value - album_id")));
        EXPECT_EQ(albumOf(3), QStringLiteral("2001"));

        // The list's rows and the update of several records take the album typed.
        r = read(QStringLiteral("reviewslist.asp"), {{"a", "gridedit"}});
        NameValues grid;
        static const QRegularExpression box(QStringLiteral(
            "<input type=\"(?:text|hidden)\" (?:id=\"[^\"]*\" )?name=\"([xk]\\d+_\\d+|hv_"
            "gridaction|hv_rows)\" value=\"([^\"]*)\""));
        for (auto it = box.globalMatch(r.body); it.hasNext();) {
            const auto m = it.next();
            grid.append({m.captured(1), m.captured(2)});
        }
        EXPECT_TRUE(grid.contains({QStringLiteral("x1_3"), QStringLiteral("2001")}))
            << r.body.toStdString();
        PageResponse saved = post(QStringLiteral("reviewslist.asp"), grid);
        EXPECT_EQ(saved.status, 302) << saved.body.toStdString();
        EXPECT_EQ(albumOf(3), QStringLiteral("2001"));
        r = post(QStringLiteral("reviewsupdate.asp"), {{"hv_key", "1"}, {"hv_key", "2"}});
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String("<input type=\"text\" id=\"x1\" name=\"x1\"")))
            << r.body.toStdString();
        saved = post(QStringLiteral("reviewsupdate.asp"), {{"hv_step", "update"},
                                                           {"hv_key", "1"},
                                                           {"hv_key", "2"},
                                                           {"x1", "2002"},
                                                           {"hv_c_1", "1"}});
        EXPECT_EQ(saved.status, 302) << saved.body.toStdString();
        EXPECT_EQ(albumOf(2), QStringLiteral("2002"));

        ASSERT_TRUE(QSqlQuery(m_db->native())
                        .exec(QStringLiteral("UPDATE reviews SET album_id = CASE review_id WHEN "
                                             "1 THEN 1 WHEN 2 THEN 1500 ELSE 2999 END")));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LargeLookups,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);
