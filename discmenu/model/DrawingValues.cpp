/*
 * Moves numbers, flags and text between C++ values, VARIANTs and XML attributes. The value makers
 * feed both change records and the typed writers, and the VARIANT readers take a matching type
 * directly and otherwise go through ChangeTo. The attribute readers build on ReadAttributeText,
 * which alone decides whether an attribute is present.
 */
#include "discmenu/model/DrawingValues.h"

#include "platform/com/ComBstr.h"

namespace DrawingBase {

using EditorBase::VariantValue;

VariantValue RealValue(double value)
{
    VariantValue v;
    VARIANT* out = v.Out();
    out->vt = VT_R8;
    out->dblVal = value;
    return v;
}

VariantValue IntValue(int value)
{
    VariantValue v;
    VARIANT* out = v.Out();
    out->vt = VT_I4;
    out->lVal = value;
    return v;
}

VariantValue BoolValue(bool value)
{
    VariantValue v;
    VARIANT* out = v.Out();
    out->vt = VT_BOOL;
    // Automation's true is -1, not 1, so the bool is mapped instead of assigned.
    out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VariantValue TextValue(const UnicodeString& text)
{
    VariantValue v;
    EditorBase::SetStringVariant(v.Out(), text);
    return v;
}

namespace {

// Converts into a separate VARIANT, so the caller's value keeps its type. The result in out may be
// read only after a true return.
bool ChangeTo(const VARIANT& value, VARTYPE type, VariantValue& out)
{
    return SUCCEEDED(VariantChangeType(out.Out(), &value, 0, type));
}

} // namespace

double VariantToDouble(const VARIANT& value)
{
    if (value.vt == VT_R8) {
        return value.dblVal;
    }
    VariantValue out;
    return ChangeTo(value, VT_R8, out) ? out.Get().dblVal : 0.0;
}

int VariantToInt(const VARIANT& value)
{
    if (value.vt == VT_I4) {
        return value.lVal;
    }
    VariantValue out;
    // Conversion rounds instead of truncating, so a real 2.6 gives 3. A real of 3e9 overflows the
    // 32-bit type, fails and gives 0.
    return ChangeTo(value, VT_I4, out) ? out.Get().lVal : 0;
}

bool VariantToBool(const VARIANT& value)
{
    if (value.vt == VT_BOOL) {
        return value.boolVal != VARIANT_FALSE;
    }
    // Other types count as true when their integer form is nonzero: 2 is true, while a real 0.4
    // rounds to 0 and is false.
    return VariantToInt(value) != 0;
}

UnicodeString VariantToText(const VARIANT& value)
{
    if (value.vt == VT_BSTR) {
        return EditorBase::BstrText(value.bstrVal);
    }
    VariantValue out;
    return ChangeTo(value, VT_BSTR, out) ? EditorBase::BstrText(out.Get().bstrVal) : UnicodeString();
}

bool ReadAttributeText(const XML::XMLNodeWrapper& element, const WCHAR* name, UnicodeString& text)
{
    Com::Bstr value;
    bool found = element.GetAttributeValue(name, value.Out(), nullptr);
    if (found) {
        text = EditorBase::BstrText(value.Get());
    }
    return found;
}

bool ReadAttributeDouble(const XML::XMLNodeWrapper& element, const WCHAR* name, double& value,
                         double fallback)
{
    UnicodeString text;
    // A missing attribute leaves value untouched, so callers can keep their own default.
    if (!ReadAttributeText(element, name, text)) {
        return false;
    }
    // Preset because the scanner's outcome is not checked; text without a number ends up as the
    // fallback.
    double read = fallback;
    EditorBase::TextToDouble(text, read);
    value = read;
    return true;
}

bool ReadAttributeInt(const XML::XMLNodeWrapper& element, const WCHAR* name, int& value, int fallback)
{
    UnicodeString text;
    if (!ReadAttributeText(element, name, text)) {
        return false;
    }
    int read = fallback;
    EditorBase::TextToInt(text, read);
    value = read;
    return true;
}

void WriteReal(XML::XMLNodeWrapper element, const WCHAR* name, double value)
{
    element.SetAttributeValue(name, RealValue(value).Get());
}

void WriteInt(XML::XMLNodeWrapper element, const WCHAR* name, int value)
{
    element.SetAttributeValue(name, IntValue(value).Get());
}

void WriteText(XML::XMLNodeWrapper element, const WCHAR* name, const UnicodeString& value)
{
    element.SetAttributeValue(name, value.c_str());
}

void WriteFixed(XML::XMLNodeWrapper element, const WCHAR* name, double value)
{
    // Passes ready-made text, unlike WriteReal, which leaves the formatting of the number to the
    // XML layer.
    element.SetAttributeValue(name, EditorBase::DoubleToText(value).c_str());
}

} // namespace DrawingBase
