#include "platform/ConnectionStringSecrets.h"

#include <QStringList>

namespace brimvale::platform
{

namespace
{

// Splits at the ";" that separate pairs; a ";" inside a value in {} or quotes does not count.
// The pieces are kept exactly as written, so joining them with ";" gives the text back.
QStringList splitPairs(const QString& text)
{
    QStringList pieces;
    QString current;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool inValue = false;      // after the "=" of the current pair
    bool valueStarted = false; // a non-blank character of the value was seen
    while (i < n) {
        const QChar c = text[i];
        if (c == u';') {
            pieces << current;
            current.clear();
            inValue = valueStarted = false;
            ++i;
            continue;
        }
        if (!inValue) {
            if (c == u'=')
                inValue = true;
            current += c;
            ++i;
            continue;
        }
        if (!valueStarted && c.isSpace()) {
            current += c;
            ++i;
            continue;
        }
        if (!valueStarted && (c == u'{' || c == u'"' || c == u'\'')) {
            // A delimited value: "}}" inside braces and doubled quotes inside quotes are
            // literal characters.
            const QChar close = c == u'{' ? QChar(u'}') : c;
            current += c;
            ++i;
            while (i < n) {
                current += text[i];
                if (text[i] == close) {
                    if (i + 1 < n && text[i + 1] == close) {
                        current += text[i + 1];
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            valueStarted = true;
            continue;
        }
        valueStarted = true;
        current += c;
        ++i;
    }
    pieces << current;
    return pieces;
}

bool isPasswordPair(const QString& piece, qsizetype* equals = nullptr)
{
    const qsizetype at = piece.indexOf(u'=');
    if (equals)
        *equals = at;
    return at > 0 && IsPasswordKey(piece.left(at));
}

} // namespace

bool IsPasswordKey(const QString& key)
{
    const QString name = key.simplified().toLower();
    return name == QLatin1String("pwd") || name.endsWith(QLatin1String("password"));
}

QString StripConnectionStringPassword(const QString& connectionString)
{
    QStringList kept;
    for (const QString& piece : splitPairs(connectionString)) {
        if (!isPasswordPair(piece))
            kept << piece;
    }
    if (kept.size() == 1 && kept.front().trimmed().isEmpty())
        return QString();
    return kept.join(u';');
}

QString MaskConnectionStringPassword(const QString& connectionString)
{
    QStringList pieces = splitPairs(connectionString);
    for (QString& piece : pieces) {
        qsizetype equals = -1;
        if (isPasswordPair(piece, &equals))
            piece = piece.left(equals + 1) + QStringLiteral("****");
    }
    return pieces.join(u';');
}

} // namespace brimvale::platform
