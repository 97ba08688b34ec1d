#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace brimvale::platform
{

// Colours as HTML texts.

// "#RRGGBB" in any letter case (the first character is not examined; blanks around the text
// are ignored). False for an empty or malformed text; color is then left unchanged.
bool TryHtmlToColor(const QString& text, QColor& color);
// As TryHtmlToColor, also accepting the short form "#RGB" ("#f80" is "#ff8800"). An invalid
// QColor (the none colour) when the text does not convert, also for an empty text.
QColor HtmlToColor(const QString& text);
// "#RRGGBB" in upper-case hexadecimal; empty text for an invalid colour.
QString ColorToHtml(const QColor& color);

// Colour numbers: red in the low byte, then green, then blue.
int ColorToNumber(const QColor& color);
QColor NumberToColor(int color);
// TryHtmlToColor and ColorToHtml over colour numbers.
bool TryHtmlToColor(const QString& text, int& color);
QString ColorToHtml(int color);
// A small square icon in a colour number, for colour lists.
QIcon ColorSwatch(int color);

} // namespace brimvale::platform
