/*
 * Checks the template update from its parts up to whole runs of the update worker against a local
 * HTTP server. Address rules, zip reading, detached signatures and the private working folder are
 * tested alone first. TemplateUpdateTest then builds an installation in a temporary folder, serves
 * a version reply, a package and its signature, and starts the worker. A run compares versions,
 * downloads, unpacks, asks, backs up and replaces; the tests judge it by its messages, its status
 * texts and the bytes left on disk. They share the server, settings and message recorder of the
 * fixture, so replies and answers must be set before Run().
 */
#include "LocalHttpServer.h"

#include "generation/PackageSignature.h"
#include "generation/PrivateFolder.h"
#include "generation/TemplatePackage.h"
#include "generation/TemplateService.h"
#include "generation/UpdateThread.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zip.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace brimvale;
using namespace brimvale::generation;

namespace
{

using Entries = std::vector<std::pair<QByteArray, QByteArray>>;

// A zip with the entries (name, bytes) and the comment; names are taken as they are.
QByteArray MakeZip(const QString& path, const Entries& entries, const QByteArray& comment = {})
{
    // ZIP_CREATE opens an archive that already exists and adds to it, so entries of an earlier
    // call with the same path would stay.
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &code);
    EXPECT_TRUE(archive);
    for (const auto& [name, bytes] : entries) {
        // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the
        // entries must live until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8), 0)
            << name.constData();
    }
    // The length field of a zip comment has 16 bits, hence the cast; the version strings used here
    // are far shorter.
    if (!comment.isEmpty())
        zip_set_archive_comment(archive, comment.constData(), zip_uint16_t(comment.size()));
    // The file is written here and not before, so reading it back has to come after this call.
    EXPECT_EQ(zip_close(archive), 0);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that cannot be opened reads as empty, so comparing with "" also holds for a missing file.
// ModuleVersion() relies on this.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // In a helper the ASSERT leaves only the helper: the failure is recorded, but the calling test
    // goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An Ed25519 key pair of the test, and detached signatures made with it.
class SigningKey
{
public:
    // Each object makes its own pair, so a second SigningKey serves as the wrong key in the tests.
    SigningKey()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        // Allocates the key because m_key is still null; the destructor frees it.
        EVP_PKEY_keygen(ctx, &m_key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }

    QByteArray PublicPem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, m_key);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The data belongs to the BIO, so it is copied before BIO_free releases it.
        QByteArray pem(data, size);
        BIO_free(bio);
        return pem;
    }
    QByteArray Sign(const QByteArray& data) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 takes no separate digest, hence the null type, and signs the whole message in
        // the one EVP_DigestSign call.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        // An Ed25519 signature has 64 bytes. On entry to EVP_DigestSign, length gives the size of
        // the buffer.
        size_t length = 64;
        QByteArray signature(64, 0);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()), data.size());
        EVP_MD_CTX_free(ctx);
        return signature;
    }

private:
    EVP_PKEY* m_key = nullptr;
};

} // namespace

TEST(TemplateService, AddressesAndTheirSafety)
{
    const QUrl base("https://t.example/tpl/");
    EXPECT_EQ(VersionCheckUrl(base).toString(),
              "https://t.example/tpl/check.php?t=brmv20180update.zip");
    // A base without its final slash must give the same folder; plain URL resolution would replace
    // "tpl" by the file name.
    EXPECT_EQ(UpdatePackageUrl(QUrl("https://t.example/tpl")).toString(),
              "https://t.example/tpl/brmv20180update.zip");
    EXPECT_EQ(UpdateSignatureUrl(base).toString(), "https://t.example/tpl/brmv20180update.zip.sig");

    // An empty result means accepted. Plain http passes for loopback hosts alone, which is what
    // lets the local test server be used at all.
    for (const char* good :
         {"https://t.example/", "http://127.0.0.1:8080/x/", "http://localhost/", "http://[::1]:9/"})
        EXPECT_TRUE(CheckTemplateBaseUrl(QUrl(good)).isEmpty()) << good;
    for (const char* bad :
         {"http://t.example/", "ftp://t.example/", "file:///tmp/", "", "http://10.0.0.1/"})
        EXPECT_FALSE(CheckTemplateBaseUrl(QUrl(bad)).isEmpty()) << bad;
    // The built-in address has to meet the rule that is applied to a configured one.
    EXPECT_TRUE(CheckTemplateBaseUrl(QUrl(DefaultTemplateBaseUrl())).isEmpty());

    // A redirect meets the same rule, and never leaves https.
    struct Redirect {
        const char* from;
        const char* to;
        bool allowed;
    };
    // From http on loopback a redirect may go to loopback or to https. From https it may go only
    // to https, so even a loopback target is refused there.
    const Redirect redirects[] = {
        {"http://127.0.0.1:8/a", "http://localhost:9/b", true},
        {"http://127.0.0.1:8/a", "https://t.example/b", true},
        {"https://t.example/a", "https://u.example/b", true},
        {"http://127.0.0.1:8/a", "http://192.0.2.1/b", false},
        {"http://127.0.0.1:8/a", "file:///etc/passwd", false},
        {"https://t.example/a", "http://127.0.0.1:8/b", false},
        {"https://t.example/a", "http://t.example/b", false},
    };
    for (const Redirect& r : redirects) {
        const QString refused = CheckTemplateRedirect(QUrl(r.from), QUrl(r.to));
        EXPECT_EQ(refused.isEmpty(), r.allowed) << r.from << " -> " << r.to;
        if (!r.allowed) {
            // The text must name the target, so that the user can see where the service tried to
            // send the program.
            EXPECT_TRUE(
                refused.startsWith(QStringLiteral("The redirect to ") + r.to + " was refused: "))
                << refused.toStdString();
        }
    }
}

