/*
 * Splits a QVariant into a type tag and a text, and rebuilds it from the two. The tag chosen by
 * variantTypeTag decides how variantToText formats the value, and variantFromText needs that same
 * tag to parse the text again. The whole-number types share one tag, and Float and Double another,
 * so the value is kept but its exact type may not be.
 */
#include "engine/VariantText.h"

#include <limits>

namespace brimvale::engine
{

QString variantTypeTag(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QStringLiteral("bool");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return QStringLiteral("int");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("float");
    default:
        return QStringLiteral("text");
    }
}

QString variantToText(const QVariant& value)
{
    const QString tag = variantTypeTag(value);
    if (tag == QLatin1String("null"))
        return QString();
    if (tag == QLatin1String("bool"))
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Seventeen significant digits let any finite double be read back unchanged; 0.1 is written as
    // 0.10000000000000001.
    if (tag == QLatin1String("float"))
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

bool variantFromText(const QString& tag, const QString& text, QVariant& out)
{
    if (tag == QLatin1String("null")) {
        out = QVariant();
        return true;
    }
    if (tag == QLatin1String("text")) {
        out = QVariant(text);
        return true;
    }
    if (tag == QLatin1String("bool")) {
        // Accepts 1 and 0 besides the words variantToText writes; the match is case-sensitive, so
        // True is refused.
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            out = QVariant(true);
        else if (text == QLatin1String("false") || text == QLatin1String("0"))
            out = QVariant(false);
        else
            return false;
        return true;
    }
    if (tag == QLatin1String("int")) {
        bool ok = false;
        // 2147483647 comes back as an int, 2147483648 as a qlonglong.
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            return false;
        // Small numbers come back as int, as they were set in most cases.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            out = QVariant(int(n));
        else
            out = QVariant(n);
        return true;
    }
    if (tag == QLatin1String("float")) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            return false;
        out = QVariant(d);
        return true;
    }
    // An unknown tag; as with the other failures, out has not been touched.
    return false;
}

} // namespace brimvale::engine
