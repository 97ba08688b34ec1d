// Pictures kept in the database, on each database kind: a covers table whose picture is a BLOB
// (bytea on PostgreSQL, LONGBLOB on MariaDB) with the view tag IMAGE and the edit tag FILE, and a
// second binary column with neither. The list and view pages show the picture from the table's
// file page, the add and edit pages upload into the column (one file of an allowed type and
// size), an edit without a file keeps it, and the console says which page leaves out the other.
// On the demo, the file page sends a picture under the rights and the owner condition of the
// pages that show it.

#include "site/DemoPages.h"
#include "site/PageRunner.h"
#include "site/SiteCompiler.h"
#include "support/KindDatabases.h"
#include "support/KindSite.h"
#include "support/MissingTool.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

using namespace brimvale;
using namespace brimvale::test;
using site::NameValues;
using site::PageRequest;
using site::PageResponse;
using site::Upload;

namespace
{

// The order of the columns matters to the tests: picture is the third, and they ask for it as f=2
// on the file page and upload it as x2. Both binary columns and file_name may be NULL, so a row
// can be inserted without them.
QString CoversSchema(DbKind kind)
{
    // On MariaDB the two binary columns differ in type, picture a LONGBLOB and scan a BLOB; on the
    // other kinds both have the type chosen here.
    const char* bytes = kind == DbKind::Postgres  ? "BYTEA"
                        : kind == DbKind::MariaDb ? "LONGBLOB"
                                                  : "BLOB";
    return QStringLiteral(
               "CREATE TABLE covers (cover_id INT NOT NULL PRIMARY KEY, title VARCHAR(60) "
               "NOT NULL, picture %1, scan %2, file_name VARCHAR(100))")
               .arg(QLatin1String(bytes), QLatin1String(kind == DbKind::MariaDb ? "BLOB" : bytes)) +
           (kind == DbKind::MariaDb ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
                                    : QString());
}

// The pages of a cover, each with a scan of its own: the cover's details.
QString CoverPagesSchema(DbKind kind)
{
    // No foreign key ties cover_id to covers. The test that needs the two tables joined adds the
    // relationship to the project itself.
    return QStringLiteral("CREATE TABLE cover_pages (page_id INT NOT NULL PRIMARY KEY, cover_id "
                          "INT NOT NULL, caption VARCHAR(40), scan %1)")
               .arg(QLatin1String(kind == DbKind::Postgres  ? "BYTEA"
                                  : kind == DbKind::MariaDb ? "LONGBLOB"
                                                            : "BLOB")) +
           (kind == DbKind::MariaDb ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
                                    : QString());
}

// An image's bytes as the site sniffs them (`signature` first, then width 3 and height 2 where
// the type keeps them), followed by every byte value, NUL, CR and LF among them.
QByteArray Picture(const QByteArray& signature, int padding = 0)
{
    // With no padding a PNG comes to 8 + 20 + 256 = 284 bytes and a GIF to 10 + 256 = 266. The
    // size limit and the audit trail are tested against these lengths, so a change here moves
    // both.
    QByteArray b = signature;
    // These 20 bytes open a PNG's header chunk: its length 13, the name IHDR, width 3, height 2,
    // then depth, colour type, compression and filter. The chunk's last byte, the interlace
    // method, is the 0 that starts the run of byte values below. A GIF has its width and height in
    // the signature already.
    if (signature.startsWith("\x89PNG"))
        b += QByteArray::fromHex("0000000d49484452000000030000000208060000");
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would not end.
    for (int i = 0; i < 256; ++i)
        b += char(i);
    return b + QByteArray(padding, 'p');
}
// The lengths are given because a QByteArray made from a bare C string stops at the first NUL:
// kGif would end after seven bytes, its width cut in half and its height lost.
const QByteArray kPng("\x89PNG\r\n\x1a\n", 8);
const QByteArray kGif("GIF89a\x03\x00\x02\x00", 10);

// Runs once for each database kind. SetUp creates and fills the tables, connects the engine and
// sets up the fields, but generates nothing, so a test can change settings first and then call
// generate(). Pages can be requested only after that, since generate() makes the runner. What a
// page wrote is checked by reading the database directly with stored() and text().
class PicturesInTheDatabase : public KindSiteTest
{
protected:
    void SetUp() override
    {
        createDatabase();
        // A skip or a fatal failure inside createDatabase() returns from that function alone, so
        // without this check the set-up would go on without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        QSqlQuery q(m_db->native());
        ASSERT_TRUE(q.exec(CoversSchema(GetParam()))) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(CoverPagesSchema(GetParam()))) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO cover_pages (page_id, cover_id, caption, "
                                             "scan) VALUES (1, 1, 'Front', ?)")));
        // The value has a NUL in its middle, so the length is spelled out: 5 + 1 + 4 = 10 bytes.
        // Code that treated the column as text would lose the part after the NUL.
        q.addBindValue(QVariant(QByteArray("front\0scan", 10)));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // The four covers are the four states of a picture: a real image, NULL, bytes that are no
        // image, and a value of length zero.
        for (const auto& [id, title, bytes] :
             {std::tuple{1, "With picture", Picture(kPng)},
              std::tuple{2, "Without picture", QByteArray()},
              std::tuple{3, "Not an image", QByteArray("<html><script>alert(1)</script>")},
              std::tuple{4, "Picture of no bytes", QByteArray("")}}) {
            ASSERT_TRUE(q.prepare(QStringLiteral(
                "INSERT INTO covers (cover_id, title, picture, scan) VALUES (?, ?, ?, ?)")));
            q.addBindValue(id);
            q.addBindValue(QString::fromLatin1(title));
            // QByteArray() is null while QByteArray("") is only empty, so cover 2 gets NULL and
            // cover 4 a value of no bytes. The NULL is bound with the byte array type rather than
            // as an untyped variant.
            q.addBindValue(bytes.isNull() ? QVariant(QMetaType::fromType<QByteArray>())
                                          : QVariant(bytes));
            q.addBindValue(QVariant(QByteArray("scan")));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        QString connectError;
        // The tables have to exist by now, as the settings below look covers up in the project.
        ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
        TickEverything(m_engine, m_dir.path());
        auto fields =
            m_engine.Project()->Database()->Tables()->Find(QStringLiteral("covers"))->Fields();
        auto picture = fields->Item(QStringLiteral("picture"));
        ASSERT_TRUE(picture);
        // The limit of 2000 lies between the pictures the tests expect to be taken (284 bytes and
        // up) and the one they expect to be refused (2284). FldUploadFolder and FldResizeImage are
        // set although the picture goes into the column: the first must not divert it, the second
        // must bring a warning on the console.
        for (const auto& [setting, value] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"FldViewTag", "IMAGE"},
                 {"FldImageWidth", 120},
                 {"FldImageHeight", 90},
                 {"FldViewResizeImage", true},
                 {"FldAlt", "Cover"},
                 {"FldEditTag", "FILE"},
                 {"FldAllowedFileExt", "png, gif"},
                 {"FldMaxFileSize", 2000},
                 {"FldRequired", true},
                 {"FldFileNameFld", "file_name"},
                 {"FldUploadFolder", "\"uploads/\""},
                 {"FldResizeImage", true}})
            picture->SetProperty(QLatin1String(setting), value);
        // (every write audited: a picture's entry is its size)
        m_engine.Project()->SetProperty(QStringLiteral("AuditTrailFolder"),
                                        QStringLiteral("logs/"));
        m_engine.Project()
            ->Database()
            ->Tables()
            ->Find(QStringLiteral("covers"))
            ->SetProperty(QStringLiteral("TblAuditTrail"), true);
        // Multiple update is turned on for the table and below for title and scan, so that
        // coversupdate.asp has a binary field to leave out and to warn of.
        m_engine.Project()
            ->Database()
            ->Tables()
            ->Find(QStringLiteral("covers"))
            ->SetProperty(QStringLiteral("TblMultiUpdate"), true);
        for (const char* name : {"title", "scan"})
            fields->Item(QLatin1String(name))->SetProperty(QStringLiteral("FldMultiUpdate"), true);
        // Ticked for export so that the console has to say that an export writes no bytes.
        fields->Item(QStringLiteral("scan"))->SetProperty(QStringLiteral("FldExport"), true);
    }
    void TearDown() override
    {
        // The runner was made with this database's ODBC connection, so it goes before the database
        // does.
        m_runner.reset();
        m_db.reset();
    }

    // Call it once the test's own settings are made, as later ones do not reach the generated
    // pages. Its assertion returns from here only, so a caller has to check HasFatalFailure()
    // before it uses m_runner, which stays unset when generating fails.
    void generate()
    {
        const QString error = GenerateSite(m_engine, &m_console);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        m_runner = std::make_unique<site::PageRunner>(webRoot(), m_db->odbcConnection());
    }

    // A post of the page's form as a browser sends one with a file input: multipart, with an
    // empty file part where no file is chosen.
    PageResponse upload(const QString& page, NameValues form, QList<Upload> files)
    {
        // A post needs the session's form token. The first upload of a session fetches the page to
        // get one; later uploads reuse it.
        if (m_runner->sessionText(QStringLiteral("hv_FormToken")).isEmpty())
            get(page);
        // Read after the fetch above, which may only just have put the token into the session.
        form.append(
            {QStringLiteral("hv_token"), m_runner->sessionText(QStringLiteral("hv_FormToken"))});
        PageRequest r;
        r.method = QStringLiteral("POST");
        r.page = QStringLiteral("music/") + page;
        r.form = form;
        // With no file chosen the part is still sent, with an empty file name and no data. The
        // pages therefore have to tell "no file" from the part's contents, not from its absence.
        r.uploads = files.isEmpty() ? QList<Upload>{{QStringLiteral("x2"),
                                                     QString(),
                                                     QStringLiteral("application/octet-stream"),
                                                     {}}}
                                    : files;
        return m_runner->run(r);
    }
    // The declared type is image/png whatever the name or the bytes, so a refusal of notes.txt or
    // an answer of image/gif cannot have come from what the upload claimed.
    static Upload file(const char* name, const QByteArray& data)
    {
        return {QStringLiteral("x2"), QString::fromLatin1(name), QStringLiteral("image/png"), data};
    }

    // Reads a column past the site's pages. A missing record, or a query that fails, gives "(no
    // record)" and NULL gives "(null)", so neither can be taken for an empty value, which comes
    // back as no bytes.
    QByteArray stored(int id, const char* column = "picture", const char* table = "covers",
                      const char* key = "cover_id")
    {
        QSqlQuery q(m_db->native());
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                        .arg(QLatin1String(column), QLatin1String(table), QLatin1String(key))
                        .arg(id)) ||
            !q.next())
            return "(no record)";
        return q.value(0).isNull() ? QByteArray("(null)") : q.value(0).toByteArray();
    }
    // The boxes of a form whose names match `names` (their first group the name), as posted.
    static NameValues boxes(const QString& body, const QString& names)
    {
        // The value has to follow the name directly, in double quotes, so an input with another
        // attribute between the two is passed over. `names` must have no capturing group of its
        // own, or the value would no longer be group 2. Values are returned as they stand in the
        // HTML, entities not decoded.
        const QRegularExpression box(
            QStringLiteral("<input [^>]*name=\"(%1)\" value=\"([^\"]*)\"").arg(names));
        NameValues out;
        for (auto it = box.globalMatch(body); it.hasNext();) {
            const auto m = it.next();
            out.append({m.captured(1), m.captured(2)});
        }
        return out;
    }

    // The audit trail's entries so far.
    QString auditTrail() const { return site::AuditTrailText(webRoot()); }

    // What the generator printed; the tests look for its warnings here.
    QString m_console;
};

} // namespace

