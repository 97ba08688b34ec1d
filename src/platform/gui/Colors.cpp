/*
 * Converts colours between HTML text, QColor and a packed integer. The text parser for QColor does
 * the checking for the other parsers, and the integer versions go through QColor in both
 * directions, so the formats stay consistent.
 */
#include "platform/gui/Colors.h"
#include "platform/Numbers.h"

#include <QPixmap>

namespace brimvale::platform
{

bool TryHtmlToColor(const QString& text, QColor& color)
{
    const QString t = text.trimmed();
    if (t.size() != 7)
        return false;
    int channels[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        const int high = HexDigit(t[1 + 2 * c]);
        const int low = HexDigit(t[2 + 2 * c]);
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
    // Doubling each digit brings the short form to seven characters; other lengths pass on
    // unchanged and are judged by TryHtmlToColor.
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

int ColorToNumber(const QColor& color)
{
    // Red 255, green 136, blue 0 gives 255 + 136 * 256 = 35071. Alpha is dropped, and an invalid
    // colour gives 0, the same as black.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor NumberToColor(int color)
{
    // Bits above the low 24 are ignored, so the result is a valid colour for any number.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

bool TryHtmlToColor(const QString& text, int& color)
{
    QColor parsed;
    if (!TryHtmlToColor(text, parsed))
        return false;
    color = ColorToNumber(parsed);
    return true;
}

QString ColorToHtml(int color)
{
    return ColorToHtml(NumberToColor(color));
}

QIcon ColorSwatch(int color)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(NumberToColor(color));
    return QIcon(pixmap);
}

} // namespace brimvale::platform
