/*
 * Holds the fixed date format and validation tables, in which an entry's position is its code, so
 * entries must never be reordered; the functions turn a format text into its code and build the
 * list of validation names.
 */
#include "configuration/FieldTables.h"

namespace brimvale::configuration
{

const std::array<const char*, DateFormatCount> DateFormatNames = {
    "Default", "DateTime", "Date",   "Time(AM/PM)", "Time", "Ymd", "mdY",    "dmY",    "",
    "YmdHis",  "mdYHis",   "dmYHis", "ymd",         "mdy",  "dmy", "ymdHis", "mdyHis", "dmyHis",
};

const std::array<const char*, ValidationCount> ValidationCodes = {
    "",           "INTEGER", "FLOAT",   "RANGE", "DATE",  "",      "",      "TIME",
    "CREDITCARD", "GUID",    "USPHONE", "USZIP", "EMAIL", "USSSN", "REGEX",
};

const std::array<const char*, ValidationCount> ValidationNames = {
    "(None)",
    "Integer",
    "Float",
    "Range",
    "Date",
    "",
    "",
    "Time",
    "Credit Card",
    "GUID",
    "US Phone Number",
    "US Zip Code",
    "Email",
    "US SSN",
    "Regular Expression",
};

int DateFormatIndex(const QString& text)
{
    for (int i = 0; i < DateFormatCount; ++i) {
        // The comparison must stay case-sensitive, as some names differ in case alone: "Ymd" gives
        // 5 but "ymd" gives 12.
        if (text == QLatin1String(DateFormatNames[i]))
            return i;
    }
    return 0;
}

QStringList ValidateListEntries(const QStringList& customValidationFunctions)
{
    QStringList entries;
    for (const char* name : ValidationNames) {
        // Skips the blank placeholders at 5 and 6, so list positions after "Date" differ from the
        // codes.
        if (*name)
            entries << QString::fromLatin1(name);
    }
    return entries + customValidationFunctions;
}

} // namespace brimvale::configuration
