/*
 * Reads template packages through libzip and writes files so that a target is replaced whole or
 * not at all. Each zip function opens the archive itself, from a path or from bytes in memory, and
 * its handle closes it on return, so no archive state outlives a call. Extraction walks the
 * entries twice, first to check names and sizes, then to write. The extracting and writing
 * functions return an empty string for success and a reason otherwise, while the name and comment
 * functions return their answer as the text.
 */
#include "generation/TemplatePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <memory>

namespace brimvale::generation
{

namespace
{

// zip_discard closes the archive without writing anything back, which fits archives opened
// read-only.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// zip_open reports only an integer code, so a zip_error_t is built from it to get readable text
// and is released afterwards. On failure the returned handle is empty and error says why; on
// success error is left as it was.
ZipHandle OpenZip(const QString& zipFile, QString& error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        error = QDir::toNativeSeparators(zipFile) + QStringLiteral(": ") +
                QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
    }
    return ZipHandle(archive);
}

// The source reads straight from the array's memory (the 0 tells libzip not to free it), so the
// bytes must stay alive and unchanged for as long as the handle is used.
ZipHandle OpenZip(const QByteArray& zip, QString& error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source =
        zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &ze);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &ze) : nullptr;
    if (!archive) {
        // libzip takes over the source only when the open succeeds; after a failure it still
        // belongs to this function and would leak.
        if (source)
            zip_source_free(source);
        error = QStringLiteral("The package is not a valid zip file: ") +
                QString::fromUtf8(zip_error_strerror(&ze));
    }
    zip_error_fini(&ze);
    return ZipHandle(archive);
}

// A name libzip cannot give becomes an empty string, which IsSafeEntryName refuses, so Extract
// stops at such an entry.
QString EntryName(zip_t* archive, zip_uint64_t index)
{
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

} // namespace

QString TemplatePackageName()
{
    return QStringLiteral("brmv20180.zip");
}

QString TemplatePackageBaseName()
{
    return QStringLiteral("brmv20180");
}

QString TemplatePackageExtension()
{
    return QStringLiteral(".zip");
}

namespace
{

QString CommentOf(zip_t* archive)
{
    int length = 0;
    const char* comment = zip_get_archive_comment(archive, &length, ZIP_FL_ENC_GUESS);
    return comment ? QString::fromUtf8(comment, length) : QString();
}

} // namespace

// An empty result can mean an unreadable file or a missing comment. Only the first writes to
// error, so a caller that must tell them apart passes it.
QString ZipComment(const QString& zipFile, QString* error)
{
    QString reason;
    const ZipHandle archive = OpenZip(zipFile, reason);
    if (!archive) {
        if (error)
            *error = reason;
        return {};
    }
    return CommentOf(archive.get());
}

QString ZipCommentOf(const QByteArray& zip)
{
    QString reason;
    const ZipHandle archive = OpenZip(zip, reason);
    return archive ? CommentOf(archive.get()) : QString();
}

// For example, "a/../b" cleans to "b" and is accepted, "a/../../b" cleans to "../b" and is
// refused, and "a/.." cleans to "." and is refused because it names the folder itself. The drive
// test looks only at the second character, so "C:x" is refused on every platform.
bool IsSafeEntryName(const QString& name)
{
    QString path = name;
    path.replace('\\', '/');
    if (path.isEmpty() || path.startsWith('/') || (path.size() >= 2 && path[1] == u':') ||
        path.contains(QChar(0)))
        return false;
    const QString clean = QDir::cleanPath(path);
    return clean != QLatin1String(".") && clean != QLatin1String("..") &&
           !clean.startsWith(QLatin1String("../")) && !QDir::isAbsolutePath(clean);
}

namespace
{

QString Extract(const ZipHandle& archive, const QString& folder, const ExtractLimits& limits)
{
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > limits.maxEntries)
        return QStringLiteral("The package holds too many entries.");

