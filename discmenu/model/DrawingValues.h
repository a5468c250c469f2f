#pragma once

// Small helpers the drawing objects share: owned VARIANTs of one type for change records and
// attributes, reading a VARIANT as a number or text, and reading an element's attribute as text,
// with the number scanners of the typed-text codec.

#include "discmenu/model/TypedText.h"
#include "discmenu/model/VariantValue.h"

#include "foundation/xml/XMLNodeWrapper.h"

namespace DrawingBase {

EditorBase::VariantValue RealValue(double value);
EditorBase::VariantValue IntValue(int value);
EditorBase::VariantValue BoolValue(bool value);
EditorBase::VariantValue TextValue(const UnicodeString& text);

// The value converted to the type; 0 or empty when it does not convert.
double VariantToDouble(const VARIANT& value);
int VariantToInt(const VARIANT& value);
bool VariantToBool(const VARIANT& value);
UnicodeString VariantToText(const VARIANT& value);

// True when the element has the attribute; its text in text.
bool ReadAttributeText(const XML::XMLNodeWrapper& element, const WCHAR* name, UnicodeString& text);
// True when the element has the attribute. The number of its text in value, or fallback when the
// text holds no number.
bool ReadAttributeDouble(const XML::XMLNodeWrapper& element, const WCHAR* name, double& value,
                         double fallback);
bool ReadAttributeInt(const XML::XMLNodeWrapper& element, const WCHAR* name, int& value, int fallback);

// The attribute as a typed VARIANT (VT_R8, VT_I4, VT_BOOL, text).
void WriteReal(XML::XMLNodeWrapper element, const WCHAR* name, double value);
void WriteInt(XML::XMLNodeWrapper element, const WCHAR* name, int value);
void WriteText(XML::XMLNodeWrapper element, const WCHAR* name, const UnicodeString& value);
// A real as "%lf" text (six decimals).
void WriteFixed(XML::XMLNodeWrapper element, const WCHAR* name, double value);

} // namespace DrawingBase
