/*
 * Decides which database fields a field list may offer, by testing a field's type code, attributes
 * and lookup settings. Each predicate turns down a null field before reading it. The type tests
 * are bit lookups in sets combined at compile time. IsOtherUpdatableValueField alone reads the
 * current field; the others that take it do so to fit TCheckFieldFunc.
 */
#include "shell/FieldTypeSets.h"

#include "engine/BVPField.h"

namespace brimvale::shell
{

using namespace fieldtypes;

namespace
{

constexpr FieldTypeSet ValueTypes = DateTimeTypes | BooleanTypes | TextTypes | NumericTypes;
constexpr FieldTypeSet BoolTextNumericTypes = BooleanTypes | TextTypes | NumericTypes;

// Takes a reference, so a caller must rule out a null field first; the operand before the call
// does that in each predicate.
bool IsUpdatable(const BVPField& field)
{
    return IsUpdatableAttr(field.FldAttributes());
}

} // namespace

bool IsNumericField(const BVPFieldPtr& field, const BVPFieldPtr&)
{
    return field && NumericTypes.Contains(field->FldType());
}

bool IsTextField(const BVPFieldPtr& field, const BVPFieldPtr&)
{
    return field && TextTypes.Contains(field->FldType());
}

bool IsUpdatableNumericField(const BVPFieldPtr& field, const BVPFieldPtr& currentField)
{
    return IsNumericField(field, currentField) && IsUpdatable(*field);
}

bool IsUpdatableBoolTextNumericField(const BVPFieldPtr& field, const BVPFieldPtr&)
{
    return field && BoolTextNumericTypes.Contains(field->FldType()) && IsUpdatable(*field);
}

bool IsUpdatableMemoField(const BVPFieldPtr& field, const BVPFieldPtr&)
{
    if (!field || !IsUpdatable(*field))
        return false;
    const qint64 type = field->FldType();
    // A plain text type counts as a memo only without a size: adVarWChar of size 50 fails, of size
    // 0 it passes.
    return MemoTypes.Contains(type) || (TextTypes.Contains(type) && field->FldSize() == 0);
}

bool IsRegistrationField(const BVPFieldPtr& field, const BVPFieldPtr&)
{
    return field && field->FldRegister();
}

bool IsLinkableField(const BVPFieldPtr& field, const BVPFieldPtr&)
{
    if (!field)
        return false;
    const qint64 type = field->FldType();
    return !BinaryTypes.Contains(type) && !UnsupportedTypes.Contains(type);
}

bool IsOtherUpdatableValueField(const BVPFieldPtr& field, const BVPFieldPtr& currentField)
{
    if (!field || !ValueTypes.Contains(field->FldType()) || !IsUpdatable(*field))
        return false;
    return !currentField || field->FldName() != currentField->FldName();
}

bool IsValueField(const BVPFieldPtr& field, const BVPFieldPtr&)
{
    return field && ValueTypes.Contains(field->FldType());
}

bool IsTableLookupField(const BVPFieldPtr& field, const BVPFieldPtr&)
{
    if (!field || field->FldLookupType() != QLatin1String("Table") ||
        field->FldLinkTableName().isEmpty())
        return false;
    const QString tag = field->FldEditTag();
    if (tag == QLatin1String("SELECT") || tag == QLatin1String("RADIO") ||
        tag == QLatin1String("CHECKBOX"))
        return true;
    // A text box qualifies only with forced selection; any other edit tag ends here as false.
    return tag == QLatin1String("TEXT") && field->FldForceSelection();
}

bool IsPrimaryKey(const BVPFieldPtr& field)
{
    return field && field->FldPrimaryKey();
}

} // namespace brimvale::shell
