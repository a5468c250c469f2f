#pragma once

// The typed-text codec of the menu model: how a VARIANT value becomes an XML attribute text with
// a four-character type prefix and back, the number conversions under it (scanned as "%d", "%u"
// and "%lf" scan, written as they print, always with a point), the path marker "$PH:" and the
// attribute-name prefix "mtd_" of a node's free attributes.
//
//   VT_I1 "$S1:"   VT_UI1 "$U1:"   VT_I2 "$S2:"   VT_UI2 "$U2:"   VT_I4 "$S4:"   VT_UI4 "$U4:"
//   VT_INT "$SI:"  VT_UINT "$UI:"  VT_R4 "$R4:"   VT_R8 "$R8:"    VT_BSTR "$BR:" VT_BOOL "$BL:"
//   a VT_BSTR that already begins with "$PH:" is written as it is, and read back whole.
//
// VT_UI4 is written in its signed form (4294967295 appears as -1) and read unsigned, as stored
// documents carry it. Reals are written in full fixed-point form with six decimals, however long
// that is, so every value reads back. An empty string is written as the bare "$BR:" and reads
// back as an empty string.

#include "platform/com/OleAuto.h"
#include "platform/vcl/UnicodeString.h"

namespace EditorBase {

UnicodeString IntToText(int value);
UnicodeString UIntToText(unsigned value);
UnicodeString ShortToText(short value);
UnicodeString UShortToText(unsigned short value);
UnicodeString CharToText(signed char value);
UnicodeString ByteToText(unsigned char value);
UnicodeString FloatToText(float value);
UnicodeString DoubleToText(double value);

// False for an empty text. Otherwise true; value changes only when the text begins with a
// number (leading white space skipped, anything after the number ignored). The narrow readers
// keep the low bits of the 32-bit reading, the float reader narrows the double one.
bool TextToInt(const UnicodeString& text, int& value);
bool TextToUInt(const UnicodeString& text, unsigned& value);
bool TextToShort(const UnicodeString& text, short& value);
bool TextToUShort(const UnicodeString& text, unsigned short& value);
bool TextToChar(const UnicodeString& text, signed char& value);
bool TextToByte(const UnicodeString& text, unsigned char& value);
bool TextToFloat(const UnicodeString& text, float& value);
bool TextToDouble(const UnicodeString& text, double& value);
// "%d", true for any number but 0; the same rules as TextToInt.
bool TextToBool(const UnicodeString& text, bool& value);

// The prefixed text of the value; empty for a type without a prefix.
UnicodeString VariantToTypedText(const VARIANT& value);
// The type comes from the prefix. value is cleared first and, on success, holds the type of the
// prefix; a number part that the text does not hold is 0. False for a text shorter than the
// prefix, an unknown prefix, or a number prefix with nothing after it.
bool TypedTextToVariant(const UnicodeString& text, VARIANT* value);
// The text is a plain number or string of value's type (VARIANT type numbers 2, 3, 4, 5, 8,
// 11, 16, 17, 18, 19, 22, 23), without a prefix; false for any other type, 0 included.
// value must be a valid VARIANT; it is cleared first. On failure it is left empty.
bool TextToVariantOfType(const UnicodeString& text, VARIANT* value);
// The same with the type given apart (the "vtype" attribute of a property).
bool TextToVariantOfType(const UnicodeString& text, VARTYPE type, VARIANT* value);

// The path marker "$PH:".
bool IsPathText(const UnicodeString& text);
// "$PH:" in front of a non-empty text; an empty text stays empty.
UnicodeString MakePathText(const UnicodeString& text);
// When text begins with "$PH:": removes it and answers whether anything is left. Otherwise
// false, text unchanged.
bool StripPathPrefix(UnicodeString& text);

// The same three for the attribute-name prefix "mtd_" of free node attributes.
bool HasListAttributePrefix(const UnicodeString& name);
UnicodeString AddListAttributePrefix(const UnicodeString& name);
bool StripListAttributePrefix(UnicodeString& name);

// A BSTR as text (a null BSTR is empty; embedded zeros kept).
UnicodeString BstrText(BSTR text);
// A new VT_BSTR of text in value (cleared first).
void SetStringVariant(VARIANT* value, const UnicodeString& text);

} // namespace EditorBase