TEST(TemplateService, SynchronousGetAndPostReturnTrimmedText)
{
    LocalHttpServer server;
    // BaseUrl() already ends in /templates/, so the requests below add just the last part of the
    // path.
    server.Set("/templates/hello", 200, " \r\n hello world\t\n");
    EXPECT_EQ(HTTPGet(server.BaseUrl() + "hello"), "hello world");
    EXPECT_EQ(HTTPPost(server.BaseUrl() + "hello", "a=1"), "hello world");
    // A failed request throws instead of returning the text of the error page, so callers cannot
    // take that for a reply.
    EXPECT_THROW(HTTPGet(server.BaseUrl() + "missing"), std::exception);
}

TEST(TemplatePackage, EntryNamesThatLeaveTheFolderAreUnsafe)
{
    // What counts is where the path ends up, not whether it contains dots: "a/../b" goes down one
    // level and back up, and "..a" is an ordinary name.
    for (const char* good : {"a.txt", "dir/b.txt", "dir/", "a/./b", "a/../b", "..a", "a..b/c"})
        EXPECT_TRUE(IsSafeEntryName(good)) << good;
    // "a/../../x" goes one level down and two up, which leaves the folder. Backslashes count as
    // separators and a drive prefix as absolute, also on this platform; "." and "./" name nothing
    // to write.
    for (const char* bad : {"", "/etc/passwd", "\\win", "C:evil", "c:/evil", "..", "../x",
                            "a/../../x", "a\\..\\..\\x", "./", "."})
        EXPECT_FALSE(IsSafeEntryName(bad)) << bad;
}

TEST(TemplatePackage, CommentsAndExtraction)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("p.zip");
    // The archive comment carries the package's version. The entry ending in a slash has no bytes
    // but must still produce a folder.
    MakeZip(zip, {{"brimvale.js", "module"}, {"pages/list.asp", "<% list %>"}, {"empty/", ""}},
            "14.0.3.1");
    EXPECT_EQ(ZipComment(zip), "14.0.3.1");
    EXPECT_TRUE(ExtractZip(zip, dir.filePath("out")).isEmpty());
    EXPECT_EQ(Read(dir.filePath("out/brimvale.js")), "module");
    EXPECT_EQ(Read(dir.filePath("out/pages/list.asp")), "<% list %>");
    EXPECT_TRUE(QFileInfo(dir.filePath("out/empty")).isDir());

    MakeZip(dir.filePath("plain.zip"), {{"a", "b"}});
    EXPECT_EQ(ZipComment(dir.filePath("plain.zip")), "");

    // Truncated: neither a comment nor an extraction, with a reason.
    const QByteArray bytes = Read(zip);
    // A zip keeps its directory at the end, so the first half of the file has lost it and cannot
    // be opened as an archive.
    Write(dir.filePath("cut.zip"), bytes.left(bytes.size() / 2));
    QString reason;
    // The result is "" both for no comment and for a broken archive; only the reason tells the two
    // apart.
    EXPECT_EQ(ZipComment(dir.filePath("cut.zip"), &reason), "");
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(ExtractZip(dir.filePath("cut.zip"), dir.filePath("cut")).isEmpty());
    EXPECT_FALSE(ExtractZip(dir.filePath("none.zip"), dir.filePath("none")).isEmpty());
}

TEST(TemplatePackage, UnsafeOrOversizedPackagesAreRefusedWholeBeforeWriting)
{
    QTemporaryDir dir;
    for (const char* name :
         {"../escaped.txt", "/tmp/absolute-brimvale-test.txt", "a/../../up.txt"}) {
        const QString zip = dir.filePath("evil.zip");
        // The harmless entry comes first: if names were checked while writing, first.txt would
        // already be on disk when the bad one is met.
        MakeZip(zip, {{"first.txt", "ok"}, {name, "evil"}});
        // The target lies two levels down, so that "../escaped.txt" would land in x/, still inside
        // the test's folder, where it can be looked for.
        const QString error = ExtractZip(zip, dir.filePath("x/out"));
        EXPECT_TRUE(error.contains("outside its folder")) << name << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("x/out/first.txt"))) << name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("x/escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("up.txt")));
        EXPECT_FALSE(QFileInfo::exists("/tmp/absolute-brimvale-test.txt"));
    }
    const QString big = dir.filePath("big.zip");
    MakeZip(big, {{"a", QByteArray(4000, 'a')}, {"b", QByteArray(4000, 'b')}});
    ExtractLimits limits;
    // Either entry fits with its 4000 bytes, but together they make 8000. So the limit has to
    // count the sum, and has to do so before entry "a" is written.
    limits.maxTotalBytes = 6000;
    EXPECT_TRUE(ExtractZip(big, dir.filePath("big"), limits).contains("larger than"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("big/a")));
    limits = {};
    // The sizes are back at their defaults, so the two entries can only fail on their number.
    limits.maxEntries = 1;
    EXPECT_FALSE(ExtractZip(big, dir.filePath("big"), limits).isEmpty());

    // An entry that grows a thousandfold is refused by name; one below the ratio's floor is not.
    const QString bomb = dir.filePath("bomb.zip");
    // Both entries shrink to a tiny part of their size. The 512 KiB one is small enough to escape
    // the ratio test; the 4 MiB one is not.
    MakeZip(bomb, {{"small.txt", QByteArray(512 * 1024, 'a')},
                   {"pages/zeros.asp", QByteArray(4 * 1024 * 1024, '\0')}});
    EXPECT_EQ(ExtractZip(bomb, dir.filePath("bomb")),
              "The package entry unpacks to more than 200 times its packed size: "
              "pages/zeros.asp");
    // The acceptable entry stands first in the archive and still must not be written, since a
    // package is refused as a whole.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("bomb/small.txt")));
    // The same entry alone unpacks, which shows that it was not the cause of the refusal above.
    MakeZip(bomb, {{"small.txt", QByteArray(512 * 1024, 'a')}});
    EXPECT_EQ(ExtractZip(bomb, dir.filePath("bomb")), "");
}

