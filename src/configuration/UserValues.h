#pragma once

#include <QList>
#include <QString>

namespace brimvale::configuration
{

// One option of a field's own list: the value stored and the label shown.
struct UserValue {
    QString value;
    QString label;
    bool operator==(const UserValue&) const = default;
};

// The pairs of a stored user-values text (FldUserValues). Pairs are separated by "|" or by
// line breaks, but only outside double quotes, so a quoted value or label may hold either.
// Reading stops at the first empty piece; a piece that is not exactly two comma-separated
// items (only commas separate; double-quoted items lose their quotes, doubled quotes become
// one) is skipped.
QList<UserValue> ParseUserValues(const QString& text);

// The stored text of the pairs: each as its value and label, both in double quotes with
// inner double quotes doubled, joined by a comma; the pairs joined by "|". An empty list gives
// the empty text.
QString FormatUserValues(const QList<UserValue>& values);

} // namespace brimvale::configuration
