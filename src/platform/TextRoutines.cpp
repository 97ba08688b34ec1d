/*
 * Cuts, escapes and compares texts by value, without changing the arguments or keeping state
 * between calls.
 */
#include "platform/TextRoutines.h"

namespace brimvale::platform
{

QString GetTextBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       bool include)
{
    if (text.isEmpty() || startMarker.isEmpty())
        return QString();
    const qsizetype start = text.indexOf(startMarker, 0, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    // The end marker is searched only after the start marker. "x <B>bold</b>" with "<b>" and
    // "</b>" gives "bold".
    QString result = text.mid(start + startMarker.size());
    if (!result.isEmpty() && !endMarker.isEmpty()) {
        const qsizetype end = result.indexOf(endMarker, 0, Qt::CaseInsensitive);
        if (end >= 0)
            result.truncate(end);
    }
    // The markers come from the arguments, so their letter case may differ from the text's, and
    // the end marker is added even if it was not found.
    if (!result.isEmpty() && include)
        return startMarker + result + endMarker;
    return result;
}

QString EscapeListText(const QString& text)
{
    QString result = text;
    // "a=1,b" becomes "a&#61;1&#44;b", which a list split at "=" and "," leaves whole.
    result.replace(u'=', QLatin1String("&#61;"));
    result.replace(u',', QLatin1String("&#44;"));
    return result;
}

QString UnescapeListText(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("&#61;"), QLatin1String("="));
    result.replace(QLatin1String("&#44;"), QLatin1String(","));
    return result;
}

namespace
{

// Six ASCII characters count; a no-break space, for one, is treated as text.
bool IsWhiteSpace(QChar c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

} // namespace

QString WithoutWhiteSpace(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!IsWhiteSpace(c))
            result.append(c);
    }
    return result;
}

bool IsDefaultOrBlank(const QString& text, const QString& defaultCode)
{
    const QString stripped = WithoutWhiteSpace(text);
    // Inner white space goes too, so "x = 1" equals "x=1"; letter case still matters.
    return stripped.isEmpty() || stripped == WithoutWhiteSpace(defaultCode);
}

} // namespace brimvale::platform
