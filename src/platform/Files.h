#pragma once

#include <QString>

class QFileDevice;
class QSaveFile;

namespace brimvale::platform
{

// Creates an empty file in the temporary folder named from the prefix's first three
// characters and a hexadecimal number (".tmp" appended) and returns its full path; the caller
// deletes it. Empty text when no file could be created.
QString CreateTempFile(const QString& prefix);

// The whole file decoded as UTF-8 with every line break (LF, CR or CR LF) made CR LF; a
// byte-order mark stays at the start as U+FEFF. Throws PlatformError
// "Cannot open file \"<name>\". <reason>" when the file cannot be opened.
QString LoadUTF8File(const QString& fileName);

// The entries of a "|"-separated list that are absolute paths ("/" first) of existing files,
// joined with one blank in list order; an entry containing a blank is put in double quotes
// (inner double quotes doubled). Empty entries are dropped.
QString JoinExistingFiles(const QString& barList);

// Why a read or write of the file failed, in the system's words ("No space left on device"):
// the device's own text, or the system's text for the error number when the device has none.
QString FileErrorReason(const QFileDevice& file, int errorNumber);

// Finishes a QSaveFile: writes out what is still buffered, then puts the new file in the old
// one's place. A write that failed before, or fails now, leaves the old file as it was and
// gives its reason in `error` (FileErrorReason). The buffered data is written before the
// commit because a commit does not report every failure of its own final write.
bool CommitSaveFile(QSaveFile& file, QString& error);

} // namespace brimvale::platform
