#pragma once

#include <QString>
#include <QStringList>

namespace brimvale::platform
{

// Comma text, the form of the stored lists (a table's key fields, button lists, pick lists): items
// separated by commas or by blanks outside double quotes; a double-quoted item may hold blanks,
// commas and doubled double quotes. Blanks (any character up to U+0020) around items are dropped;
// an empty item between two commas and after a final comma is kept.
QStringList ParseCommaText(const QString& text);
// The reverse: items joined by commas, an item holding a blank, a comma or a double quote put
// in double quotes (inner double quotes doubled). A list of one empty item gives "\"\"".
QString FormatCommaText(const QStringList& items);

} // namespace brimvale::platform