TEST(PackageSignature, VerifiesOnlyTheSignedBytesWithTheRightKey)
{
    SigningKey key;
    SigningKey other;
    const QByteArray data = "package bytes";
    const QByteArray signature = key.Sign(data);
    // An empty text means that the signature holds; anything else is the reason for refusing it.
    EXPECT_EQ(VerifyDetachedSignature(data, signature, key.PublicPem()), "");
    // One letter differs from the signed bytes, and the signature and key are the right ones.
    EXPECT_FALSE(VerifyDetachedSignature("package bytez", signature, key.PublicPem()).isEmpty());
    EXPECT_FALSE(VerifyDetachedSignature(data, signature, other.PublicPem()).isEmpty());
    // One byte short of the 64 that an Ed25519 signature needs.
    EXPECT_FALSE(VerifyDetachedSignature(data, signature.left(63), key.PublicPem()).isEmpty());
    EXPECT_FALSE(VerifyDetachedSignature(data, signature, "not a key").isEmpty());
    // The program ships a key of its own.
    EXPECT_TRUE(ShippedTemplateKey().startsWith("-----BEGIN PUBLIC KEY-----"));
    EXPECT_TRUE(
        VerifyDetachedSignature(data, signature, ShippedTemplateKey()).contains("does not match"));
}

TEST(PrivateFolder, IsMadeFreshForThisUserAloneAndRemovedWithoutFollowingLinks)
{
    QTemporaryDir dir;
    QStringList made;
    {
        PrivateFolder first(dir.path(), "Shop");
        // The same parent and name must give a second folder, not the first one again.
        PrivateFolder second(dir.path(), "Shop");
        ASSERT_FALSE(first.Path().isEmpty()) << first.Error().toStdString();
        ASSERT_FALSE(second.Path().isEmpty());
        EXPECT_NE(first.Path(), second.Path());
        EXPECT_TRUE(QFileInfo(first.Path()).fileName().startsWith("Sho"));
        EXPECT_EQ(PrivateFolderError(first.Path()), "");
        struct stat st;
        ASSERT_EQ(stat(QFile::encodeName(first.Path()).constData(), &st), 0);
        // The mask includes the set-id and sticky bits, so the mode has to be exactly 0700, with
        // nothing for group or others.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        // The paths are copied because both objects, and with them their folders, go at the end of
        // this block.
        made << first.Path() << second.Path();
    }
    for (const QString& path : made)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(PrivateFolder(dir.filePath("missing"), "x").Error().isEmpty());

    // What is not a private folder of this user, and why.
    const QString open = dir.filePath("open");
    QDir().mkpath(open);
    // Set explicitly, since the umask would have taken bits away from the folder as mkpath made
    // it.
    chmod(QFile::encodeName(open).constData(), 0777);
    const QString link = dir.filePath("link");
    const QString mine = dir.filePath("mine");
    QDir().mkpath(mine);
    chmod(QFile::encodeName(mine).constData(), 0700);
    // The target passes the check on its own, so a refusal can only come from the link itself.
    QFile::link(mine, link);
    Write(dir.filePath("file"), "x");
    struct Case {
        QString path;
        const char* reason;
    };
    // Each message is the path followed by the reason. For the missing folder only the colon is
    // compared, not the text behind it.
    std::vector<Case> cases{{open, " is open to other users."},
                            {link, " is a link."},
                            {dir.filePath("file"), " is not a folder."},
                            {dir.filePath("missing"), ": "}};
    // Another user's folder can be made only with the rights to give it away.
    const QString foreign = dir.filePath("foreign");
    QDir().mkpath(foreign);
    chmod(QFile::encodeName(foreign).constData(), 0700);
    if (geteuid() == 0 && chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0)
        cases.push_back({foreign, " belongs to another user."});
    EXPECT_EQ(PrivateFolderError(mine), "");
    for (const Case& c : cases)
        EXPECT_TRUE(PrivateFolderError(c.path).startsWith(c.path + c.reason))
            << c.path.toStdString() << ": " << PrivateFolderError(c.path).toStdString();

    // The removal takes links away as links, and leaves a folder put in the made one's place.
    const QString outside = dir.filePath("outside");
    Write(outside + "/keep.txt", "kept");
    {
        PrivateFolder work(dir.path(), "bv");
        Write(work.Path() + "/a/b/file.txt", "x");
        // One link to a folder deep inside and one to a file at the top. A removal that followed
        // either would take away outside/keep.txt.
        QFile::link(outside, work.Path() + "/a/out");
        QFile::link(outside + "/keep.txt", work.Path() + "/keep");
        made = {work.Path()};
    }
    EXPECT_FALSE(QFileInfo::exists(made[0]));
    EXPECT_EQ(Read(outside + "/keep.txt"), "kept");
    {
        PrivateFolder work(dir.path(), "bv");
        const QString path = work.Path();
        // The object still holds the old path, which now leads to a link. Remove() has to notice
        // the exchange, report false and leave both the link and its target.
        ASSERT_TRUE(QDir().rename(path, dir.filePath("moved")));
        ASSERT_TRUE(QFile::link(outside, path));
        EXPECT_FALSE(work.Remove());
        EXPECT_EQ(Read(outside + "/keep.txt"), "kept");
        EXPECT_TRUE(QFileInfo(path).isSymLink());
    }
    {
        // (a folder of another's put where the made one was)
        PrivateFolder work(dir.path(), "bv");
        const QString path = work.Path();
        ASSERT_TRUE(QDir().rename(path, dir.filePath("moved again")));
        // Write creates a real folder under the old path. That the path is the same must not be
        // enough for Remove() to empty it.
        Write(path + "/theirs.txt", "theirs");
        EXPECT_FALSE(work.Remove());
        EXPECT_EQ(Read(path + "/theirs.txt"), "theirs");
    }
}