    // Every name and size is checked before anything is written.
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = EntryName(archive.get(), zip_uint64_t(i));
        if (!IsSafeEntryName(name))
            return QStringLiteral("The package holds an entry outside its folder: ") + name;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE))
            return QStringLiteral("The package entry cannot be read: ") + name;
        // The size is compared as an unsigned number before the cast, so a huge declared size
        // cannot turn negative and slip under the limit.
        if (st.size > zip_uint64_t(limits.maxTotalBytes) ||
            (total += qint64(st.size)) > limits.maxTotalBytes)
            return QStringLiteral("The package is larger than ") +
                   QString::number(limits.maxTotalBytes) +
                   QStringLiteral(" bytes unpacked at its entry ") + name;
        // Dividing the size instead of multiplying the packed size avoids overflow. With the
        // default limits a 2 MiB entry gives 2097152 / 200 = 10485, so it passes when packed to
        // 10485 bytes and is refused at 10484; entries up to 1 MiB are not tested.
        if ((st.valid & ZIP_STAT_COMP_SIZE) && qint64(st.size) > limits.ratioFrom &&
            qint64(st.size) / limits.maxRatio > qint64(st.comp_size))
            return QStringLiteral("The package entry unpacks to more than ") +
                   QString::number(limits.maxRatio) + QStringLiteral(" times its packed size: ") +
                   name;
    }

    const QDir root(folder);
    if (!QDir().mkpath(folder))
        return QStringLiteral("Failed to create ") + QDir::toNativeSeparators(folder);
    for (zip_int64_t i = 0; i < count; ++i) {
        QString name = EntryName(archive.get(), zip_uint64_t(i));
        name.replace('\\', '/');
        const QString target = root.filePath(QDir::cleanPath(name));
        if (name.endsWith('/')) {
            if (!QDir().mkpath(target))
                return QStringLiteral("Failed to create ") + QDir::toNativeSeparators(target);
            continue;
        }
        // A zip need not list its folders as entries, or may list them after their files, so the
        // parent is created for each file.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return QStringLiteral("Failed to create ") +
                   QDir::toNativeSeparators(QFileInfo(target).absolutePath());
        std::unique_ptr<zip_file_t, EntryCloser> entry(
            zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!entry)
            return QStringLiteral("The package entry cannot be read: ") + name;
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("Failed to write ") + QDir::toNativeSeparators(target) +
                   QStringLiteral(": ") + out.errorString();
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st);
        qint64 left = qint64(st.size); // never more than the entry declared and was checked for
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
            // Counting down the checked size stops an entry that unpacks to more than it declared
            // before the excess is written. Files written up to then stay in the folder.
            if (n < 0 || n > left)
                return QStringLiteral("The package entry is damaged: ") + name;
            if (n == 0)
                break;
            left -= n;
            if (out.write(buffer, n) != n)
                return QStringLiteral("Failed to write ") + QDir::toNativeSeparators(target) +
                       QStringLiteral(": ") + out.errorString();
        }
    }
    return {};
}

} // namespace

QString ExtractZip(const QString& zipFile, const QString& folder, const ExtractLimits& limits)
{
    QString error;
    const ZipHandle archive = OpenZip(zipFile, error);
    return archive ? Extract(archive, folder, limits) : error;
}

QString ExtractZip(const QByteArray& zip, const QString& folder, const ExtractLimits& limits)
{
    QString error;
    const ZipHandle archive = OpenZip(zip, error);
    return archive ? Extract(archive, folder, limits) : error;
}

// An archive that does not open gives index -1 and counts as not holding the file, with error
// untouched; error is set only for an entry that was found but could not be read in full. The
// index test comes first so that a null archive is not passed to zip_stat_index.
bool ZipHasFile(const QByteArray& zip, const QString& name, QByteArray* bytes, QString* error)
{
    QString reason;
    const ZipHandle archive = OpenZip(zip, reason);
    const zip_int64_t index =
        archive ? zip_name_locate(archive.get(), name.toUtf8().constData(), ZIP_FL_ENC_GUESS) : -1;
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(archive.get(), zip_uint64_t(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || name.endsWith('/'))
        return false;
    if (!bytes)
        return true;
    auto damaged = [&] {
        if (error)
            *error = QStringLiteral("The package entry is damaged: ") + name;
        return false;
    };
    std::unique_ptr<zip_file_t, EntryCloser> entry(
        zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!entry || st.size > zip_uint64_t(ExtractLimits{}.maxTotalBytes))
        return damaged();
    // The array is resized before the read, so its content means something only when the function
    // returns true.
    bytes->resize(qsizetype(st.size));
    // One byte more than it declares shows an entry that lies about its size.
    char extra = 0;
    if (zip_fread(entry.get(), bytes->data(), st.size) != zip_int64_t(st.size) ||
        zip_fread(entry.get(), &extra, 1) != 0)
        return damaged();
    return true;
}

QString CopyFileAtomically(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read ") + QDir::toNativeSeparators(source) +
               QStringLiteral(": ") + in.errorString();
    // Every return before commit discards the temporary file when the QSaveFile is destroyed, so a
    // read error halfway keeps the old target.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write ") + QDir::toNativeSeparators(target) +
               QStringLiteral(": ") + out.errorString();
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return QStringLiteral("Cannot read ") + QDir::toNativeSeparators(source) +
                   QStringLiteral(": ") + in.errorString();
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return QStringLiteral("Cannot write ") + QDir::toNativeSeparators(target) +
                   QStringLiteral(": ") + out.errorString();
        }
    }
    if (!out.commit())
        return QStringLiteral("Cannot write ") + QDir::toNativeSeparators(target) +
               QStringLiteral(": ") + out.errorString();
    return {};
}

QString WriteFileAtomically(const QByteArray& bytes, const QString& target)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write ") + QDir::toNativeSeparators(target) +
               QStringLiteral(": ") + out.errorString();
    // commit is reached only when the whole array was accepted, so a short write leaves the target
    // as it was.
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return QStringLiteral("Cannot write ") + QDir::toNativeSeparators(target) +
               QStringLiteral(": ") + reason;
    }
    return {};
}

} // namespace brimvale::generation
