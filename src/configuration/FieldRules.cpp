/*
 * Decides what each grid column shows for a field and which changes the field accepts. The ADO
 * type code drives most of it: small code lists sort types into text, numeric, date and key types,
 * and the cell, toggle and search operator rules build on those tests. Columns are identified by
 * name, and two tables tie a column name to the engine property it writes. For a check column an
 * empty text means the box doesn't apply, so the display rules and the refusal rules have to be
 * changed together. The functions keep no state; they read the field and return a value.
 */
#include "configuration/FieldRules.h"

#include "configuration/TableRules.h"
#include "engine/AdoTypes.h"
#include "engine/BVPField.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <numeric>

namespace brimvale::configuration
{

using namespace brimvale::engine::ado;

namespace
{

// Takes the type as qint64 and compares it at that width, so an out-of-range code can't be
// narrowed into a listed one.
template <size_t N> bool InList(qint64 type, const int (&codes)[N])
{
    return std::find(std::begin(codes), std::end(codes), type) != std::end(codes);
}

// GUIDs count as text, which gives them the LIKE group of operators in SearchOperators().
constexpr int TextCodes[] = {adBSTR,    adGUID,        adChar,     adWChar,
                             adVarChar, adLongVarChar, adVarWChar, adLongVarWChar};
constexpr int NumericCodes[] = {adSmallInt,         adInteger,     adSingle,  adDouble,
                                adCurrency,         adDecimal,     adTinyInt, adUnsignedTinyInt,
                                adUnsignedSmallInt, adUnsignedInt, adBigInt,  adUnsignedBigInt,
                                adNumeric,          adVarNumeric};
// adDBTimeWithFraction is not listed, so ShowDateTimePicker() has to test for it separately.
constexpr int DateTimeCodes[] = {adDate, adDBDate, adDBTime, adDBTimeStamp, adDBTimeStampOffset};
// Narrower than the text and numeric lists together: the long text types, adCurrency and
// adVarNumeric are left out, as are dates and booleans.
constexpr int KeyCodes[] = {adSmallInt,
                            adInteger,
                            adSingle,
                            adDouble,
                            adBSTR,
                            adDecimal,
                            adTinyInt,
                            adUnsignedTinyInt,
                            adUnsignedSmallInt,
                            adUnsignedInt,
                            adBigInt,
                            adUnsignedBigInt,
                            adGUID,
                            adChar,
                            adWChar,
                            adNumeric,
                            adVarChar,
                            adVarWChar};

// The grid model compares cell text with "True" to tick a box, so this spelling must match there.
const QString True = QStringLiteral("True");
const QString False = QStringLiteral("False");

QString BoolText(bool value)
{
    return value ? True : False;
}

// Check columns and the engine property each one toggles.
constexpr std::pair<const char*, const char*> FieldToggleColumns[] = {
    {"PrimaryKeyColumn", "FldPrimaryKey"},
    {"ListColumn", "FldList"},
    {"ExportColumn", "FldExport"},
    {"SortColumn", "FldSort"},
    {"WrapColumn", "FldWrap"},
    {"BasicSearchColumn", "FldBasicSearch"},
    {"ExtSearchColumn", "FldExtSearch"},
    {"ViewColumn", "FldView"},
    {"EditColumn", "FldEdit"},
    {"ReadOnlyColumn", "FldReadOnly"},
    {"AddColumn", "FldAdd"},
    {"MultiUpdateColumn", "FldMultiUpdate"},
    {"SearchColumn", "FldSearch"},
};

// Text columns and the engine property typed text goes to ("Page No." as a whole number).
constexpr std::pair<const char*, const char*> EditColumns[] = {
    {"DisplayAsColumn", "FldCaption"},
    {"TitleColumn", "FldTitle"},
    {"DefaultValueColumn", "FldDefaultValue"},
    {"AutoUpdateValueColumn", "FldAutoUpdateValue"},
    {"PageColumn", "FldPageNo"},
    {"TagColumn", "FldEditTag"},
    {"SrchOprColumn", "FldSrchOpr"},
    {"SrchOpr2Column", "FldSrchOpr2"},
    {"SrchDefaultColumn", "FldSrchDefault"},
    {"SrchDefault2Column", "FldSrchDefault2"},
    {"ViewAsColumn", "FldViewTag"},
    {"WidthColumn", "FldWidth"},
};

// The comparison is exact, including letter case, so a misspelt column name matches no rule and
// falls through to the default of the caller.
bool Is(const QString& column, const char* name)
{
    return column == QLatin1String(name);
}

// Stricter than IsSearchableType(): a type must also be text, numeric or date/time. A boolean is
// in none of those lists, so it never gets quick search, whatever IsSearchableType() says of it.
bool QuickSearchType(qint64 type)
{
    return IsSearchableType(type) &&
           (IsTextType(type) || IsNumericType(type) || IsDateTimeType(type));
}

bool IsFieldUpdatableForGrid(const BVPField& field)
{
    return IsUpdatableField(field);
}

} // namespace

bool IsTextType(qint64 type)
{
    return InList(type, TextCodes);
}

bool IsNumericType(qint64 type)
{
    return InList(type, NumericCodes);
}

bool IsDateTimeType(qint64 type)
{
    return InList(type, DateTimeCodes);
}

bool IsBooleanType(qint64 type)
{
    return type == adBoolean;
}

bool IsKeyType(qint64 type)
{
    return InList(type, KeyCodes);
}

// Several codes share a description, for example 7 and 135 are both "DateTime"; withName appends
// the ADO type name, which tells them apart.
QString DataTypeDescription(qint64 type, bool withName)
{
    static const std::pair<int, const char*> descriptions[] = {
        {2, "2-Byte integer"},
        {3, "4-Byte integer"},
        {4, "2-Byte Real"},
        {5, "4-Byte Real"},
        {6, "Currency"},
        {7, "DateTime"},
        {135, "DateTime"},
        {8, "Null-terminated character string (Unicode)"},
        {9, "Pointer to an IDispatch interface"},
        {10, "32-bit error code"},
        {11, "Boolean"},
        {12, "Automation Variant"},
        {13, "Pointer to an IUnknown interface"},
        {14, "Decimal"},
        {16, "1-byte signed integer"},
        {17, "1-byte unsigned integer"},
        {18, "2-byte unsigned integer"},
        {19, "4-byte unsigned integer"},
        {20, "8-byte signed integer"},
        {21, "8-byte unsigned integer"},
        {64, "64-bit value representing the number of 100-nanosecond intervals since January 1, "
             "1601"},
        {72, "Globally unique identifier (GUID)"},
        {128, "Binary value"},
        {204, "Binary value"},
        {205, "Binary value"},
        {129, "String"},
        {200, "String"},
        {130, "String (Unicode)"},
        {202, "String (Unicode)"},
        {131, "Numeric"},
        {132, "User-defined variable"},
        {133, "Date"},
        {134, "Time"},
        {145, "Time"},
        {136, "4-byte chapter value that identifies rows in a child rowset"},
        {138, "Automation PROPVARIANT"},
        {139, "Numeric value"},
        {141, "XML"},
        {146, "DateTimeOffset"},
        {201, "Memo"},
        {203, "Memo (Unicode)"},
    };
    for (const auto& [code, text] : descriptions) {
        if (code == type) {
            const QString description = QString::fromLatin1(text);
            return withName ? description + QStringLiteral(" (") + DataTypeToText(type) + u')'
                            : description;
        }
    }
    const QString unknown = QStringLiteral("(Unknown)");
    // adEmpty is the one undescribed code that gets a name appended; any other unlisted code gives
    // plain "(Unknown)" even when the name was asked for.
    return withName && type == adEmpty ? unknown + QStringLiteral(" (adEmpty)") : unknown;
}

// Any one sign is enough: the validation, the data type or the display format. A text field
// validated as "DATE" therefore gets the picker as well.
bool ShowDateTimePicker(const BVPField& field)
{
    const QString validate = field.FldValidate();
    return validate == QLatin1String("DATE") || validate == QLatin1String("TIME") ||
           IsDateTimeType(field.FldType()) || field.FldType() == adDBTimeWithFraction ||
           field.FldFormat() == QLatin1String("Date/Time");
}

// Tests the column names one after another and returns at the first match; an unknown column gives
// an empty text. Check columns return "True", "False" or empty, and the conditions for empty
// largely mirror FieldToggleRefused(), so that a box shown as inactive is also one that refuses a
// click.
QString FieldCellText(const BVPField& field, const QString& column, const FieldCellContext& context)
{
    const qint64 type = field.FldType();
    const bool updatable = IsFieldUpdatableForGrid(field);
    const bool searchable = IsSearchableType(type);
    if (Is(column, "FieldNameColumn"))
        return field.FldName();
    if (Is(column, "DataTypeColumn"))
        return DataTypeDescription(type, true);
    // Size 0 is shown as blank rather than as a number.
    if (Is(column, "ChrMaxLenColumn"))
        return field.FldSize() == 0 ? QString() : QString::number(field.FldSize());
    // In a custom view the column shows the field's SQL instead of its expression.
    if (Is(column, "ExpressionColumn"))
        return context.customView ? field.FldSQL() : field.FldExpression();
    if (Is(column, "DisplayAsColumn"))
        return field.FldCaption();
    if (Is(column, "AddColumn"))
        return updatable ? BoolText(field.FldAdd()) : QString();
    if (Is(column, "DefaultValueColumn"))
        return field.FldDefaultValue();
    if (Is(column, "PrimaryKeyColumn")) {
        // Comes before the type test, so a field already marked as key shows a ticked box even if
        // its type is no key type. An empty cell there would hide a key the user may still want to
        // uncheck.
        if (field.FldPrimaryKey())
            return True;
        if (!IsKeyType(type))
            return QString();
        const qint64 native = field.FldNativeType();
        // On MySQL these native types leave the box inactive although the ADO type passed the key
        // test. The native code is consulted only there.
        if (context.mySql && (native == 13 || native == 247 || native == 248))
            return QString();
        return False;
    }
    if (Is(column, "ListColumn"))
        return BoolText(field.FldList());
    if (Is(column, "ExportColumn"))
        return BoolText(field.FldExport());
    if (Is(column, "ViewColumn"))
        return BoolText(field.FldView());
    // An untagged field displays the first entry of ViewTagItems(), so the cell agrees with the
    // list offered for it.
    if (Is(column, "ViewAsColumn"))
        return field.FldViewTag().isEmpty() ? QStringLiteral("FORMATTED TEXT") : field.FldViewTag();
    // An auto-increment field keeps an active box even when it isn't updatable, the same exception
    // FieldToggleRefused() makes. The Add and Multi-Update columns have no such exception.
    if (Is(column, "EditColumn"))
        return !updatable && !field.FldAutoIncrement() ? QString() : BoolText(field.FldEdit());
    if (Is(column, "TitleColumn"))
        return field.FldTitle();
    if (Is(column, "ReadOnlyColumn"))
        return BoolText(field.FldReadOnly());
    // The stored tag "NO" is shown as blank, matching the empty first entry of EditTagItems().
    if (Is(column, "TagColumn"))
        return field.FldEditTag() == QLatin1String("NO") ? QString() : field.FldEditTag();
    if (Is(column, "SortColumn"))
        return BoolText(field.FldSort());
    if (Is(column, "AggregateColumn"))
        return field.FldAggregate();
    if (Is(column, "WidthColumn"))
        return field.FldWidth();
    if (Is(column, "WrapColumn"))
        return BoolText(field.FldWrap());
    if (Is(column, "BasicSearchColumn"))
        return QuickSearchType(type) ? BoolText(field.FldBasicSearch()) : QString();
    if (Is(column, "ExtSearchColumn"))
        return searchable ? BoolText(field.FldExtSearch()) : QString();
    if (Is(column, "PageColumn"))
        return QString::number(field.FldPageNo());
    if (Is(column, "SearchColumn"))
        return searchable ? BoolText(field.FldSearch()) : QString();
    if (Is(column, "SrchOprColumn"))
        return searchable ? field.FldSrchOpr() : QString();
    if (Is(column, "SrchDefaultColumn"))
        return searchable ? field.FldSrchDefault() : QString();
    if (Is(column, "SrchOpr2Column"))
        return searchable ? field.FldSrchOpr2() : QString();
    if (Is(column, "SrchDefault2Column"))
        return searchable ? field.FldSrchDefault2() : QString();
    if (Is(column, "MultiUpdateColumn"))
        return updatable ? BoolText(field.FldMultiUpdate()) : QString();
    if (Is(column, "AutoUpdateValueColumn"))
        return field.FldAutoUpdateValue();
    return QString();
}

// Works by column number, unlike FieldCellText(), so the order of the unsupported grid's column
// definitions must stay name, type, size.
QString UnsupportedCellText(const BVPField& field, int column)
{
    switch (column) {
    case 0:
        return field.FldName();
    case 1:
        return DataTypeDescription(field.FldType(), true);
    case 2:
        return field.FldSize() == 0 ? QString() : QString::number(field.FldSize());
    default:
        return QString();
    }
}

// Derived from the toggle table, so a column added there becomes a check column here, and in the
// model's data(), without a second list to maintain.
bool IsFieldCheckColumn(const QString& column)
{
    return !FieldToggleProperty(column).isEmpty();
}

// An empty result means the column is no check column; callers rely on that instead of a separate
// flag.
QString FieldToggleProperty(const QString& column)
{
    for (const auto& [name, property] : FieldToggleColumns) {
        if (Is(column, name))
            return QString::fromLatin1(property);
    }
    return QString();
}

// The aggregate column is missing from the table on purpose of its own rule, AcceptsAggregate();
// the model names it separately when it decides what is editable.
QString FieldEditProperty(const QString& column)
{
    for (const auto& [name, property] : EditColumns) {
        if (Is(column, name))
            return QString::fromLatin1(property);
    }
    return QString();
}

// No value means the toggle is allowed. Refusals for an unsuitable search type or a column without
// a box carry no text, while those for updatability and key type carry a message. Apart from the
// primary key, the direction doesn't matter: switching off is refused under the same condition as
// switching on.
std::optional<ToggleRefusal> FieldToggleRefused(const BVPField& field, const QString& column,
                                                bool on)
{
    const qint64 type = field.FldType();
    if (Is(column, "SearchColumn") || Is(column, "ExtSearchColumn")) {
        if (!IsSearchableType(type))
            return ToggleRefusal{0, QString(), true};
    } else if (Is(column, "BasicSearchColumn")) {
        if (!QuickSearchType(type))
            return ToggleRefusal{0, QString(), true};
    } else if (Is(column, "AddColumn") || Is(column, "MultiUpdateColumn")) {
        if (!IsUpdatableField(field))
            return ToggleRefusal{4, QStringLiteral("This field is not updatable."), false};
    } else if (Is(column, "EditColumn")) {
        if (!IsUpdatableField(field) && !field.FldAutoIncrement())
            return ToggleRefusal{4, QStringLiteral("This field is not updatable."), false};
    } else if (Is(column, "PrimaryKeyColumn")) {
        // Only turning a key on asks for a key type: a key of another type can be unchecked.
        if (on && !IsKeyType(type))
            return ToggleRefusal{3, QStringLiteral("This field should not be used as primary key."),
                                 false};
    } else if (!IsFieldCheckColumn(column)) {
        // Reached only by columns without a rule above. Check columns such as ListColumn or
        // WrapColumn pass this test and end up allowed for every field.
        return ToggleRefusal{0, QString(), true};
    }
    return std::nullopt;
}

// Covers the check columns except PrimaryKeyColumn, which can only be set field by field. It is a
// list of its own, so a new check column must be added here as well to take part.
bool IsFieldSetAllColumn(const QString& column)
{
    static const char* const columns[] = {
        "ListColumn", "ExportColumn",   "SortColumn",        "EditColumn",
        "AddColumn",  "SearchColumn",   "BasicSearchColumn", "ExtSearchColumn",
        "ViewColumn", "ReadOnlyColumn", "WrapColumn",        "MultiUpdateColumn",
    };
    return std::any_of(std::begin(columns), std::end(columns),
                       [&](const char* name) { return Is(column, name); });
}

// Tells whether setting a whole column may touch this field. It is stricter than a single click in
// one case: an auto-increment field that isn't updatable accepts a click in EditColumn but is
// passed over here. A column outside the set-all list gives false.
bool FieldSetAllApplies(const BVPField& field, const QString& column)
{
    const qint64 type = field.FldType();
    if (Is(column, "EditColumn") || Is(column, "AddColumn") || Is(column, "MultiUpdateColumn"))
        return IsUpdatableField(field);
    if (Is(column, "SearchColumn") || Is(column, "ExtSearchColumn"))
        return IsSearchableType(type);
    if (Is(column, "BasicSearchColumn"))
        return QuickSearchType(type);
    return Is(column, "ListColumn") || Is(column, "ExportColumn") || Is(column, "SortColumn") ||
           Is(column, "ViewColumn") || Is(column, "ReadOnlyColumn") || Is(column, "WrapColumn");
}

QString ViewUpdateHintText()
{
    return QStringLiteral(
        "Databases usually do not allow updates to a view, you need to perform updates on the "
        "individual tables.\r\nAlthough selecting this checkbox will force generation of the "
        "Add/Copy/Delete/Edit/Multi-Update pages,\r\nthese pages will not work if the view is "
        "not updatable or cannot be updated like a regular table.");
}

QString NoPrimaryKeyText()
{
    return QStringLiteral("If no primary key is defined, only add/list/search page will be "
                          "generated.");
}

QString PrimaryKeyUniqueText()
{
    return QStringLiteral("Please make sure the primary key is unique.");
}

// Builds the choices for both search conditions. An unsearchable type gets two empty lists. A
// required integer field without a lookup gets "USER SELECT", "=", "<>", "<", "<=", ">", ">=" and
// "BETWEEN"; a boolean that may be null gets "USER SELECT", "=", "<>", "IS NULL" and "IS NOT
// NULL".
SearchOperatorLists SearchOperators(const BVPField& field)
{
    const qint64 type = field.FldType();
    if (!IsSearchableType(type))
        return {};
    QStringList list{QStringLiteral("="), QStringLiteral("<>")};
    const QStringList compare{QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                              QStringLiteral(">="), QStringLiteral("BETWEEN")};
    const QStringList text{QStringLiteral("LIKE"), QStringLiteral("NOT LIKE"),
                           QStringLiteral("STARTS WITH"), QStringLiteral("ENDS WITH")};
    if (!IsBooleanType(type)) {
        list << compare;
        // A field of any non-boolean type gets the text operators if its lookup is complete
        // (table, link field and first display field) and sorting is allowed. One missing part
        // leaves a numeric field with comparisons only.
        const bool lookupSearch = !field.FldLinkTableName().isEmpty() &&
                                  !field.FldLinkFld().isEmpty() &&
                                  !field.FldLinkDispFld1().isEmpty() && field.FldAllowSort();
        if (IsTextType(type) || lookupSearch)
            list << text;
    }
    list.prepend(QStringLiteral("USER SELECT"));
    // The null tests make sense only where the column can hold null, so a required field doesn't
    // offer them.
    if (!field.FldNotNull())
        list << QStringLiteral("IS NULL") << QStringLiteral("IS NOT NULL");
    SearchOperatorLists lists;
    lists.first = list;
    lists.second = list;
    // The second list differs in two ways: "BETWEEN" is dropped, and an empty entry is put first,
    // so that having no second operator can be chosen. For the integer example both lists have
    // eight entries.
    lists.second.removeAll(QStringLiteral("BETWEEN"));
    lists.second.prepend(QString());
    return lists;
}

// Counting works on any type, and an empty value clears the aggregate, so both pass everywhere.
// For a numeric type the value isn't examined at all; it is expected to come from
// AggregateItems().
bool AcceptsAggregate(qint64 type, const QString& value)
{
    return IsNumericType(type) || value.isEmpty() || value == QLatin1String("COUNT");
}

QStringList ViewTagItems()
{
    return {QStringLiteral("FORMATTED TEXT"), QStringLiteral("IMAGE")};
}

QStringList EditTagItems()
{
    return {QString(),
            QStringLiteral("TEXT"),
            QStringLiteral("PASSWORD"),
            QStringLiteral("RADIO"),
            QStringLiteral("CHECKBOX"),
            QStringLiteral("SELECT"),
            QStringLiteral("TEXTAREA"),
            QStringLiteral("FILE"),
            QStringLiteral("HIDDEN")};
}

QStringList AggregateItems()
{
    return {QString(), QStringLiteral("TOTAL"), QStringLiteral("COUNT"), QStringLiteral("AVERAGE")};
}

// Returns old row numbers in their new order, the form FieldGridModel::Reorder() takes. Pages 2,
// 1, 2 with orders 5, 9, 3 give {1, 2, 0}: row 1 has the lowest page, and row 2 precedes row 0 by
// its order. No rows give an empty order, not a failure.
std::optional<std::vector<int>> PageNoSortOrder(const std::vector<PageSortRow>& rows)
{
    std::vector<int> pages(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The texts are parsed before sorting starts, and a single one that isn't a number cancels
        // the whole sort, so rows are never ordered by half-read pages.
        if (!platform::TryTextToInt(rows[i].pageText, pages[i]))
            return std::nullopt;
    }
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort leaves rows that agree in both page and order in their present
    // sequence.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (pages[size_t(a)] != pages[size_t(b)])
            return pages[size_t(a)] < pages[size_t(b)];
        return rows[size_t(a)].order < rows[size_t(b)].order;
    });
    return order;
}

QString NotAnIntegerText(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

} // namespace brimvale::configuration
