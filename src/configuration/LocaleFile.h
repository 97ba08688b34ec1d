#pragma once

#include <QByteArray>

namespace brimvale::platform
{
class PropertyGrid;
} // namespace brimvale::platform

namespace brimvale::configuration
{

// Locale files ("locales/*.json"): one JSON object whose members are the setting ids of the
// locale definition, edited in a setting dialog's grid.

// Sets the rows named like the members of the object in `json`: null empties a row, true and
// false give "True" and "False", a number on a check-box row is unticked only when it is 0, any
// other value gives its text. Members without a row are ignored; text that is not JSON sets
// nothing. Throws PlatformError when the text is JSON but not an object.
void ApplyLocaleValues(const QByteArray& json, platform::PropertyGrid& grid);

// The compact JSON object of the grid's editor rows in grid order: an empty row is null, a
// check box 1 or 0, a spin edit a number, any other row a string. Empty when the grid has no
// editor rows.
QByteArray BuildLocaleJson(const platform::PropertyGrid& grid);

} // namespace brimvale::configuration
