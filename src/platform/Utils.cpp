/*
 * A set of independent helpers for numbers and versions, paths and files, marker and list texts,
 * HTML colours, tree look-ups and screen scaling. The integer conversions share one strict parser,
 * which the Boolean and leading-number readings reach through the 32-bit form. The colour readers
 * share its hexadecimal digit routine, and the tree searches by name under a parent share one
 * child look-up. Failure is mostly told by the return value: false, an empty text, an invalid
 * colour, null or -1. Loading a file is the exception and throws.
 */
#include "platform/Utils.h"

#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QStringDecoder>
#include <QTreeWidget>

#include <cmath>
#include <limits>

namespace brimvale::platform
{

namespace
{

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit, which the callers use to
// refuse the text.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The integer conversion over `bits` (32 or 64) bits. Decimal values must fit the signed
// range; hexadecimal ones may fill all bits and wrap to a negative number.
bool parseInteger(const QString& text, int bits, qint64& value)
{
    // The accepted order is leading spaces, one sign, a "$" or "0x" prefix, then digits up to the
    // very end. A trailing space or letter fails the whole text, and value is written on success
    // alone.
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Refuses a text with no digits after the sign or prefix, such as an empty one, "-" or "0x".
    if (i >= n)
        return false;
    const quint64 hexLimit = bits == 64 ? std::numeric_limits<quint64>::max()
                                        : quint64(std::numeric_limits<quint32>::max());
    // The decimal limit is one above the largest positive value, because the most negative number
    // needs that magnitude: 2147483648 for 32 bits.
    const quint64 decLimit = bits == 64 ? quint64(std::numeric_limits<qint64>::max()) + 1
                                        : quint64(std::numeric_limits<qint32>::max()) + 1;
    const quint64 limit = hex ? hexLimit : decLimit;
    const quint64 base = hex ? 16 : 10;
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const int digit = hex ? hexDigit(text[i])
                              : (text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - '0' : -1);
        if (digit < 0)
            return false;
        // Tests before multiplying, so magnitude cannot overflow. For 32-bit decimals at
        // 214748364, a digit 8 gives (2147483648 - 8) / 10 = 214748364 and passes; a digit 9 gives
        // 214748363 and is refused.
        if (magnitude > (limit - quint64(digit)) / base)
            return false;
        magnitude = magnitude * base + quint64(digit);
    }
    if (!hex && !negative && magnitude == decLimit)
        return false; // one past the largest positive value
    if (bits == 32 && hex) {
        // Going through 32 unsigned bits puts the sign where it belongs: "$FFFFFFFF" gives -1, not
        // 4294967295. The negation is unsigned because it wraps instead of overflowing.
        const quint32 narrow = negative ? 0u - quint32(magnitude) : quint32(magnitude);
        value = qint32(narrow);
    } else {
        // Also covers the smallest 64-bit number, whose magnitude has no positive signed form.
        value = qint64(negative ? quint64(0) - magnitude : magnitude);
    }
    return true;
}

} // namespace

// ---- Numbers, Booleans and versions -------------------------------------------------------

qint64 VersionToInt(const QString& text)
{
    // Anchored at the start alone, so text after the number is ignored, as in "15.2 beta". One to
    // four parts may be given; a text not starting with a digit gives 0.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]+)(?:\\.([0-9]+)(?:\\.([0-9]+)(?:\\.([0-9]+))?)?)?"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    static const qint64 weights[4] = {100000000, 1000000, 10000, 1};
    constexpr qint64 maximum = std::numeric_limits<qint64>::max();
    qint64 result = 0;
    for (int part = 0; part < 4; ++part) {
        const QString digits = match.captured(part + 1);
        if (digits.isEmpty())
            continue;
        bool ok = false;
        const qint64 number = digits.toLongLong(&ok);
        qint64 weighted = 0;
        // A part too long for 64 bits, or an overflow in the product or the sum, gives the largest
        // value, so such a version sorts last instead of wrapping to a negative number.
        if (!ok || __builtin_mul_overflow(number, weights[part], &weighted) ||
            __builtin_add_overflow(result, weighted, &result))
            return maximum;
    }
    return result;
}

QString BoolToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool TextToBool(const QString& text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    // Words other than "True" are false because they are no integers; "5" is true and "0" false.
    return IsInteger(text) && text != QLatin1String("0");
}

bool TryTextToInt(const QString& text, int& value)
{
    // The parser fills a local first, so the caller's value stays as it was when the text is
    // refused.
    qint64 wide = 0;
    if (!parseInteger(text, 32, wide))
        return false;
    value = int(wide);
    return true;
}

bool TryTextToInt64(const QString& text, qint64& value)
{
    return parseInteger(text, 64, value);
}