// One table of cases on one site: later cases see what earlier ones wrote.
TEST_P(PicturesInTheDatabase, AreShownUploadedReplacedAndKept)
{
    generate();
    if (HasFatalFailure())
        return;
    // A fatal assertion in `run` ends that case only, and the cases after it still run on whatever
    // it left behind.
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The size and the alternative text come from the settings in SetUp; %1 is the cover's key.
    // The ampersand is written &amp;, as it stands in the page's source.
    const QString img =
        QStringLiteral("<img src=\"coversfile.asp?f=2&amp;k0=%1\" class=\"hv-resized\" "
                       "style=\"max-width: 120px; max-height: 90px; width: auto; "
                       "height: auto\" alt=\"Cover\">");
    // Cover 10 runs through the cases: added with a PNG of 384 bytes, edited without a file, given
    // one of exactly 2000 bytes, then a GIF of 266. The refusals after the table count on the GIF
    // and the title "Replaced", so the order cannot be changed.
    const std::vector<Case> cases{
        {"every page compiles",
         [&] {
             const site::CompileReport report = site::CompileSite(webRoot());
             ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
             EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();
         }},
        {"the console warns of which page leaves out which field, and why",
         [&] {
             // The leading line break ties each text to the start of a console line, so a warning
             // quoted inside another line does not count.
             for (const char* line :
                  {"coverslist.asp leaves out covers.scan: a field of a binary type is shown as an "
                   "image only (View Tag IMAGE).",
                   "coversview.asp leaves out covers.scan: a field of a binary type is shown as an "
                   "image only (View Tag IMAGE).",
                   "coversadd.asp leaves out covers.scan: a field of a binary type takes a file "
                   "upload only (Edit Tag FILE).",
                   "coversedit.asp leaves out covers.scan: a field of a binary type takes a file "
                   "upload only (Edit Tag FILE).",
                   "coverssearch.asp leaves out covers.picture: bytes are not searched.",
                   "coverslist.asp leaves out covers.scan: an export writes no bytes.",
                   "coversupdate.asp leaves out covers.scan: a multiple update takes no file.",
                   "coversadd.asp stores as uploaded covers.picture: \"Resize image\" resizes the "
                   "files of an upload folder, not those kept in the database (the view tag's "
                   "resize still applies)."})
                 EXPECT_TRUE(m_console.contains(QStringLiteral("\nWarning: ") + line))
                     << line << "\n"
                     << m_console.toStdString();
             // This holds only while the list has no inline or grid rows. With those turned on the
             // same words are expected, as the grid test below shows.
             EXPECT_FALSE(m_console.contains(QLatin1String("list.asp leaves out covers.picture")));
             EXPECT_FALSE(m_console.contains(QLatin1String("edit.asp leaves out covers.picture")));
         }},
        {"the list shows the stored pictures from the file page, without reading their bytes",
         [&] {
             const PageResponse r = get(QStringLiteral("coverslist.asp"));
             EXPECT_PAGE_RAN(r);
             EXPECT_TRUE(r.body.contains(img.arg(1))) << r.body.toStdString();
             // Cover 3 holds HTML, yet the list gives it an image tag: without reading the bytes
             // it can tell only that there are some.
             EXPECT_TRUE(r.body.contains(img.arg(3)));
             // The closing quote after the key keeps a key that merely starts with 2, such as 20,
             // from matching.
             EXPECT_FALSE(r.body.contains(QLatin1String("f=2&amp;k0=2\"")))
                 << "no picture, no image";
             EXPECT_TRUE(r.body.contains(QLatin1String("Picture of no bytes")));
             EXPECT_FALSE(r.body.contains(QLatin1String("f=2&amp;k0=4\"")))
                 << "a picture of no bytes is none";
             // The word is both the column's name and the value stored in every row, so neither a
             // caption nor the bytes may appear.
             EXPECT_FALSE(r.body.contains(QLatin1String("scan")));
             // Matches the quoted column standing alone in a select list, followed by a comma or
             // FROM. A query may still name the column inside an expression, for instance to learn
             // whether it holds anything.
             const QRegularExpression bytesRead(QStringLiteral(R"([`"]picture[`"] *(,|FROM))"));
             for (const auto& [sql, rows] : r.queries) {
                 EXPECT_FALSE(bytesRead.match(sql).hasMatch()) << sql.toStdString();
             }
         }},
        {"the view page shows it",
         [&] {
             PageResponse r = get(QStringLiteral("coversview.asp"), {{"k0", "1"}});
             EXPECT_PAGE_RAN(r);
             EXPECT_TRUE(r.body.contains(img.arg(1))) << r.body.toStdString();
             r = get(QStringLiteral("coversview.asp"), {{"k0", "2"}});
             EXPECT_PAGE_RAN(r);
             EXPECT_FALSE(r.body.contains(QLatin1String("<img src=\"coversfile.asp")));
         }},
        {"the file page sends the bytes as they are stored, an image as its type",
         [&] {
             PageResponse r = get(QStringLiteral("coversfile.asp"), {{"f", "2"}, {"k0", "1"}});
             EXPECT_PAGE_RAN(r);
             EXPECT_EQ(r.status, 200);
             EXPECT_TRUE(r.contentType.startsWith(QLatin1String("image/png")))
                 << r.contentType.toStdString();
             // Compared as hex so that a failure prints readable text rather than NULs and control
             // characters.
             EXPECT_EQ(r.bytes().toHex(), Picture(kPng).toHex());
         }},
        {"the file page never sends other bytes as a page of the site, nor what no page shows",
         [&] {
             // Sent as text/html, cover 3 would run its script as part of the site. It has to come
             // as a download of no particular type instead. The 2 in the name covers_2 follows the
             // field asked for, not the key, which is 3.
             PageResponse r = get(QStringLiteral("coversfile.asp"), {{"f", "2"}, {"k0", "3"}});
             EXPECT_PAGE_RAN(r);
             EXPECT_TRUE(r.contentType.startsWith(QLatin1String("application/octet-stream")))
                 << r.contentType.toStdString();
             EXPECT_TRUE(r.headers.contains(
                 QStringLiteral("Content-Disposition: attachment; filename=\"covers_2\"")))
                 << r.headers.join('\n').toStdString();
             // In turn: a NULL picture, a key with no record, the scan that no page shows, and a
             // field that is not a number. All four get the same bare 404, so the answer does not
             // tell which it was.
             for (const NameValues& query :
                  {NameValues{{"f", "2"}, {"k0", "2"}}, NameValues{{"f", "2"}, {"k0", "99"}},
                   NameValues{{"f", "3"}, {"k0", "1"}}, NameValues{{"f", "x"}, {"k0", "1"}}}) {
                 r = get(QStringLiteral("coversfile.asp"), query);
                 EXPECT_PAGE_RAN(r);
                 EXPECT_EQ(r.status, 404)
                     << query.value(0).second.toStdString() << query.value(1).second.toStdString();
                 EXPECT_TRUE(r.body.isEmpty());
             }
         }},
        {"add uploads the picture into the column, its name into the file name field",
         [&] {
             const PageResponse form = get(QStringLiteral("coversadd.asp"));
             EXPECT_PAGE_RAN(form);
             EXPECT_TRUE(form.body.contains(QLatin1String("enctype=\"multipart/form-data\"")));
             // The setting "png, gif" becomes ".png,.gif": a dot before each type and no space
             // between them.
             EXPECT_TRUE(form.body.contains(
                 QLatin1String("<input type=\"file\" id=\"x2\" name=\"x2\" accept=\".png,.gif\"")))
                 << form.body.toStdString();
             // x0 is the key and x1 the title. The padding makes the picture 284 + 100 = 384
             // bytes. A save that succeeds answers with a redirect, so 302 stands for "stored"
             // throughout these tests.
             const PageResponse r =
                 upload(QStringLiteral("coversadd.asp"), {{"x0", "10"}, {"x1", "Uploaded"}},
                        {file("cover.png", Picture(kPng, 100))});
             EXPECT_PAGE_RAN(r);
             EXPECT_EQ(r.status, 302) << r.body.toStdString();
             EXPECT_EQ(stored(10).toHex(), Picture(kPng, 100).toHex());
             EXPECT_EQ(text(QStringLiteral("SELECT file_name FROM covers WHERE cover_id = 10")),
                       QStringLiteral("cover.png"));
             const PageResponse sent =
                 get(QStringLiteral("coversfile.asp"), {{"f", "2"}, {"k0", "10"}});
             EXPECT_EQ(sent.bytes().toHex(), Picture(kPng, 100).toHex());
         }},
        {"an add without a picture is refused: the field is required",
         [&] {
             const PageResponse r =
                 upload(QStringLiteral("coversadd.asp"), {{"x0", "11"}, {"x1", "No file"}}, {});
             EXPECT_PAGE_RAN(r);
             EXPECT_NE(r.status, 302);
             EXPECT_TRUE(r.body.contains(QLatin1String("Please enter required field - picture")))
                 << r.body.toStdString();
             EXPECT_EQ(stored(11), QByteArray("(no record)"));
         }},
        {"the edit form shows the stored picture beside its upload",
         [&] {
             const PageResponse r = get(QStringLiteral("coversedit.asp"), {{"k0", "10"}});
             EXPECT_PAGE_RAN(r);
             EXPECT_TRUE(r.body.contains(QStringLiteral("<span class=\"hv-file\">") + img.arg(10)))
                 << r.body.toStdString();
             EXPECT_TRUE(r.body.contains(QLatin1String("<input type=\"file\" id=\"x2\"")));
         }},
        {"an edit without a new file keeps the stored picture",
         [&] {
             // k0 names the record to change and x0 is the key as a field of the form. The picture
             // is a required field, yet the edit passes without a file because one is stored
             // already; only an add has to bring one.
             const PageResponse r = upload(
                 QStringLiteral("coversedit.asp"),
                 {{"k0", "10"}, {"x0", "10"}, {"x1", "Uploaded, renamed"}, {"x3", "cover.png"}},
                 {});
             EXPECT_PAGE_RAN(r);
             EXPECT_EQ(r.status, 302) << r.body.toStdString();
             EXPECT_EQ(text(QStringLiteral("SELECT title FROM covers WHERE cover_id = 10")),
                       QStringLiteral("Uploaded, renamed"));
             EXPECT_EQ(stored(10).toHex(), Picture(kPng, 100).toHex());
         }},
        {"a picture of exactly the largest size is taken",
         [&] {
             // The padding is 2000 - 284 = 1716, which makes the file exactly 2000 bytes: the
             // limit itself is still allowed.
             const QByteArray largest = Picture(kPng, 2000 - int(Picture(kPng).size()));
             const PageResponse r =
                 upload(QStringLiteral("coversedit.asp"),
                        {{"k0", "10"}, {"x0", "10"}, {"x1", "Largest"}, {"x3", "cover.png"}},
                        {file("largest.png", largest)});
             EXPECT_PAGE_RAN(r);
             EXPECT_EQ(r.status, 302) << r.body.toStdString();
             EXPECT_EQ(stored(10).toHex(), largest.toHex());
         }},
        {"an edit with a new file replaces it",
         [&] {
             // The form still posts the old name in x3, yet file_name has to end up as new.gif:
             // the name of the uploaded file wins over the one typed in the form.
             const PageResponse r =
                 upload(QStringLiteral("coversedit.asp"),
                        {{"k0", "10"}, {"x0", "10"}, {"x1", "Replaced"}, {"x3", "cover.png"}},
                        {file("new.gif", Picture(kGif))});
             EXPECT_PAGE_RAN(r);
             EXPECT_EQ(r.status, 302) << r.body.toStdString();
             EXPECT_EQ(stored(10).toHex(), Picture(kGif).toHex());
             EXPECT_EQ(text(QStringLiteral("SELECT file_name FROM covers WHERE cover_id = 10")),
                       QStringLiteral("new.gif"));
             const PageResponse sent =
                 get(QStringLiteral("coversfile.asp"), {{"f", "2"}, {"k0", "10"}});
             // The upload was declared image/png, so image/gif shows that the type sent follows
             // the stored bytes.
             EXPECT_TRUE(sent.contentType.startsWith(QLatin1String("image/gif")))
                 << sent.contentType.toStdString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }

    // The upload's limits, each refused with its message and nothing stored.
    struct Refusal {
        const char* what;
        QList<Upload> files;
        const char* message;
    };
    // The first two carry a real PNG under a wrong name, so the file's extension alone has to
    // refuse them. The third is 284 + 2000 = 2284 bytes. In the fourth each file would be taken by
    // itself; only their number is wrong.
    const Refusal refusals[] = {
        {"a type not allowed",
         {file("notes.txt", Picture(kPng))},
         "File type is not allowed - picture"},
        {"a script, whatever its bytes",
         {file("run.asp", Picture(kPng))},
         "File type is not allowed - picture"},
        {"larger than the largest size",
         {file("big.png", Picture(kPng, 2000))},
         "File is too large - picture"},
        {"two files for the one field",
         {file("a.png", Picture(kPng)), file("b.png", Picture(kPng))},
         "Too many files (at most 1) - picture"},
    };
    // Each post also changes the title to "Refused". Finding "Replaced" afterwards shows that the
    // whole edit is turned down, not just its file.
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.what);
        const PageResponse r = upload(QStringLiteral("coversedit.asp"),
                                      {{"k0", "10"}, {"x0", "10"}, {"x1", "Refused"}}, c.files);
        EXPECT_PAGE_RAN(r);
        EXPECT_NE(r.status, 302);
        EXPECT_TRUE(r.body.contains(QLatin1String(c.message))) << r.body.toStdString();
        EXPECT_EQ(stored(10).toHex(), Picture(kGif).toHex());
        EXPECT_EQ(text(QStringLiteral("SELECT title FROM covers WHERE cover_id = 10")),
                  QStringLiteral("Replaced"));
    }
    // The audit trail names a picture's size, never its bytes; a delete takes the record.
    const PageResponse r = post(QStringLiteral("coversdelete.asp"), {{"k0", "10"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(stored(10), QByteArray("(no record)"));
    // Read after the delete, so that the log holds the add, the edits and the delete of cover 10.
    const QString log = auditTrail();
    // The fields of an entry are separated by tabs: the action (A, U or D), the table, the field,
    // the key, the old value and the new one. The sizes looked for are 384 bytes for the add and
    // 266 for the GIF.
    for (const QString& entry :
         {QStringLiteral("\tA\tcovers\tpicture\t10\t\t%1 bytes").arg(Picture(kPng, 100).size()),
          QStringLiteral("\tU\tcovers\tpicture\t10\t\t%1 bytes").arg(Picture(kGif).size()),
          QStringLiteral("\tD\tcovers\tpicture\t10\t\t")})
        EXPECT_TRUE(log.contains(entry)) << entry.toStdString() << "\n" << log.toStdString();
    // The search minds case, so the file name cover.png in the log does not match; only the
    // signature of a stored picture would.
    EXPECT_FALSE(log.contains(QLatin1String("PNG")));
}

// The rows of a grid take no file: the list's inline and grid rows, and the detail rows of a
// cover's pages (each with a scan) on its edit, add and view pages leave the bytes out and say so
// on the console, and a row saved there keeps the bytes stored.
TEST_P(PicturesInTheDatabase, GridAndDetailRowsLeaveBytesOutSayingSoAndKeepThem)
{
    auto project = m_engine.Project();
    auto covers = project->Database()->Tables()->Find(QStringLiteral("covers"));
    // These settings and the relationship have to be in place before generate(), which writes the
    // pages from them.
    for (const char* setting : {"TblGridEdit", "TblInlineAdd"})
        covers->SetProperty(QLatin1String(setting), true);
    ASSERT_TRUE(project->AddRelationship(QStringLiteral("covers"), QStringLiteral("cover_pages")));
    project->FindRelationship(QStringLiteral("covers"), QStringLiteral("cover_pages"))
        ->SetFields(QStringLiteral("cover_id"), QStringLiteral("cover_id"));
    auto pages = project->Database()->Tables()->Find(QStringLiteral("cover_pages"));
    for (const char* setting : {"TblDetailEdit", "TblDetailAdd", "TblDetailView"})
        pages->SetProperty(QLatin1String(setting), true);
    generate();
    if (HasFatalFailure())
        return;
    const site::CompileReport report = site::CompileSite(webRoot());
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();
    for (const char* line :
         {"coverslist.asp leaves out covers.picture: an inline or grid row takes no file.",
          "coversedit.asp leaves out cover_pages.scan: a detail row takes no file.",
          "coversadd.asp leaves out cover_pages.scan: a detail row takes no file.",
          "coversview.asp leaves out cover_pages.scan: a detail row shows no file."})
        EXPECT_TRUE(m_console.contains(QLatin1String(line))) << line << "\n"
                                                             << m_console.toStdString();

    // The list's grid saves every row as shown, a title changed: the bytes stay.
    PageResponse r = get(QStringLiteral("coverslist.asp"), {{"a", "gridedit"}});
    EXPECT_PAGE_RAN(r);
    // The boxes are named by field and row: x1_2 is field 1 in row 2, and the k boxes hold the
    // rows' keys. Together they are what a browser would post for the whole grid.
    NameValues grid = boxes(r.body, QStringLiteral("[xk]\\d+_\\d+"));
    // The list's order is not assumed: the row of cover 1 is found by the key box that holds 1.
    const auto row = std::find_if(grid.begin(), grid.end(), [](const auto& box) {
        return box.first.startsWith(QLatin1Char('k')) && box.second == QLatin1String("1");
    });
    ASSERT_NE(row, grid.end()) << r.body.toStdString();
    // Everything after the first underscore: k0_2 gives "2".
    const QString rowNumber = row->first.section(QLatin1Char('_'), 1);
    // Both the row and the old title have to match, so one box changes and the other rows go back
    // as they were shown.
    for (auto& [name, value] : grid)
        if (name.endsWith(QLatin1Char('_') + rowNumber) && value == QLatin1String("With picture"))
            value = QStringLiteral("Renamed in the grid");
    grid.append({{"hv_gridaction", "update"}, {"hv_rows", "3"}});
    r = post(QStringLiteral("coverslist.asp"), grid, {{"a", "gridedit"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM covers WHERE cover_id = 1")),
              QStringLiteral("Renamed in the grid"));
    // Neither binary column had a box in the posted grid, so a save that wrote every column would
    // have emptied them.
    EXPECT_EQ(stored(1).toHex(), Picture(kPng).toHex());
    EXPECT_EQ(stored(1, "scan"), QByteArray("scan"));

    // The cover's edit page saves its page's row, the caption changed: the scan stays.
    r = get(QStringLiteral("coversedit.asp"), {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    // The detail rows' boxes carry the prefix e0, and e0rows is their number. x2 is left out on
    // purpose, as upload() sends the picture's own part, empty here.
    NameValues form = boxes(r.body, QStringLiteral("e0[xk]\\d+_\\d+|e0rows|x[013]|k0"));
    // Without the row count the detail row might not be saved at all, and the check that its scan
    // survived would prove nothing.
    ASSERT_TRUE(form.contains({QStringLiteral("e0rows"), QStringLiteral("1")}))
        << r.body.toStdString();
    for (auto& [name, value] : form)
        if (value == QLatin1String("Front"))
            value = QStringLiteral("Front, renamed");
    r = upload(QStringLiteral("coversedit.asp"), form, {});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT caption FROM cover_pages WHERE page_id = 1")),
              QStringLiteral("Front, renamed"));
    // The full ten bytes, those after the NUL included, have to be there still.
    EXPECT_EQ(stored(1, "scan", "cover_pages", "page_id"), QByteArray("front\0scan", 10));
    EXPECT_EQ(stored(1).toHex(), Picture(kPng).toHex());
    r = get(QStringLiteral("coversview.asp"), {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String(">Front, renamed<"))) << r.body.toStdString();
}

// Runs both tests above on each of the three kinds, KindLabel naming the runs.
INSTANTIATE_TEST_SUITE_P(Kinds, PicturesInTheDatabase,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);

namespace
{

// The demo's products with a picture each, owned by the employee their stock count names
// (product 1 Chidi's, employee 2; product 2 Lucie's, employee 3), listed and viewed by the Clerk
// level and by nobody signed out.
class PicturesOfOwnedRecords : public DemoLogin
{
protected:
    // (`rights`: the Clerk's; `listed`: the list shows the picture as well as the view page)
    void own(int allowViewAll, const char* rights = "40", bool listed = true)
    {
        // Accounts and settings come first, then the data, and start() last, so that the site
        // starts with all of them in place. In the rights and in `allowViewAll`, 8 is the list and
        // 32 the view, so the default "40" gives the Clerk both.
        withAccounts("Both");
        project()->Database()->SetUserIdField(QStringLiteral("EmployeeID"));
        auto products = table("products");
        // The levels are separated by semicolons, each an id, a name and its rights: Default gets
        // 0, the Clerk what the test passes in.
        products->SetProperty(QStringLiteral("TblSecurity"),
                              QStringLiteral("0,\"Default\",0;1,\"Clerk\",") +
                                  QLatin1String(rights));
        products->SetProperty(QStringLiteral("TblAnonymousPermission"), 0);
        // The stock count stands in for an owner column: it is compared with the EmployeeID of
        // whoever is signed in.
        products->SetProperty(QStringLiteral("TblUserIDFld"), QStringLiteral("UnitsInStock"));
        products->SetProperty(QStringLiteral("TblAllowViewAll"), allowViewAll);
        auto picture = field("products", "Picture");
        picture->SetProperty(QStringLiteral("FldViewTag"), QStringLiteral("IMAGE"));
        picture->SetProperty(QStringLiteral("FldList"), listed);
        picture->SetProperty(QStringLiteral("FldView"), true);
        QSqlQuery q(m_db);
        // There is no WHERE, so every product gets a picture and an owner, and a refusal can only
        // come from rights or ownership.
        ASSERT_TRUE(q.prepare(
            QStringLiteral("UPDATE products SET Picture = ?, UnitsInStock = ProductID + 1")));
        q.addBindValue(Picture(kPng));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        start();
    }
    void as(const char* name, const char* password)
    {
        // A new runner for each person, so nothing of the last one's session, login included,
        // carries over. A null name leaves the visitor signed out.
        m_runner = std::make_unique<site::PageRunner>(webRoot(), databaseConnection());
        if (name)
            ASSERT_EQ(login(name, password).status, 302);
    }
    // The products whose pictures a list shows, by their keys.
    static QStringList pictured(const QString& body)
    {
        // The raw string needs a delimiter of its own because the pattern contains a bracket
        // followed by a quote, which would end a plain one early.
        static const QRegularExpression src(
            QStringLiteral(R"re(<img src="productsfile\.asp\?f=5&amp;k0=(\d+)")re"));
        QStringList out;
        for (auto it = src.globalMatch(body); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }
    // Returns the status for the caller to judge and checks the bytes itself when the picture was
    // sent. It uses EXPECT only, since a fatal assertion cannot return from a function that gives
    // back a value.
    int sent(const char* product)
    {
        const site::PageResponse r = get("productsfile.asp", {{"f", "5"}, {"k0", product}});
        EXPECT_PAGE_RAN(r);
        if (r.status == 200)
            EXPECT_EQ(r.bytes().toHex(), Picture(kPng).toHex());
        return r.status;
    }
};

} // namespace

TEST_F(PicturesOfOwnedRecords, AreSentToTheirOwnerOnly)
{
    // With 0, Allow View All holds for no right, so the owner condition applies on the list and
    // the view page alike.
    own(0);
    if (HasFatalFailure())
        return;
    as(nullptr, nullptr);
    // The two refusals differ: 403 where the visitor has no right to the pages at all, 404 where
    // the right is there but the record is someone else's, just as for a record that does not
    // exist.
    EXPECT_EQ(sent("1"), 403) << "signed out: no right to list or view products";
    as("chidi", "demo-chidi");
    const site::PageResponse list = get("productslist.asp");
    EXPECT_PAGE_RAN(list);
    EXPECT_EQ(pictured(list.body), QStringList{"1"}) << list.body.toStdString();
    EXPECT_EQ(sent("1"), 200);
    EXPECT_EQ(sent("2"), 404) << "Lucie's product";
    as("lucie", "demo-lucie");
    EXPECT_EQ(sent("2"), 200);
    EXPECT_EQ(sent("1"), 404);
    // The administrator owns neither product under the stock counts set here, yet gets both: the
    // owner condition does not bind that account.
    as("admin", "demo-admin");
    EXPECT_EQ(sent("1"), 200);
    EXPECT_EQ(sent("2"), 200);
}

TEST_F(PicturesOfOwnedRecords, AreSentToEveryoneWhereAllowViewAllLetsThemList)
{
    // 8 lifts the owner condition for the list alone. As the list shows the picture too, that is
    // enough for the file page to send it.
    own(8);
    if (HasFatalFailure())
        return;
    as("chidi", "demo-chidi");
    EXPECT_EQ(sent("1"), 200);
    EXPECT_EQ(sent("2"), 200) << "Allow View All of the list";
    as(nullptr, nullptr);
    // Allow View All lifts the owner condition, not the need for a right: signed out there is
    // still none.
    EXPECT_EQ(sent("2"), 403);
}

// A picture the view page alone shows is sent under the view right alone, the owner's condition
// lifted where Allow View All holds for that right; a record that holds no bytes has none.
TEST_F(PicturesOfOwnedRecords, AreSentUnderTheViewRightWhereOnlyTheViewPageShowsThem)
{
    // The Clerk has the view right only and the list does not show the picture, so nothing but the
    // view page can give access to it.
    own(32, "32", false);
    if (HasFatalFailure())
        return;
    as("chidi", "demo-chidi");
    EXPECT_EQ(sent("1"), 200);
    EXPECT_EQ(sent("2"), 200) << "Allow View All of the view";
    // X'' is SQLite's literal for a blob of no bytes, which is not NULL. Chidi was sent this same
    // picture just above, so the 404 can only come from the emptied column.
    scalar(QStringLiteral("UPDATE products SET Picture = X'' WHERE ProductID = 1"));
    EXPECT_EQ(sent("1"), 404) << "no bytes";
}
