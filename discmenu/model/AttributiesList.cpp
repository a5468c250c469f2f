/*
 * Keeps named values in two parallel vectors, where the same position in both belongs to one
 * entry, and moves them to and from the attributes of an XML element. Lookups scan for an exact
 * name match. Load and CopyFrom add their entries through Set, so a repeated name overwrites the
 * earlier value and the vectors stay equally long.
 */
#include "discmenu/model/AttributiesList.h"

#include "discmenu/model/PathConverter.h"
#include "discmenu/model/TypedText.h"

#include "platform/com/ComBstr.h"

namespace EditorBase {

void AttributiesList::Set(const UnicodeString& name, const VARIANT& value)
{
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            values_[i] = VariantValue(value);
            return;
        }
    }
    names_.push_back(name);
    values_.emplace_back(value);
}

void AttributiesList::Save(const XML::XMLNodeWrapper& element, PathConverter* converter) const
{
    XML::XMLNodeWrapper target = element;
    for (size_t i = 0; i < names_.size(); ++i) {
        UnicodeString text = VariantToTypedText(values_[i].Get());
        // The prefix is stripped from a copy, so text that is not a path, or any text when there
        // is no converter, is written as it stands.
        UnicodeString path = text;
        if (converter && StripPathPrefix(path)) {
            text = MakePathText(converter->ToRelative(path));
        }
        target.SetAttributeValue(AddListAttributePrefix(names_[i]).c_str(), text.c_str());
    }
}

bool AttributiesList::Load(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    // The list is not cleared here: entries already present stay unless an attribute of the same
    // name replaces them.
    if (!element.IsValid()) {
        return false;
    }
    int count = element.GetAttributesCount();
    for (int i = 0; i < count; ++i) {
        Com::Bstr nameText;
        Com::Bstr valueText;
        bool read =
            element.GetAttributeName(i, nameText.Out()) && element.GetAttributeValue(i, valueText.Out());
        UnicodeString name = BstrText(nameText.Get());
        UnicodeString text = BstrText(valueText.Get());
        // An attribute that cannot be used is passed over and the loop goes on, so it does not
        // change the result.
        if (!read || !StripListAttributePrefix(name)) {
            continue;
        }
        VariantValue value;
        if (!TypedTextToVariant(text, value.Out())) {
            continue;
        }
        UnicodeString path = text;
        // The parsed value is replaced by a string with the absolute path, put back into path text
        // by MakePathText.
        if (converter && value.Type() == VT_BSTR && StripPathPrefix(path)) {
            SetStringVariant(value.Out(), MakePathText(converter->ToAbsolute(path)));
        }
        Set(name, value.Get());
    }
    return true;
}

VariantValue AttributiesList::Get(const UnicodeString& name) const
{
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return values_[i];
        }
    }
    return VariantValue();
}

UnicodeString AttributiesList::GetName(int index) const
{
    return index >= 0 && index < GetCount() ? names_[static_cast<size_t>(index)] : UnicodeString();
}

VariantValue AttributiesList::GetValue(int index) const
{
    return index >= 0 && index < GetCount() ? values_[static_cast<size_t>(index)] : VariantValue();
}

void AttributiesList::Clear()
{
    names_.clear();
    values_.clear();
}

void AttributiesList::CopyFrom(const AttributiesList& other)
{
    // Without this check, Clear would empty the source before it is read.
    if (&other == this) {
        return;
    }
    Clear();
    for (int i = 0; i < other.GetCount(); ++i) {
        Set(other.names_[static_cast<size_t>(i)], other.values_[static_cast<size_t>(i)].Get());
    }
}

} // namespace EditorBase