bool IsInteger(const QString& text)
{
    int ignored = 0;
    return TryTextToInt(text, ignored);
}

bool TryTextToFloat(const QString& text, double& value)
{
    static const QRegularExpression pattern(
        QStringLiteral("^ *[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    // "1e999" has the right form but exceeds a double, so it is refused here.
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool IsFloat(const QString& text)
{
    double ignored = 0;
    return TryTextToFloat(text, ignored);
}

int LeadingInt(const QString& text)
{
    int result = 0;
    // Tries ever longer beginnings and keeps the last that parses: "12ab" gives 1, then 12, and
    // stops at "12a". The first character must already be a digit, otherwise the result is 0. A
    // number too long for an int stops at its last fitting beginning.
    for (qsizetype n = 1; n <= text.size(); ++n) {
        int value = 0;
        if (!TryTextToInt(text.left(n), value))
            break;
        result = value;
    }
    return result;
}

int IntIdentity(int value)
{
    return value;
}

// ---- Paths and files -----------------------------------------------------------------------

QString JoinPath(const QString& a, const QString& b)
{
    QString tail = b;
    // Only the second part is converted; backslashes in the first stay as they are.
    tail.replace(u'\\', u'/');
    if (a.isEmpty())
        return tail;
    if (tail.isEmpty())
        return a;
    QString head = a;
    while (head.size() > 1 && head.endsWith(u'/'))
        head.chop(1);
    while (tail.startsWith(u'/'))
        tail.remove(0, 1);
    // The root already ends in the separator, and adding another would give "//".
    if (head == QLatin1String("/"))
        return head + tail;
    return head + u'/' + tail;
}

QString GetExactPath(const QString& path)
{
    if (path.contains(QLatin1String("\\\\")) || path.contains(u'*') || path.contains(u'?'))
        return path;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return path;

    QString remaining = path;
    QString result;
    while (remaining.size() > 1) {
        const qsizetype slash = remaining.lastIndexOf(u'/');
        const QString name = remaining.mid(slash + 1);
        const QString parent = slash < 0 ? QString() : remaining.left(slash);
        // A "." or ".." has no stored spelling to look up. The loop ends and what is left stays as
        // given: "../Docs/a.txt" keeps its "..".
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            break;
        // An empty parent has two meanings: the root when the slash is the first character, the
        // current folder when there is no slash.
        const QDir dir(parent.isEmpty() ? (slash == 0 ? QStringLiteral("/") : QStringLiteral("."))
                                        : parent);
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString stored;
        if (entries.contains(name)) {
            stored = name;
        } else {
            for (const QString& entry : entries) {
                if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                    stored = entry;
                    break;
                }
            }
        }
        // Reached when the folder listing lacks the name, for example because the folder may not
        // be listed.
        if (stored.isEmpty())
            break;
        result.prepend(stored);
        if (slash < 0) {
            remaining.clear();
            break;
        }
        result.prepend(u'/');
        remaining = parent;
    }
    return remaining + result;
}

QString CreateTempFile(const QString& prefix)
{
    const QString folder = QDir::tempPath();
    // A prefix "report" and the number 0x1A2B give "rep1A2B.tmp".
    const QString stem = prefix.left(3);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint32 number = QRandomGenerator::global()->generate();
        const QString name = QDir(folder).filePath(stem + QString::number(number, 16).toUpper() +
                                                   QStringLiteral(".tmp"));
        QFile file(name);
        // NewOnly makes the open fail when the name is taken, so a file of someone else is never
        // reused and the next round draws another number. The empty file stays behind to hold the
        // name, and removing it is up to the caller.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return name;
        }
    }
    // Reached after 100 failed attempts, as when the temporary folder cannot be written.
    return QString();
}

