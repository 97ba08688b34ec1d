#pragma once

#include <QString>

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

} // namespace brimvale::platform
