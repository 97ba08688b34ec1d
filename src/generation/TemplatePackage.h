#pragma once

#include <QByteArray>
#include <QString>

namespace brimvale::generation
{

// The template package's file name, and its name and extension apart ("brmv20180", ".zip").
QString TemplatePackageName();
QString TemplatePackageBaseName();
QString TemplatePackageExtension();

// The zip comment of a package (its version "a.b.c.d"); empty when the file cannot be read as
// a zip or has no comment. With `error`, the reason a file could not be read goes there.
QString ZipComment(const QString& zipFile, QString* error = nullptr);
// The same for a package held in memory.
QString ZipCommentOf(const QByteArray& zip);

// Whether an entry name stays inside the folder it is extracted to: not empty, not absolute
// ("/x", "\x", "C:x"), and its cleaned path ("\" read as "/") does not climb out with "..".
bool IsSafeEntryName(const QString& name);

// Limits of what an update package may hold once unpacked: all bytes together, the number of
// entries, and how many times its packed size an entry above `ratioFrom` bytes may grow. The
// generator's own zip reader keeps the same limits.
struct ExtractLimits {
    qint64 maxTotalBytes = 512LL * 1024 * 1024;
    int maxEntries = 20000;
    qint64 maxRatio = 200;
    qint64 ratioFrom = 1024 * 1024;
};

// Extracts every entry of the zip into the folder (created when missing). Refuses the whole
// package, before writing anything, when an entry name leaves the folder or the limits are
// exceeded; a damaged entry stops with an error. Empty text on success, else the reason.
QString ExtractZip(const QString& zipFile, const QString& folder, const ExtractLimits& limits = {});
// The same for a package held in memory.
QString ExtractZip(const QByteArray& zip, const QString& folder, const ExtractLimits& limits = {});

// Whether the package in memory holds a file of exactly this name, and its bytes (read only
// when `bytes` is given; a damaged entry is an error in `error`).
bool ZipHasFile(const QByteArray& zip, const QString& name, QByteArray* bytes = nullptr,
                QString* error = nullptr);

// A copy that never leaves the target half-written: the bytes go to a temporary file beside the
// target, which is then renamed over it. Empty text on success, else the reason.
QString CopyFileAtomically(const QString& source, const QString& target);
// The same for bytes held in memory.
QString WriteFileAtomically(const QByteArray& bytes, const QString& target);

} // namespace brimvale::generation
