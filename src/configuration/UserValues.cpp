/*
 * Converts between a list of value and label pairs and a single text. Parsing trims the ends, cuts
 * the text into pieces at bars and line breaks outside quotes, then splits each piece at its
 * commas. Formatting quotes both parts of every pair, so separators, quotes and line breaks inside
 * them survive a later parse.
 */
#include "configuration/UserValues.h"

#include <QStringList>

namespace brimvale::configuration
{

namespace
{

bool IsBlankOrBreak(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

// The items of one piece: only commas separate them; an item that starts with a double quote
// runs to its closing quote (doubled quotes inside stand for one), and whatever follows up to
// the next comma is kept with it.
QStringList SplitPiece(const QString& piece)
{
    QStringList items;
    QString item;
    qsizetype i = 0;
    const qsizetype n = piece.size();
    while (true) {
        item.clear();
        // For example, "a""b"c,d gives the items a"bc and d. A quote that is never closed takes
        // the rest of the piece, commas included.
        if (i < n && piece[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (piece[i] == QLatin1Char('"')) {
                    if (i + 1 < n && piece[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += piece[i++];
            }
        }
        while (i < n && piece[i] != QLatin1Char(','))
            item += piece[i++];
        items << item;
        // The end is tested only after the item is stored, so a trailing comma still yields an
        // empty last item.
        if (i >= n)
            break;
        ++i; // the comma
    }
    return items;
}

QString Quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

} // namespace

QList<UserValue> ParseUserValues(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsBlankOrBreak(text[start]))
        ++start;
    while (end > start && IsBlankOrBreak(text[end - 1]))
        --end;

    QList<UserValue> values;
    QString piece;
    bool quoted = false;
    auto takePiece = [&]() {
        // False makes the caller stop: an empty piece, as between two bars, ends the parse with
        // the pairs read so far.
        if (piece.isEmpty())
            return false;
        const QStringList items = SplitPiece(piece);
        // A piece with one item or more than two is dropped, and the parse goes on.
        if (items.size() == 2)
            values.append({items[0], items[1]});
        piece.clear();
        return true;
    };
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text[i];
        // A doubled quote flips the flag twice and so leaves it unchanged: in "a""|b",c the bar
        // stays part of the value.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted &&
            (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))) {
            // A CR LF pair is one break.
            if (c == QLatin1Char('\r') && i + 1 < end && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (!takePiece())
                return values;
            continue;
        }
        piece += c;
    }
    // The last piece has no separator after it, so the loop has not taken it yet.
    takePiece();
    return values;
}

QString FormatUserValues(const QList<UserValue>& values)
{
    QStringList pairs;
    pairs.reserve(values.size());
    for (const UserValue& pair : values)
        pairs << Quoted(pair.value) + QLatin1Char(',') + Quoted(pair.label);
    return pairs.join(QLatin1Char('|'));
}

} // namespace brimvale::configuration
