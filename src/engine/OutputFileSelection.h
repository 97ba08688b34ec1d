#pragma once

#include <QList>
#include <QString>

namespace brimvale::engine
{

// The stored choice of one output file: its id (a file name, which may hold "," or "=") and n,
// 1 when the file is written plus 2 when its page goes without the common header and footer.
struct OutputFileChoice {
    QString id;
    int flags = 0;

    bool output() const { return flags & 1; }
    bool noHeaderFooter() const { return flags & 2; }
    bool operator==(const OutputFileChoice&) const = default;
};

// The stored selection of an object or of the project's other files ("OutputFileList"): the
// entries "id=n" as comma text, so an id holding a comma, a blank or a double quote is put in
// double quotes; n follows the last "=".
QString FormatOutputFileList(const QList<OutputFileChoice>& choices);
// The reverse. Entries without "=", with an empty id or without a number from 0 to 3 after the
// last "=" are skipped.
QList<OutputFileChoice> ParseOutputFileList(const QString& text);

} // namespace brimvale::engine
