#include "discmenu/model/Translation.h"

#include "discmenu/model/TypedText.h"

#include "platform/com/ComBstr.h"
#include "timeline/model/XMLReading.h"

namespace EditorBase {

using TimeLineEditing::XMLReading::ReadText;

namespace {

VariantValue StringValue(const UnicodeString& text)
{
    VariantValue value;
    SetStringVariant(value.Out(), text);
    return value;
}

// The value as text: strings as they are, other types through the standard conversion.
UnicodeString TextOf(const VARIANT& value)
{
    if (value.vt == VT_BSTR) {
        return BstrText(value.bstrVal);
    }
    VariantValue text;
    if (FAILED(VariantChangeType(text.Out(), &value, 0, VT_BSTR))) {
        return UnicodeString();
    }
    return BstrText(text.Get().bstrVal);
}

} // namespace

Translation::Translation(const Translation& prototype) : Node(prototype)
{
    if (prototype.texts_) {
        for (const Entry& entry : *prototype.texts_) {
            SetText(entry.first, entry.second);
        }
    }
}

int Translation::IndexOf(const UnicodeString& key) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if ((*texts_)[static_cast<size_t>(i)].first == key) {
            return i;
        }
    }
    return -1;
}

void Translation::SetLanguage(const UnicodeString& language)
{
    if (language == language_) {
        return;
    }
    AttributeChangeInfo* change = BeginAttributeChange(u"language", StringValue(language_).Get());
    language_ = language;
    EndAttributeChange(change, StringValue(language_).Get(), 1);
}

void Translation::SetText(const UnicodeString& key, const UnicodeString& value)
{
    if (!texts_) {
        texts_ = std::make_unique<std::vector<Entry>>();
    }
    int index = IndexOf(key);
    UnicodeString old = index >= 0 ? (*texts_)[static_cast<size_t>(index)].second : UnicodeString();
    AttributeChangeInfo* change = BeginAttributeChange(key, StringValue(old).Get());
    index = IndexOf(key);
    if (index >= 0) {
        (*texts_)[static_cast<size_t>(index)].second = value;
    } else {
        texts_->emplace_back(key, value);
    }
    EndAttributeChange(change, StringValue(value).Get(), 0);
}

void Translation::SetTextAt(int index, const UnicodeString& value)
{
    if (index < 0 || index >= GetCount()) {
        return;
    }
    UnicodeString key = (*texts_)[static_cast<size_t>(index)].first;
    SetText(key, value);
}

bool Translation::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"language") {
        SetLanguage(TextOf(value));
        return true;
    }
    if (HasKey(name)) {
        SetText(name, TextOf(value));
        return true;
    }
    return Node::SetAttribute(name, value);
}

Node* Translation::Clone() const
{
    return new Translation(*this);
}

UnicodeString Translation::GetText(const UnicodeString& key) const
{
    int index = IndexOf(key);
    return index >= 0 ? (*texts_)[static_cast<size_t>(index)].second : UnicodeString();
}

bool Translation::HasKey(const UnicodeString& key) const
{
    return IndexOf(key) >= 0;
}

int Translation::GetCount() const
{
    return texts_ ? static_cast<int>(texts_->size()) : 0;
}

UnicodeString Translation::GetKeyAt(int index) const
{
    return index >= 0 && index < GetCount() ? (*texts_)[static_cast<size_t>(index)].first : UnicodeString();
}

UnicodeString Translation::GetValueAt(int index) const
{
    return index >= 0 && index < GetCount() ? (*texts_)[static_cast<size_t>(index)].second : UnicodeString();
}

void Translation::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    if (!element.IsValid() || !texts_) {
        return;
    }
    XML::XMLNodeWrapper parent = element;
    parent.SetAttributeValue(u"language", language_.c_str());
    for (const Entry& entry : *texts_) {
        XML::XMLNodeWrapper child = parent.AppendNode(u"Text");
        child.SetAttributeValue(u"key", entry.first.c_str());
        child.SetAttributeValue(u"value", entry.second.c_str());
    }
}

bool Translation::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    if (!element.IsValid()) {
        return false;
    }
    if (!texts_) {
        texts_ = std::make_unique<std::vector<Entry>>();
    }
    int count = element.GetNodesCount();
    for (int i = 0; i < count; ++i) {
        XML::XMLNodeWrapper child = element.GetNode(i);
        Com::Bstr nodeName;
        bool isText = child.GetNodeName(nodeName.Out()) && BstrText(nodeName.Get()) == u"Text";
        UnicodeString key;
        if (!isText || !ReadText(child, u"key", key)) {
            continue;
        }
        UnicodeString value;
        ReadText(child, u"value", value);
        SetText(key, value);
    }
    UnicodeString language;
    if (ReadText(element, u"language", language)) {
        SetLanguage(language);
    }
    return true;
}

} // namespace EditorBase
