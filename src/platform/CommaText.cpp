/*
 * Splits comma text into items and joins items back, so that a list written by FormatCommaText is
 * read by ParseCommaText as the same list. The reader takes one item per pass, quoted or plain,
 * then skips blanks and at most one comma; the writer quotes just the items that the reader would
 * otherwise split or alter.
 */
#include "platform/CommaText.h"

#include <algorithm>

namespace brimvale::platform
{

namespace
{

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

QStringList ParseCommaText(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && IsBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // A doubled quote stands for one quote of the item: "a ""b""" reads as a "b".
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !IsBlank(text[i]) && text[i] != QLatin1Char(','))
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        // Blanks alone also end an item: a b gives two items.
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i < n && text[i] == QLatin1Char(',')) {
            // The loop would end before reading an item after a final comma, so it is added here:
            // a, gives "a" and an empty item.
            if (i + 1 == n)
                items << QString();
            ++i;
            while (i < n && IsBlank(text[i]))
                ++i;
        }
    }
    return items;
}

QString FormatCommaText(const QStringList& items)
{
    // Joined plainly, this list would be empty text, which reads back as no items at all.
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items) {
        const bool quote = std::any_of(item.begin(), item.end(), [](QChar c) {
            return IsBlank(c) || c == QLatin1Char(',') || c == QLatin1Char('"');
        });
        if (quote) {
            QString quoted = item;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            parts << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            parts << item;
        }
    }
    return parts.join(QLatin1Char(','));
}

} // namespace brimvale::platform