namespace
{

// Includes the query, because the tests set replies and count requests by the whole target.
const QByteArray CheckPath = "/templates/check.php?t=brmv20180update.zip";
const QByteArray PackagePath = "/templates/brmv20180update.zip";
const QByteArray SignaturePath = "/templates/brmv20180update.zip.sig";

// Records the message boxes; the hook runs while a question is up (as another program would).
class QuestionHook : public RecordingMessageService
{
public:
    int execute(MessageRequest& request) override
    {
        // Runs before the recorded answer is returned, so the worker is still waiting for its
        // question at that moment. Other kinds of message do not trigger it.
        if (request.type == MsgDlgType::Confirmation && onQuestion)
            onQuestion();
        return RecordingMessageService::execute(request);
    }
    std::function<void()> onQuestion;
};

// A run of the update worker against the local service, with a project template in T/ and the
// program's module in app/node/node_modules/brimvale/; the temporary folder is tmp/.
class TemplateUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedTemp = qgetenv("TMPDIR");
        QDir().mkpath(m_dir.filePath("tmp"));
        // m_dir was made as a member under the real TMPDIR. From here on temporary folders go into
        // tmp/, where TempEntries() can see them.
        qputenv("TMPDIR", QFile::encodeName(m_dir.filePath("tmp")));
        m_settings = std::make_unique<platform::SettingsStore>(m_dir.filePath("settings.ini"));
        m_settings->WriteString("Settings\\General", "TemplateBaseURL", m_server.BaseUrl());
        Write(m_dir.filePath("key.pem"), m_key.PublicPem());
        // The setting holds the path of a key file, not the key. It lets the packages signed by
        // m_key verify in place of ones signed for the shipped key.
        m_settings->WriteString("Settings\\General", "TemplateUpdateKey",
                                m_dir.filePath("key.pem"));
        m_template = m_dir.filePath("T/brmv20180.zip");
        QDir().mkpath(m_dir.filePath("T"));
        // The installed version is the archive comment, 14.0.1.0. The bytes are kept to prove
        // later that the template, or its backup, is unchanged.
        m_oldPackage = MakeZip(m_template, {{"pages/list.asp", "old"}}, "14.0.1.0");
        m_module = m_dir.filePath("app/node/node_modules/brimvale/brimvale.js");
        Write(m_module, "old module");
        // (installed with the old package)
        Write(m_dir.filePath("app/node/node_modules/brimvale/brimvale.version"), "14.0.1.0");

