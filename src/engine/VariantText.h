#pragma once

#include <QString>
#include <QVariant>

namespace brimvale::engine
{

// Named settings and extension settings are variants; the project file keeps each as a type
// tag and a text: "null", "bool", "int", "float" or "text". Any other kind of value is kept
// as its text.
QString variantTypeTag(const QVariant& value);
QString variantToText(const QVariant& value);
// False when the tag is unknown or the text is no value of that type.
bool variantFromText(const QString& tag, const QString& text, QVariant& out);

} // namespace brimvale::engine
