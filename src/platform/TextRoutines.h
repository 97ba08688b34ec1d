#pragma once

#include <QString>

namespace brimvale::platform
{

// The text after the first occurrence of startMarker up to the first occurrence of endMarker
// after it (to the end when missing), both found ignoring letter case; empty when the start
// marker is not found or text or marker is empty. With include, a non-empty result is framed
// by the markers as passed.
QString GetTextBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       bool include);

QString EscapeListText(const QString& text);   // "=" -> "&#61;", then "," -> "&#44;"
QString UnescapeListText(const QString& text); // "&#61;" -> "=", then "&#44;" -> ","

// The text without tab, line feed, vertical tab, form feed, carriage return and space.
QString WithoutWhiteSpace(const QString& text);
// Whether code is not worth storing: blank, or the default code once all white space is
// removed from both.
bool IsDefaultOrBlank(const QString& text, const QString& defaultCode);

} // namespace brimvale::platform
