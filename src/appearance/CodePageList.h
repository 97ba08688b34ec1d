#pragma once

#include <QString>

#include <span>

namespace brimvale::appearance
{

// One row of the code-page list that the code-page box and the charset box drop down: a name,
// the charset and the code page (both empty for "(None)").
struct CodePageEntry {
    const char* name;
    const char* charset;
    const char* codePage;
};

// The 50 rows, "(None)" first.
std::span<const CodePageEntry> CodePageEntries();
// The first row whose charset equals the text exactly (letter case counts; the empty text
// matches "(None)"); -1 when none does.
int FindCharsetRow(const QString& charset);
// The code page of a row as a number: 0 for an empty one or a row outside the list.
int CodePageOfRow(int row);
// What the code-page box shows for a stored code page: empty below 1, else decimal.
QString CodePageText(qint64 codePage);

} // namespace brimvale::appearance