QString LoadUTF8File(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlatformError(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
    // With this flag a leading byte order mark is kept as the first character of the text instead
    // of being skipped.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(file.readAll());
    // All line ends are brought to a line feed first and then to CR LF. The pair must go before
    // the lone CR, or one CR LF would count as two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

QString JoinExistingFiles(const QString& barList)
{
    QStringList parts;
    for (const QString& entry : barList.split(u'|', Qt::SkipEmptyParts)) {
        // Relative entries, folders and missing files are dropped without notice, so the result
        // may be empty.
        if (!entry.startsWith(u'/'))
            continue;
        const QFileInfo info(entry);
        if (!info.exists() || !info.isFile())
            continue;
        // Quotes are added only around a path with a space, and quotes inside it are doubled.
        // "/tmp/a b|/tmp/c" gives "/tmp/a b" in quotes, a space, then /tmp/c, if both files exist.
        if (entry.contains(u' ')) {
            QString quoted = entry;
            quoted.replace(u'"', QLatin1String("\"\""));
            parts << u'"' + quoted + u'"';
        } else {
            parts << entry;
        }
    }
    return parts.join(u' ');
}

// ---- Texts ---------------------------------------------------------------------------------

QString GetTextBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       bool include)
{
    if (text.isEmpty() || startMarker.isEmpty())
        return QString();
    const qsizetype start = text.indexOf(startMarker, 0, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    // Cutting off the start marker first lets both markers be the same: "%name%" between "%" and
    // "%" gives "name".
    QString result = text.mid(start + startMarker.size());
    if (!result.isEmpty() && !endMarker.isEmpty()) {
        const qsizetype end = result.indexOf(endMarker, 0, Qt::CaseInsensitive);
        if (end >= 0)
            result.truncate(end);
    }
    if (!result.isEmpty() && include)
        return startMarker + result + endMarker;
    return result;
}

QString EscapeListText(const QString& text)
{
    QString result = text;
    // Neither replacement text contains "=" or ",", so the second step cannot damage what the
    // first one wrote.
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

// ---- Colours -------------------------------------------------------------------------------

bool TryHtmlToColor(const QString& text, QColor& color)
{
    const QString t = text.trimmed();
    if (t.size() != 7)
        return false;
    // Each channel takes two digits after the first character: "#1A2B3C" gives 26, 43 and 60. The
    // caller's colour is set only when all six digits are valid.
    int channels[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        const int high = hexDigit(t[1 + 2 * c]);
        const int low = hexDigit(t[2 + 2 * c]);
        if (high < 0 || low < 0)
            return false;
        channels[c] = high * 16 + low;
    }
    color = QColor(channels[0], channels[1], channels[2]);
    return true;
}

QColor HtmlToColor(const QString& text)
{
    QString t = text.trimmed();
    // The short form doubles each digit, so "#abc" is read as "#aabbcc".
    if (t.size() == 4)
        t = QString(t[0]) + t[1] + t[1] + t[2] + t[2] + t[3] + t[3];
    QColor color;
    if (!TryHtmlToColor(t, color))
        return QColor();
    return color;
}

QString ColorToHtml(const QColor& color)
{
    if (!color.isValid())
        return QString();
    // Colours held in another model, such as HSV, are converted to RGB. The opacity is not part of
    // the text.
    const QColor rgb = color.toRgb();
    return QStringLiteral("#%1%2%3")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// ---- Trees ---------------------------------------------------------------------------------

namespace
{

// Looks at the direct children of parent, or at the top-level items when parent is null, and
// compares the first column without regard to letter case. The first match wins and deeper levels
// are not searched.
QTreeWidgetItem* findChild(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name)
{
    if (!tree)
        return nullptr;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (item->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

} // namespace

QTreeWidgetItem* FindTreeNodeByText(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name,
                                    bool select)
{
    QTreeWidgetItem* item = findChild(tree, parent, name);
    if (item && select) {
        // The current item and the selection are separate states in Qt, so both are set.
        tree->setCurrentItem(item);
        item->setSelected(true);
    }
    return item;
}

QTreeWidgetItem* FindTreeListNode(QTreeWidget* grid, const QString& name, QTreeWidgetItem* parent)
{
    return findChild(grid, parent, name);
}

int FindTreeListNodeIndex(QTreeWidget* grid, const QString& name)
{
    if (!grid)
        return -1;
    // Rows are counted as if each group were expanded, and only children are compared, not the
    // group rows. With group A holding x and y and group B holding z, the rows are A 0, x 1, y 2,
    // B 3, z 4, so "z" gives 4.
    int row = 0;
    for (int i = 0; i < grid->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = grid->topLevelItem(i);
        ++row; // the group row itself
        for (int j = 0; j < group->childCount(); ++j, ++row) {
            if (group->child(j)->text(0).compare(name, Qt::CaseInsensitive) == 0)
                return row;
        }
    }
    return -1;
}

// ---- Screen --------------------------------------------------------------------------------

int DPIScale(int value, std::optional<double> dpi)
{
    // 96 is the neutral value, which leaves sizes unchanged when no density is passed and there is
    // no GUI application or screen to ask.
    double pixelsPerInch = 96.0;
    if (dpi) {
        pixelsPerInch = *dpi;
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            pixelsPerInch = screen->logicalDotsPerInch();
    }
    // Rounds to the nearest pixel, halves away from zero: 10 at 144 gives 15, 5 at 120 gives 6.25
    // and so 6, and 1 at 144 gives 1.5 and so 2.
    return int(std::lround(double(value) * pixelsPerInch / 96.0));
}

} // namespace brimvale::platform
