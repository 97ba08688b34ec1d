#include "platform/gui/Colors.h"

namespace brimvale::platform
{

namespace
{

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

} // namespace

bool TryHtmlToColor(const QString& text, QColor& color)
{
    const QString t = text.trimmed();
    if (t.size() != 7)
        return false;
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
    const QColor rgb = color.toRgb();
    return QStringLiteral("#%1%2%3")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace brimvale::platform
