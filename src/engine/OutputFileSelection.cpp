/*
 * Turns output file choices into comma text and back; reading drops a malformed entry without an
 * error and goes on with the next.
 */
#include "engine/OutputFileSelection.h"

#include "platform/CommaText.h"

#include <QStringList>

namespace brimvale::engine
{

QString FormatOutputFileList(const QList<OutputFileChoice>& choices)
{
    QStringList items;
    for (const OutputFileChoice& choice : choices)
        items << choice.id + '=' + QString::number(choice.flags);
    return items.isEmpty() ? QString() : platform::FormatCommaText(items);
}

QList<OutputFileChoice> ParseOutputFileList(const QString& text)
{
    QList<OutputFileChoice> choices;
    for (const QString& item : platform::ParseCommaText(text)) {
        const qsizetype eq = item.lastIndexOf('=');
        // Covers both no "=" (-1) and an empty id (0); "a=b.asp=3" splits at 7 into "a=b.asp" and
        // 3.
        if (eq <= 0)
            continue;
        const QString number = item.mid(eq + 1).trimmed();
        if (number.size() != 1 || number[0] < u'0' || number[0] > u'3')
            continue;
        choices.push_back({item.left(eq), number.toInt()});
    }
    return choices;
}

} // namespace brimvale::engine
