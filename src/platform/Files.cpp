/*
 * Covers small file jobs: making temporary files, loading text with uniform line breaks, picking
 * existing files out of a list and finishing saves. Failures surface in different ways: an empty
 * result, a PlatformError, or false with a reason. CommitSaveFile gets that reason from
 * FileErrorReason, which prefers the device's text to the error number.
 */
#include "platform/Files.h"

#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace brimvale::platform
{

QString CreateTempFile(const QString& prefix)
{
    const QString folder = QDir::tempPath();
    // The prefix "report" and the number 0x1A2B give "rep1A2B.tmp".
    const QString stem = prefix.left(3);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint32 number = QRandomGenerator::global()->generate();
        const QString name = QDir(folder).filePath(stem + QString::number(number, 16).toUpper() +
                                                   QStringLiteral(".tmp"));
        QFile file(name);
        // NewOnly makes the open fail when the name already exists, so another file is never
        // overwritten; the loop then draws a new number.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return name;
        }
    }
    return QString();
}

QString LoadUTF8File(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlatformError(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(file.readAll());
    // The order matters: pairs shrink to LF before lone CRs are converted, otherwise each CR LF
    // would become two breaks. "a\r\nb\rc" passes through "a\nb\nc" and ends as "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

QString JoinExistingFiles(const QString& barList)
{
    QStringList parts;
    for (const QString& entry : barList.split(u'|', Qt::SkipEmptyParts)) {
        if (!entry.startsWith(u'/'))
            continue;
        const QFileInfo info(entry);
        if (!info.exists() || !info.isFile())
            continue;
        if (entry.contains(u' ')) {
            QString quoted = entry;
            quoted.replace(u'"', QLatin1String("\"\""));
            parts << u'"' + quoted + u'"';
        } else {
            parts << entry;
        }
    }
    return parts.join(u' ');
}

QString FileErrorReason(const QFileDevice& file, int errorNumber)
{
    const QString text = file.errorString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    if (errorNumber != 0)
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    return text.isEmpty() ? QStringLiteral("Unknown error") : text;
}

bool CommitSaveFile(QSaveFile& file, QString& error)
{
    // Cleared so that a number left by an earlier, unrelated call is not reported as the reason.
    errno = 0;
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        error = FileErrorReason(file, errno);
        // Marks the save as abandoned, so a later commit cannot replace the old file.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = FileErrorReason(file, errno);
        return false;
    }
    return true;
}

} // namespace brimvale::platform
