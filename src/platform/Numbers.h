#pragma once

#include <QString>

namespace brimvale::platform
{

// Numbers, Booleans and versions as texts.

// The value of a hexadecimal digit (either case); -1 for any other character.
int HexDigit(QChar c);

// Up to four dot-separated numbers at the start of the text: a*100000000 + b*1000000 +
// c*10000 + d. Parts are not range-checked (1.100.0.0 equals 2.0.0.0). 0 when the text does
// not begin with a digit. Works in 64 bits; a result beyond that saturates at the maximum.
qint64 VersionToInt(const QString& text);

QString BoolToText(bool value); // "True" / "False"
// True for "True" in any letter case and for any integer text (IsInteger) except exactly "0".
bool TextToBool(const QString& text);

// The integer conversion used throughout: leading blanks, optional sign, decimal digits or
// hexadecimal digits after "$" or "0x"; nothing after the number. Decimal values must fit in
// 32 bits; hexadecimal ones may use all 32 bits ("$FFFFFFFF" is -1).
bool TryTextToInt(const QString& text, int& value);
// The same rules over 64 bits.
bool TryTextToInt64(const QString& text, qint64& value);
bool IsInteger(const QString& text);
// Leading blanks, optional sign, digits with "." as decimal point, optional exponent.
bool IsFloat(const QString& text);
bool TryTextToFloat(const QString& text, double& value);
// The value of the longest prefix that IsInteger accepts, growing one character at a time
// and stopping at the first prefix that is not an integer; 0 when none ("-5" and " 7" give 0).
int LeadingInt(const QString& text);
int IntIdentity(int value);

} // namespace brimvale::platform
