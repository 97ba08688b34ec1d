/*
 * Converts between texts and integers, floating-point numbers, Booleans and version numbers, with
 * strict syntax checks. parseInteger does the integer work for both widths; IsInteger, TextToBool
 * and LeadingInt build on its 32-bit form, so they share one definition of an integer text. The
 * Try functions write their output on success and leave it untouched on failure.
 */
#include "platform/Numbers.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace brimvale::platform
{

int HexDigit(QChar c)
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

namespace
{

// The integer conversion over `bits` (32 or 64) bits. Decimal values must fit the signed
// range; hexadecimal ones may fill all bits and wrap to a negative number.
bool parseInteger(const QString& text, int bits, qint64& value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    // The sign comes before the hexadecimal prefix, so "-$10" is -16; a blank after the sign is
    // rejected by the digit loop.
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
    // No digits are left, as in "", "-", "$" or "0x".
    if (i >= n)
        return false;
    const quint64 hexLimit = bits == 64 ? std::numeric_limits<quint64>::max()
                                        : quint64(std::numeric_limits<quint32>::max());
    // One more than the largest positive value, because the smallest negative number has that
    // magnitude: 2147483648 for 32 bits.
    const quint64 decLimit = bits == 64 ? quint64(std::numeric_limits<qint64>::max()) + 1
                                        : quint64(std::numeric_limits<qint32>::max()) + 1;
    const quint64 limit = hex ? hexLimit : decLimit;
    const quint64 base = hex ? 16 : 10;
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const int digit = hex ? HexDigit(text[i])
                              : (text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - '0' : -1);
        if (digit < 0)
            return false;
        // Tests for overflow before multiplying. In 32-bit decimal, 214748364 followed by 8 still
        // fits, since (2147483648 - 8) / 10 is 214748364; followed by 9 the quotient is 214748363
        // and the text is rejected.
        if (magnitude > (limit - quint64(digit)) / base)
            return false;
        magnitude = magnitude * base + quint64(digit);
    }
    if (!hex && !negative && magnitude == decLimit)
        return false; // one past the largest positive value
    if (bits == 32 && hex) {
        // Negating and narrowing in unsigned arithmetic wraps as intended: "$FFFFFFFF" becomes -1
        // rather than 4294967295, and "-$1" gives -1 too.
        const quint32 narrow = negative ? 0u - quint32(magnitude) : quint32(magnitude);
        value = qint32(narrow);
    } else {
        // The subtraction is unsigned because the magnitude of the smallest 64-bit number has no
        // positive signed counterpart to negate.
        value = qint64(negative ? quint64(0) - magnitude : magnitude);
    }
    return true;
}

} // namespace

qint64 VersionToInt(const QString& text)
{
    // There is no end anchor, so text after the version is ignored: "5.7.33-log" gives 507330000.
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
        // A missing part adds nothing, so "5.7" gives 507000000.
        if (digits.isEmpty())
            continue;
        bool ok = false;
        const qint64 number = digits.toLongLong(&ok);
        qint64 weighted = 0;
        // Covers both a run of digits too long for 64 bits and an overflow while weighting or
        // adding.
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
    return IsInteger(text) && text != QLatin1String("0");
}

bool TryTextToInt(const QString& text, int& value)
{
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
    // A number that matches the pattern can still exceed the range of a double, as "1e999" does.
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
    // "12ab" gives 12: "1" and "12" convert, "12a" stops the loop. "$1F" gives 0, because its
    // first prefix, "$", is not an integer.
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

} // namespace brimvale::platform
