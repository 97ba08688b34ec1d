/*
 * Prepares the output of a run for display. LineSplitter cuts blocks of bytes into lines and
 * carries the decoder's state, the unfinished line and a trailing CR from one block to the next,
 * so a splitter must see the blocks of one stream in order. ParseConsoleLine keeps no state: it
 * takes one line, pulls out the progress, cleans the text and asks IsErrorLine about normal lines
 * only.
 */
#include "generation/ConsoleText.h"

#include <QRegularExpression>

#include <array>
#include <limits>

namespace brimvale::generation
{

namespace
{

const QRegularExpression& ProgressMarker()
{
    static const QRegularExpression re(QStringLiteral("\\x1b\\[32m(\\d+)%\\x1b\\[0m"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& ColourCode()
{
    static const QRegularExpression re(QStringLiteral("\\x1b\\[\\d+m"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& Continuation()
{
    static const QRegularExpression re(QStringLiteral("\\r\\n\\s*"));
    return re;
}

const std::array<QRegularExpression, 4>& ErrorExpressions()
{
    // IsErrorLine picks these by index, so moving an entry means changing its tests too.
    static const std::array<QRegularExpression, 4> list = {
        QRegularExpression(
            QStringLiteral("^\\[?(Eval|Internal|Syntax|Range|Reference|Type|URI)Error")),
        QRegularExpression(QStringLiteral("^Error:\\s")),
        QRegularExpression(QStringLiteral("error\\sCS\\d{4}")),
        QRegularExpression(QStringLiteral("\\.js:\\d+:\\d+\\)?$")),
    };
    return list;
}

bool IsTrimmed(QChar c)
{
    // Covers everything up to the space, and DEL; a no-break space (U+00A0) is kept.
    return c.unicode() <= 0x20 || c.unicode() == 0x7f;
}

QString TrimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && IsTrimmed(text.at(end - 1)))
        --end;
    if (begin == 0 && end == text.size())
        return text; // shared, not copied
    return text.mid(begin, end - begin);
}

} // namespace

bool IsErrorLine(const QString& line)
{
    // Cheap tests first: most lines can match none of the expressions.
    const auto& list = ErrorExpressions();
    if (line.contains(QLatin1String("Error")) &&
        (list[0].match(line).hasMatch() || list[1].match(line).hasMatch()))
        return true;
    if (line.contains(QLatin1String("error")) && list[2].match(line).hasMatch())
        return true;
    // The last character is tested before the expression runs: x.js:10:5 ends in a digit and
    // x.js:10:5) in a parenthesis, the two endings it allows.
    if (!line.isEmpty() && (line.back() == ')' || line.back().isDigit()) &&
        line.contains(QLatin1String(".js:")) && list[3].match(line).hasMatch())
        return true;
    return false;
}

ConsoleLine ParseConsoleLine(const QString& text, TFontType kind)
{
    ConsoleLine result;
    QString line = text;
    if (line.contains(QChar(0x1b))) {
        // Looked for before the colour codes go, since the marker is made of two of them around a
        // number.
        const QRegularExpressionMatch marker = ProgressMarker().match(line);
        if (marker.hasMatch()) {
            bool ok = false;
            const qint64 value = marker.captured(1).toLongLong(&ok);
            // There is no cap at 100: 250 stays 250.
            result.progress = (!ok || value > std::numeric_limits<int>::max()) ? 100 : int(value);
            line.remove(marker.captured(0));
        }
        line.remove(ColourCode());
    }
    line = TrimControls(line);
    // A line that held just a marker ends here, with its progress set and no text; an empty error
    // line gets no prefix.
    if (line.isEmpty())
        return result;
    // The blanks after a break include further breaks, so a, CR LF, CR LF, two spaces, b becomes
    // a, CR LF, b.
    if (line.contains(QChar('\r')))
        line.replace(Continuation(), QStringLiteral("\r\n"));
    switch (kind) {
    case TFontType::ftError:
        result.text = QStringLiteral("Error: ") + line;
        result.error = true;
        break;
    case TFontType::ftSuccess:
        result.text = line;
        break;
    case TFontType::ftNormal:
        result.text = line;
        result.error = IsErrorLine(line);
        break;
    }
    return result;
}

QString CopyDataText(const char16_t* data, qsizetype bytes)
{
    if (!data || bytes <= 0)
        return {};
    // An odd last byte is ignored: 5 bytes give 2 units.
    const qsizetype units = bytes / 2;
    qsizetype length = 0;
    while (length < units && data[length] != u'\0')
        ++length;
    return QString(reinterpret_cast<const QChar*>(data), length);
}

QStringList LineSplitter::Feed(const QByteArray& block)
{
    QStringList lines;
    const QString text = m_decoder(block);
    qsizetype from = 0;
    // The flag outlives a block that decodes to nothing, such as one holding only part of a
    // character. After ab CR has given the line ab, a block LF cd skips the LF and holds cd.
    if (m_pendingCr && !text.isEmpty()) {
        m_pendingCr = false;
        if (text.front() == QChar('\n'))
            from = 1; // the LF of a CR LF pair split across two blocks
    }
    const qsizetype size = text.size();
    qsizetype start = from;
    for (qsizetype i = from; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QChar('\n') && c != QChar('\r'))
            continue;
        if (m_pending.isEmpty()) {
            lines.append(text.mid(start, i - start));
        } else {
            m_pending.append(QStringView(text).mid(start, i - start));
            lines.append(m_pending);
            m_pending.clear();
        }
        if (c == QChar('\r')) {
            if (i + 1 < size) {
                if (text.at(i + 1) == QChar('\n'))
                    ++i;
            } else {
                m_pendingCr = true;
            }
        }
        start = i + 1;
    }
    if (start < size)
        m_pending += QStringView(text).mid(start);
    return lines;
}

QString LineSplitter::Finish()
{
    m_pending += m_decoder(QByteArray());
    QString rest;
    // The swap leaves the held text empty, so it is handed out once.
    rest.swap(m_pending);
    m_pendingCr = false;
    return rest;
}

} // namespace brimvale::generation