        TemplateUpdateContext context;
        context.settings = m_settings.get();
        // Asks for the member at the time of the call, so the worker sees whatever path the
        // fixture holds then.
        context.templateFile = [this] { return m_template; };
        context.projectName = [] { return QStringLiteral("Shop"); };
        context.programFolder = m_dir.filePath("app");
        context.setStatusText = [this](const QString& text) { m_status << text; };
        context.showStatusHint = [this](const QObject* owner, const QString& text) {
            m_hints.emplace_back(owner, text);
        };
        m_thread.SetContext(context);
    }
    void TearDown() override
    {
        // isNull() and not isEmpty(): a TMPDIR that was set to an empty text is put back as such,
        // and one that was not set is removed.
        if (m_savedTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTemp);
    }
    QString ModuleVersion() const { return QString::fromUtf8(Read(m_thread.ModuleVersionFile())); }
    QStringList TempEntries() const
    {
        // Hidden and System are included so that dot files and broken links count as leftovers
        // too.
        return QDir(m_dir.filePath("tmp"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Serves an update package holding the given entries, signed (or with the given signature).
    QByteArray ServePackage(const Entries& entries, const QByteArray& comment = "14.0.3.1")
    {
        // Built in build/, outside T/ and tmp/, so the source files of a package never appear in
        // Leftovers() or TempEntries().
        const QByteArray package = MakeZip(m_dir.filePath("build/update.zip"), entries, comment);
        m_server.Set(PackagePath, 200, package);
        // The signature covers exactly the bytes served. A test that alters the package afterwards
        // must sign it again, unless the mismatch is what it wants.
        m_server.Set(SignaturePath, 200, m_key.Sign(package));
        return package;
    }
    QByteArray NewTemplate(const QByteArray& version = "14.0.3.1")
    {
        return MakeZip(m_dir.filePath("build/brmv20180.zip"), {{"pages/list.asp", "new"}}, version);
    }

    // Starts a run and waits until it has ended.
    void Run(int origin = 1)
    {
        QEventLoop loop;
        // Connected before Start, so that a run which ends quickly cannot emit Finished unheard.
        QObject::connect(&m_thread, &TUpdateThread::Finished, &loop, &QEventLoop::quit);
        // A run that hangs ends the loop after 15 seconds and then fails the Busy() assertion,
        // instead of blocking the whole test program.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        m_thread.Start(origin);
        // A run may be over before Start returns, for example without a template. Finished has
        // then already been emitted, and exec() would sit until the timer fires.
        if (m_thread.Busy())
            loop.exec();
        ASSERT_FALSE(m_thread.Busy());
    }

    QStringList Leftovers() const
    {
        // Lists files but not folders, so a backup made by a run shows up here beside the
        // template.
        return QDir(m_dir.filePath("T")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
    LocalHttpServer m_server;
    SigningKey m_key;
    std::unique_ptr<platform::SettingsStore> m_settings;
    QString m_template;
    QByteArray m_oldPackage;
    QString m_module;
    QStringList m_status;
    std::vector<std::pair<const QObject*, QString>> m_hints;
    // Declared after the settings, texts and lists that its context refers to, so it is destroyed
    // before them.
    TUpdateThread m_thread;
    QuestionHook m_messages;
    // Refers to m_messages, so it has to be declared after it.
    ScopedMessageService m_scope{m_messages};
    QByteArray m_savedTemp;
};

} // namespace

TEST_F(TemplateUpdateTest, VersionRepliesAndTheirMessages)
{
    struct Case {
        int status;
        QByteArray body;
        QString message;
        MsgDlgType type;
    };
    const Case cases[] = {
        {200, "14.0.1.0", "Existing template is up-to-date.", MsgDlgType::Information},
        {200,
         "\xEF\xBB\xBF"
         "14.0.0.9\r\n",
         "Existing template is up-to-date.", MsgDlgType::Information},
        {200, "1.2.3", "1.2.3", MsgDlgType::Error},
        {200, "Service closed for maintenance", "Service closed for maintenance",
         MsgDlgType::Error},
        {200, "", "Failed to get version number from server.", MsgDlgType::Error},
        {200, "  \r\n", "Failed to get version number from server.", MsgDlgType::Error},
    };
    for (const Case& c : cases) {
        m_server.Set(CheckPath, c.status, c.body);
        m_messages.clear();
        Run();
        ASSERT_EQ(m_messages.count(), 1) << c.body.constData();
        EXPECT_EQ(m_messages.last().text, c.message);
        EXPECT_EQ(m_messages.last().type, c.type);
        // The list is not cleared between cases: first() stays the entry of the first run, while
        // last() belongs to the latest one.
        EXPECT_EQ(m_status.first(), "Checking template...");
        EXPECT_EQ(m_status.last(), "");
        EXPECT_EQ(m_thread.Tag(), 1); // a run that ended at the version step keeps its origin
    }
    EXPECT_EQ(Read(m_template), m_oldPackage);
    // None of these replies may lead to a download, not even the ones that are no version at all.
    EXPECT_FALSE(m_server.Requests().contains(QString(PackagePath)));

    // A server error page, and a service nobody answers.
    m_server.Set(CheckPath, 500, "<html>Internal error</html>");
    m_messages.clear();
    Run();
    ASSERT_EQ(m_messages.count(), 1);
    // The rest of the text comes from the network layer and is left open.
    EXPECT_TRUE(m_messages.last().text.startsWith("Failed to get version number from server: "))
        << m_messages.last().text.toStdString();
    m_settings->WriteString("Settings\\General", "TemplateBaseURL", "http://127.0.0.1:1/");
    m_messages.clear();
    Run();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("Failed to get version number from server: "));
    EXPECT_EQ(Read(m_template), m_oldPackage);
}

TEST_F(TemplateUpdateTest, PlainHttpToAnotherHostIsRefusedWithoutARequest)
{
    // The fixture's own server passes with plain http because it is on loopback; this host is not.
    m_settings->WriteString("Settings\\General", "TemplateBaseURL", "http://templates.example/");
    Run();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Failed to get version number from server: The template "
                                      "service address must use https.");
}

TEST_F(TemplateUpdateTest, NoTemplateOrNoCommentEndsSilently)
{
    // Newer than anything installed, so a run that did reach the service would go on to offer an
    // update.
    m_server.Set(CheckPath, 200, "99.0.0.0");
    // Without an archive comment the template has no version to compare, so the run has to end
    // before its first request.
    MakeZip(m_template, {{"a", "b"}});
    Run();
    QFile::remove(m_template);
    Run();
    EXPECT_EQ(m_messages.count(), 0);
    // Messages, requests and status texts must all be missing, for the template without a version
    // as well as for no template.
    EXPECT_TRUE(m_server.Requests().isEmpty());
    EXPECT_TRUE(m_status.isEmpty());
}

TEST_F(TemplateUpdateTest, NewerSignedPackageIsInstalledAfterOkWithBackupAndModule)
{
    m_server.Set(CheckPath, 200, "14.0.3.1");
    const QByteArray fresh = NewTemplate();
    ServePackage({{"brmv20180.zip", fresh}, {"brimvale.js", "new module"}});
    // Answers the one question of the run. It names the template, but the module is replaced under
    // the same consent.
    m_messages.answer(mrOk);
    Run();
    ASSERT_EQ(m_messages.count(), 2);
    EXPECT_EQ(m_messages.requests()[0].text, "New template found. Replace " + m_template + "?");
    EXPECT_EQ(m_messages.requests()[0].type, MsgDlgType::Confirmation);
    EXPECT_EQ(m_messages.requests()[0].buttons, mbOKCancel);
    EXPECT_EQ(m_messages.last().text, "Template updated.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Information);
    EXPECT_EQ(Read(m_template), fresh);
    EXPECT_EQ(Read(m_dir.filePath("T/brmv201801400010000.zip")), m_oldPackage);
    EXPECT_EQ(Read(m_module), "new module");
    // The line end marks a file written by the update, since the fixture writes the version
    // without one.
    EXPECT_EQ(ModuleVersion(), "14.0.3.1\n");
    EXPECT_EQ(Leftovers(), (QStringList{"brmv20180.zip", "brmv201801400010000.zip"}));
    EXPECT_EQ(TempEntries(), QStringList());
    EXPECT_EQ(m_status.mid(0, 3), (QStringList{"Checking template...", "Downloading template...",
                                               "Updating template..."}));
    // Once a run gets past the version step its origin is cleared, unlike the runs that end there
    // and keep 1.
    EXPECT_EQ(m_thread.Tag(), 0);
}

TEST_F(TemplateUpdateTest, CancelLeavesEverythingAndClearsTheStatus)
{
    m_server.Set(CheckPath, 200, "14.0.3.1");
    ServePackage({{"brmv20180.zip", NewTemplate()}, {"brimvale.js", "new module"}});
    m_messages.answer(mrCancel);
    Run();
    // The question alone: a cancelled update is followed by neither an error nor a success
    // message.
    EXPECT_EQ(m_messages.count(), 1);
    EXPECT_EQ(Read(m_template), m_oldPackage);
    EXPECT_EQ(Read(m_module), "old module");
    EXPECT_EQ(m_status.last(), "");
    EXPECT_EQ(Leftovers(), QStringList{"brmv20180.zip"});
}

TEST_F(TemplateUpdateTest, AFailedBackupStopsTheUpdate)
{
    m_server.Set(CheckPath, 200, "14.0.3.1");
    ServePackage({{"brmv20180.zip", NewTemplate()}, {"brimvale.js", "new module"}});
    // A folder where the backup would go: the backup cannot be written.
    QDir().mkpath(m_dir.filePath("T/brmv201801400010000.zip"));
    m_messages.answer(mrOk);
    Run();
    ASSERT_EQ(m_messages.count(), 2);
    // The backup comes before any replacement, so when it fails the template and the module both
    // have to be the old ones.
    EXPECT_TRUE(m_messages.last().text.startsWith(
        "Failed to update template: The backup of the template failed: "))
        << m_messages.last().text.toStdString();
    EXPECT_EQ(Read(m_template), m_oldPackage);
    EXPECT_EQ(Read(m_module), "old module");
}

TEST_F(TemplateUpdateTest, PackageThatIsNotNewerReportsUpToDate)
{
    m_server.Set(CheckPath, 200, "14.0.3.1");
    ServePackage({{"brmv20180.zip", NewTemplate("14.0.1.0")}, {"brimvale.js", "new module"}});
    Run();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Existing template is up-to-date.");
    EXPECT_EQ(Read(m_template), m_oldPackage);
    EXPECT_EQ(Read(m_module), "old module");
}

TEST_F(TemplateUpdateTest, APackageWithOnlyTheModuleAsksAndNeverInstallsAnOlderOne)
{
    struct Case {
        const char* installed; // the installed module's version; null: none recorded
        QByteArray package;    // the update package's version
        int answer;
        QStringList messages;
        QByteArray module;
        QString version;
    };
    // Without a template in the package, the question names the module file instead.
    const QString question = "New generator module found. Replace " + m_module + "?";
    const QString shipped = TUpdateThread::ShippedModuleVersion();
    const QByteArray newer = "9999.0.0.0";
    const Case cases[] = {
        // Without its version file the module is the one shipped, which an older one never
        // replaces.
        {nullptr,
         "14.0.3.1",
         mrOk,
         {"Failed to update template: The package's generator module, version 14.0.3.1, is "
          "older than the installed one, version " +
          shipped + "."},
         "old module",
         ""},
        {nullptr, newer, mrOk, {question, "Template updated."}, "new module", newer + "\n"},
        {"not a version", newer, mrOk, {question, "Template updated."}, "new module", newer + "\n"},
        {"14.0.2.0", "14.0.3.1", mrOk, {question, "Template updated."}, "new module", "14.0.3.1\n"},
        {"14.0.2.0", "14.0.3.1", mrCancel, {question}, "old module", "14.0.2.0"},
        {"14.0.3.1",
         "14.0.3.1",
         mrOk,
         {"Existing template is up-to-date."},
         "old module",
         "14.0.3.1"},
        {"14.0.4.0",
         "14.0.3.1",
         mrOk,
         {"Failed to update template: The package's generator module, version 14.0.3.1, is "
          "older than the installed one, version 14.0.4.0."},
         "old module",
         "14.0.4.0"},
        {nullptr,
         "",
         mrOk,
         {"Failed to update template: The package has no version for its generator module."},
         "old module",
         ""},
    };
    m_server.Set(CheckPath, 200, "14.0.3.1");
    for (const Case& c : cases) {
        Write(m_module, "old module");
        // Earlier cases may have written this file, and a null entry needs it to be absent.
        QFile::remove(m_thread.ModuleVersionFile());
        if (c.installed)
            Write(m_thread.ModuleVersionFile(), c.installed);
        ServePackage({{"brimvale.js", "new module"}}, c.package);
        m_messages.clear();
        m_messages.answer(c.answer);
        Run();
        EXPECT_EQ(m_messages.texts(), c.messages) << c.installed << " " << c.package.constData();
        EXPECT_EQ(Read(m_module), c.module) << c.installed << " " << c.package.constData();
        EXPECT_EQ(ModuleVersion(), c.version) << c.installed << " " << c.package.constData();
        // These packages hold no template, so the installed one must stay whatever becomes of the
        // module.
        EXPECT_EQ(Read(m_template), m_oldPackage);
        EXPECT_EQ(TempEntries(), QStringList());
    }

    // With a newer template, an older module is refused before anything is asked or replaced.
    Write(m_thread.ModuleVersionFile(), "14.0.4.0");
    ServePackage({{"brmv20180.zip", NewTemplate()}, {"brimvale.js", "new module"}});
    m_messages.clear();
    Run();
    EXPECT_EQ(m_messages.texts(),
              QStringList{"Failed to update template: The package's generator module, version "
                          "14.0.3.1, is older than the installed one, version 14.0.4.0."});
    EXPECT_EQ(Read(m_template), m_oldPackage);
    EXPECT_EQ(Read(m_module), "old module");
}

TEST_F(TemplateUpdateTest, WhatIsInstalledIsWhatVerifiedWhateverTheTemporaryFolderHolds)
{
    // Another user's folder and a link to the user's own files wait in the temporary folder.
    const QString victim = m_dir.filePath("home");
    Write(victim + "/notes.txt", "mine");
    // Both this link and the folder below share the prefix "Sho" with the folder that the run will
    // make for the project Shop, so neither may be taken for it.
    ASSERT_TRUE(QFile::link(victim, m_dir.filePath("tmp/ShoAAAAAA")));
    Write(m_dir.filePath("tmp/ShoBBBBBB/brimvale.js"), "their module");
    const QString foreign = m_dir.filePath("tmp/ShoBBBBBB");
    chmod(QFile::encodeName(foreign).constData(), 0777);
    (void)chown(QFile::encodeName(foreign).constData(), 65534, 65534);
    // Taken before the run, to find the new folder by difference now and to prove at the end that
    // nothing else changed.
    const QStringList before = TempEntries();

    // While the package downloads, the run's own folder is the only new entry, and private.
    QStringList work;
    // The run's folder has a name that cannot be known beforehand, so it is picked up while the
    // package is requested, when it must already exist.
    m_server.OnRequest([&](const QByteArray& target) {
        if (target != PackagePath)
            return;
        for (const QString& name : TempEntries())
            if (!before.contains(name))
                work << m_dir.filePath("tmp/" + name);
    });
    m_server.Set(CheckPath, 200, "14.0.3.1");
    const QByteArray fresh = NewTemplate();
    ServePackage({{"brmv20180.zip", fresh},
                  {"brimvale.js", "new module"},
                  {"pages/list.asp", "<% list %>"}});

    // While the question is up, what was unpacked is swapped, and links lead out of it.
    const QByteArray theirs = MakeZip(m_dir.filePath("build/theirs.zip"), {{"x", "y"}}, "99.0.0.0");
    m_messages.onQuestion = [&] {
        // Inside a lambda the ASSERT leaves just the lambda. The same size is therefore checked
        // again after the run.
        ASSERT_EQ(work.size(), 1);
        const QString unpacked = work[0] + "/package";
        ASSERT_TRUE(QFileInfo(unpacked + "/brimvale.js").isFile());
        Write(unpacked + "/brimvale.js", "their module");
        Write(unpacked + "/brmv20180.zip", theirs);
        ASSERT_TRUE(QDir(unpacked + "/pages").removeRecursively());
        // A clean-up that followed this link would delete the user's notes.txt.
        ASSERT_TRUE(QFile::link(victim, unpacked + "/pages"));
        ASSERT_TRUE(QFile::link(victim + "/notes.txt", unpacked + "/notes"));
    };
    m_messages.answer(mrOk);
    Run();
    ASSERT_EQ(work.size(), 1);
    EXPECT_TRUE(QFileInfo(work[0]).fileName().startsWith("Sho"));
    EXPECT_EQ(m_messages.texts(), (QStringList{"New template found. Replace " + m_template + "?",
                                               "Template updated."}));
    // The swapped files were on disk before the OK was given. That the fresh bytes arrive shows
    // that they are not read again from the unpacked folder after the question.
    EXPECT_EQ(Read(m_template), fresh);
    EXPECT_EQ(Read(m_module), "new module");
    // Nothing outside the run's folder was written or deleted, and the folder is gone.
    EXPECT_EQ(Read(victim + "/notes.txt"), "mine");
    EXPECT_EQ(QDir(victim).entryList(QDir::Files), QStringList{"notes.txt"});
    EXPECT_EQ(Read(foreign + "/brimvale.js"), "their module");
    // The planted link and the other folder are still there, and the run's own folder is not.
    EXPECT_EQ(TempEntries(), before);
}

TEST_F(TemplateUpdateTest, RedirectsGoOnlyWhereTheServiceAddressMay)
{
    // Plain http to a host other than loopback, which the rule for the service address refuses as
    // well.
    const QByteArray away = "http://192.0.2.1/templates/";
    struct Case {
        QByteArray from;
        QByteArray to;
        QString message;
    };
    // One case for each request of a run. The start of the message tells which step failed; a
    // missing signature counts as a failed update, not as a failed download.
    const Case cases[] = {
        {CheckPath, away + "check.php",
         "Failed to get version number from server: The redirect to " + away +
             "check.php was refused: The template service address must use https."},
        {PackagePath, away + "p.zip",
         "Failed to download template: The redirect to " + away +
             "p.zip was refused: The template service address must use https."},
        {SignaturePath, away + "p.sig",
         "Failed to update template: The package signature could not be downloaded: The "
         "redirect to " +
             away + "p.sig was refused: The template service address must use https."},
    };
    for (const Case& c : cases) {
        m_server.Set(CheckPath, 200, "14.0.3.1");
        // Also replaces the redirect that the previous case put on the package.
        ServePackage({{"brmv20180.zip", NewTemplate()}, {"brimvale.js", "new module"}});
        m_server.Redirect(c.from, c.to);
        m_messages.clear();
        m_messages.answer(mrOk);
        Run();
        // Exactly one text is allowed, so the prepared OK is never used: no question comes up
        // before the refusal.
        EXPECT_EQ(m_messages.texts(), QStringList{c.message}) << c.from.constData();
        EXPECT_EQ(Read(m_template), m_oldPackage);
        EXPECT_EQ(Read(m_module), "old module");
    }
    // A redirect that stays where the service may be is followed.
    m_server.Redirect(CheckPath, "/templates/moved/check");
    m_server.Set("/templates/moved/check", 200, "14.0.1.0");
    m_messages.clear();
    Run();
    EXPECT_EQ(m_messages.texts(), QStringList{"Existing template is up-to-date."});
}

TEST_F(TemplateUpdateTest, UnsignedTamperedUnsafeOrBrokenPackagesTouchNothing)
{
    m_server.Set(CheckPath, 200, "14.0.3.1");
    // Takes a part of the expected reason. OK is prepared as the answer, so a run that did ask
    // would be free to install and would fail the checks on the files. No backup and no working
    // folder may remain either.
    auto expectRefused = [&](const char* reason) {
        m_messages.clear();
        m_messages.answer(mrOk);
        Run();
        ASSERT_GE(m_messages.count(), 1) << reason;
        EXPECT_TRUE(m_messages.last().text.startsWith("Failed to update template: "))
            << reason << ": " << m_messages.last().text.toStdString();
        EXPECT_TRUE(m_messages.last().text.contains(reason))
            << m_messages.last().text.toStdString();
        EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
        EXPECT_EQ(Read(m_template), m_oldPackage);
        EXPECT_EQ(Read(m_module), "old module");
        EXPECT_EQ(Leftovers(), QStringList{"brmv20180.zip"});
        EXPECT_EQ(TempEntries(), QStringList());
        EXPECT_EQ(m_thread.Tag(), 0);
    };
    const Entries good{{"brmv20180.zip", NewTemplate()}, {"brimvale.js", "new module"}};

    ServePackage(good);
    // The package itself is intact; only its signature cannot be fetched.
    m_server.Remove(SignaturePath);
    expectRefused("signature could not be downloaded");

    QByteArray package = ServePackage(good);
    package[package.size() / 2] = char(package[package.size() / 2] ^ 0x55);
    // The middle byte was changed by an exclusive or with a value that is not zero, so it surely
    // differs, while the signature served is still that of the intact package.
    m_server.Set(PackagePath, 200, package);
    expectRefused("does not match");

    // Signed with another key than the one the program trusts.
    ServePackage(good);
    SigningKey stranger;
    // Signs the very bytes being served, so the key is the only thing wrong.
    m_server.Set(SignaturePath, 200, stranger.Sign(Read(m_dir.filePath("build/update.zip"))));
    expectRefused("does not match");

    // ServePackage signs this one properly, so the signature is no obstacle and the entry name has
    // to stop it. That name aims at the installed module.
    ServePackage(
        {{"brimvale.js", "new module"}, {"../../app/node/node_modules/brimvale/brimvale.js", "x"}});
    expectRefused("outside its folder");

    package = ServePackage(good);
    package.chop(package.size() / 3);
    m_server.Set(PackagePath, 200, package);
    // Signed again after the cut, so the signature matches the shortened file and the broken
    // archive has to be noticed afterwards.
    m_server.Set(SignaturePath, 200, m_key.Sign(package));
    // An empty reason is contained in any text, so just the start of the message counts here.
    expectRefused("");
}

TEST_F(TemplateUpdateTest, OversizedOrMissingPackageIsADownloadFailure)
{
    m_server.Set(CheckPath, 200, "14.0.3.1");
    ServePackage({{"brmv20180.zip", NewTemplate()}, {"pad", QByteArray(20000, 'x')}});
    // The limit stays with the worker for later runs, so it is raised again below. Otherwise the
    // second half could fail on the size instead of the missing package.
    m_thread.SetMaxPackageBytes(100);
    Run();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("Failed to download template: "));
    EXPECT_TRUE(m_messages.last().text.contains("larger than 100 bytes"));
    // The run got past the version step before the download failed, so its origin is cleared here
    // too.
    EXPECT_EQ(m_thread.Tag(), 0);

    m_thread.SetMaxPackageBytes(64 * 1024 * 1024);
    m_server.Remove(PackagePath);
    m_messages.clear();
    Run();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("Failed to download template: "));
    EXPECT_EQ(Read(m_template), m_oldPackage);
}

