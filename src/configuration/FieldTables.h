#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace brimvale::configuration
{

// Date formats by the code the engine stores per field (code 8 is unused and empty).
inline constexpr int DateFormatCount = 18;
extern const std::array<const char*, DateFormatCount> DateFormatNames;

// Built-in validations by code: the code text the engine stores and the name shown in the
// Validate list. Codes 5 and 6 are unused and empty in both tables.
inline constexpr int ValidationCount = 15;
extern const std::array<const char*, ValidationCount> ValidationCodes;
extern const std::array<const char*, ValidationCount> ValidationNames;

// The code (0 to 17) of a date-format text, compared exactly; 0 when it is not in the table.
int DateFormatIndex(const QString& text);

// The entries of the field settings' Validate list: the non-empty built-in names, then the
// custom validation functions (the entries of the "CustomValidationFunctions" comma list).
QStringList ValidateListEntries(const QStringList& customValidationFunctions);

} // namespace brimvale::configuration
