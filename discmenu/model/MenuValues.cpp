#include "discmenu/model/MenuValues.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/TypedText.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"

namespace MenuBase {

using EditorBase::AttributeChangeInfo;
using EditorBase::Node;
using EditorBase::VariantValue;

namespace {

template <class T>
void Record(Node* node, T& field, const T& value, const char16_t* name, int mergeMode,
            VariantValue (*make)(T))
{
    if (field == value) {
        return;
    }
    AttributeChangeInfo* change = node->BeginAttributeChange(name, make(field).Get());
    field = value;
    node->EndAttributeChange(change, make(field).Get(), mergeMode);
}

VariantValue MakeText(UnicodeString text)
{
    return DrawingBase::TextValue(text);
}

} // namespace

void SetRecorded(Node* node, int& field, int value, const char16_t* name, int mergeMode)
{
    Record<int>(node, field, value, name, mergeMode, &DrawingBase::IntValue);
}

void SetRecorded(Node* node, bool& field, bool value, const char16_t* name, int mergeMode)
{
    Record<bool>(node, field, value, name, mergeMode, &DrawingBase::BoolValue);
}

void SetRecorded(Node* node, double& field, double value, const char16_t* name, int mergeMode)
{
    Record<double>(node, field, value, name, mergeMode, &DrawingBase::RealValue);
}

void SetRecorded(Node* node, UnicodeString& field, const UnicodeString& value, const char16_t* name,
                 int mergeMode)
{
    Record<UnicodeString>(node, field, value, name, mergeMode, &MakeText);
}

bool TextHoldsInt(const UnicodeString& text, int& value)
{
    // The scanner leaves its output alone when the text holds no number: two different
    // starting values agree afterwards only when a number was read.
    int first = 0;
    int second = 1;
    EditorBase::TextToInt(text, first);
    EditorBase::TextToInt(text, second);
    if (first != second) {
        return false;
    }
    value = first;
    return true;
}

bool ReadText(const XML::XMLNodeWrapper& element, const char16_t* name, UnicodeString& value)
{
    return DrawingBase::ReadAttributeText(element, name, value);
}

bool ReadInt(const XML::XMLNodeWrapper& element, const char16_t* name, int& value)
{
    UnicodeString text;
    if (!ReadText(element, name, text)) {
        return false;
    }
    EditorBase::TextToInt(text, value);
    return true;
}

bool ReadIntOr(const XML::XMLNodeWrapper& element, const char16_t* name, int fallback, int& value)
{
    UnicodeString text;
    if (!ReadText(element, name, text)) {
        return false;
    }
    int read = fallback;
    EditorBase::TextToInt(text, read);
    value = read;
    return true;
}

bool ReadBool(const XML::XMLNodeWrapper& element, const char16_t* name, bool& value)
{
    UnicodeString text;
    if (!ReadText(element, name, text)) {
        return false;
    }
    EditorBase::TextToBool(text, value);
    return true;
}

bool ReadDouble(const XML::XMLNodeWrapper& element, const char16_t* name, double& value)
{
    UnicodeString text;
    if (!ReadText(element, name, text)) {
        return false;
    }
    EditorBase::TextToDouble(text, value);
    return true;
}

void WriteInt(XML::XMLNodeWrapper element, const char16_t* name, int value)
{
    element.SetAttributeValue(name, value);
}

void WriteDouble(XML::XMLNodeWrapper element, const char16_t* name, double value)
{
    element.SetAttributeValue(name, value);
}

void WriteBool(XML::XMLNodeWrapper element, const char16_t* name, bool value)
{
    element.SetAttributeValue(name, DrawingBase::BoolValue(value).Get());
}

void WriteText(XML::XMLNodeWrapper element, const char16_t* name, const UnicodeString& value)
{
    element.SetAttributeValue(name, value.c_str());
}

UnicodeString NodeXmlText(const XML::XMLNodeWrapper& node)
{
    UnicodeString result;
    if (!node.IsValid()) {
        return result;
    }
    Com::Bstr text;
    if (node.GetXML(text.Out())) {
        result = EditorBase::BstrText(text.Get());
    }
    return result;
}

bool AppendXmlText(XML::XMLNodeWrapper element, const UnicodeString& text)
{
    if (text.IsEmpty() || !element.IsValid()) {
        return false;
    }
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(text.c_str())) {
        return false;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    return root.IsValid() && element.AppendNode(root).IsValid();
}

} // namespace MenuBase