TEST_F(TemplateUpdateTest, StartUpRunReportsInTheStatusBarOnly)
{
    m_server.Set(CheckPath, 200, "14.0.1.0");
    // An origin of -1 marks a run at program start, whose result goes to the status hint in place
    // of a message box.
    Run(-1);
    EXPECT_EQ(m_messages.count(), 0);
    ASSERT_EQ(m_hints.size(), 1u);
    EXPECT_EQ(m_hints[0].first, m_thread.HttpGrabber2());
    EXPECT_EQ(m_hints[0].second, "Existing template is up-to-date.");
    // It ended at the version step, so the origin is kept, as it is for a user's run.
    EXPECT_EQ(m_thread.Tag(), -1);

    // A user start while a start-up run waits for the service takes the run over.
    m_hints.clear();
    // Run() waits for the end of a run, so a second Start during the first needs a loop of its
    // own.
    QEventLoop loop;
    QObject::connect(&m_thread, &TUpdateThread::Finished, &loop, &QEventLoop::quit);
    m_thread.Start(-1);
    // Does not begin a second run: the one under way changes its origin and then reports as a
    // user's run, in a message box.
    m_thread.Start(1);
    loop.exec();
    EXPECT_TRUE(m_hints.empty());
    EXPECT_EQ(m_messages.count(), 1);
    // One request from the run above and one from the shared run; a separate run for the second
    // Start would make three.
    EXPECT_EQ(
        std::count(m_server.Requests().begin(), m_server.Requests().end(), QString(CheckPath)), 2);
}

TEST(TemplateUpdate, InternetConnectionTestFollowsTheSetting)
{
    // "False" and "0" switch the test off, and the answer is then yes. With other text, the empty
    // one and "maybe" included, the second argument decides.
    EXPECT_TRUE(IsInternetConnected("False", false));
    EXPECT_TRUE(IsInternetConnected("0", false));
    EXPECT_FALSE(IsInternetConnected("True", false));
    EXPECT_FALSE(IsInternetConnected("", false));
    EXPECT_FALSE(IsInternetConnected("maybe", false));
    EXPECT_TRUE(IsInternetConnected("True", true));
}
