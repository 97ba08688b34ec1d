#pragma once

#include "engine/AdoTypes.h"
#include "engine/BVPFwd.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace brimvale::shell
{

// A set of ADO data type codes (FldType). Only codes 0..255 can be members; any other code is
// in no set.
class FieldTypeSet
{
public:
    constexpr FieldTypeSet() = default;
    constexpr FieldTypeSet(std::initializer_list<int> codes)
    {
        for (const int code : codes)
            if (code >= 0 && code < 256)
                m_bits[size_t(code / 64)] |= std::uint64_t(1) << (code % 64);
    }
    constexpr bool Contains(qint64 code) const
    {
        return code >= 0 && code < 256 && (m_bits[size_t(code / 64)] >> (code % 64)) & 1;
    }
    constexpr FieldTypeSet operator|(const FieldTypeSet& other) const
    {
        FieldTypeSet result;
        for (size_t i = 0; i < m_bits.size(); ++i)
            result.m_bits[i] = m_bits[i] | other.m_bits[i];
        return result;
    }

private:
    std::array<std::uint64_t, 4> m_bits{};
};

namespace fieldtypes
{
using namespace brimvale::engine::ado;

// clang-format off
inline constexpr FieldTypeSet TextTypes{
    adBSTR, adGUID, adChar, adWChar, adVarChar, adLongVarChar, adVarWChar, adLongVarWChar};
inline constexpr FieldTypeSet MemoTypes{adLongVarChar, adLongVarWChar};
inline constexpr FieldTypeSet NumericTypes{
    adSmallInt, adInteger, adSingle, adDouble, adCurrency, adDecimal, adTinyInt,
    adUnsignedTinyInt, adUnsignedSmallInt, adUnsignedInt, adBigInt, adUnsignedBigInt, adNumeric,
    adVarNumeric};
inline constexpr FieldTypeSet BinaryTypes{adBinary, adVarBinary, adLongVarBinary};
inline constexpr FieldTypeSet DateTimeTypes{
    adDate, adDBDate, adDBTime, adDBTimeStamp, adDBTimeStampOffset};
// The date-time types and the time with fraction (the date picker's types).
inline constexpr FieldTypeSet DateTimeTypes2 = DateTimeTypes | FieldTypeSet{adDBTimeWithFraction};
inline constexpr FieldTypeSet BooleanTypes{adBoolean};
inline constexpr FieldTypeSet UnsupportedTypes{
    adEmpty, adIDispatch, adError, adVariant, adIUnknown, adUserDefined};
// The types a primary key field may have.
inline constexpr FieldTypeSet KeyTypes{
    adSmallInt, adInteger, adSingle, adDouble, adBSTR, adDecimal, adTinyInt, adUnsignedTinyInt,
    adUnsignedSmallInt, adUnsignedInt, adBigInt, adUnsignedBigInt, adGUID, adChar, adWChar,
    adNumeric, adVarChar, adVarWChar};
// clang-format on
} // namespace fieldtypes

// Whether field attribute bits (FldAttributes) say the field can be written: updatable or
// unknown-updatable.
constexpr bool IsUpdatableAttr(qint64 attributes)
{
    return (attributes & (brimvale::engine::ado::adFldUpdatable |
                          brimvale::engine::ado::adFldUnknownUpdatable)) != 0;
}

// A field predicate for the field lists: the field to test and the current field (either may
// be null; a null field to test is never accepted).
using TCheckFieldFunc =
    std::function<bool(const BVPFieldPtr& field, const BVPFieldPtr& currentField)>;

// Type in NumericTypes.
bool IsNumericField(const BVPFieldPtr& field, const BVPFieldPtr& currentField);
// Type in TextTypes.
bool IsTextField(const BVPFieldPtr& field, const BVPFieldPtr& currentField);
// IsNumericField and updatable.
bool IsUpdatableNumericField(const BVPFieldPtr& field, const BVPFieldPtr& currentField);
// Type in BooleanTypes, TextTypes or NumericTypes, and updatable.
bool IsUpdatableBoolTextNumericField(const BVPFieldPtr& field, const BVPFieldPtr& currentField);
// Updatable, and a memo type or a text type without size (FldSize 0).
bool IsUpdatableMemoField(const BVPFieldPtr& field, const BVPFieldPtr& currentField);
// FldRegister.
bool IsRegistrationField(const BVPFieldPtr& field, const BVPFieldPtr& currentField);
// Neither a binary nor an unsupported type.
bool IsLinkableField(const BVPFieldPtr& field, const BVPFieldPtr& currentField);
// A date-time, Boolean, text or numeric type, updatable, and a name other than the current
// field's (respecting case; any name differs when there is no current field).
bool IsOtherUpdatableValueField(const BVPFieldPtr& field, const BVPFieldPtr& currentField);
// A date-time, Boolean, text or numeric type.
bool IsValueField(const BVPFieldPtr& field, const BVPFieldPtr& currentField);
// A lookup of type "Table" with a link table, edited as "SELECT", "RADIO" or "CHECKBOX", or as
// "TEXT" with forced selection.
bool IsTableLookupField(const BVPFieldPtr& field, const BVPFieldPtr& currentField);

// FldPrimaryKey; false for a null field.
bool IsPrimaryKey(const BVPFieldPtr& field);

} // namespace brimvale::shell
