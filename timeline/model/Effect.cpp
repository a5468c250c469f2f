#include "timeline/model/Effect.h"

#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include <cstring>
#include <utility>

namespace TimeLineEditing {

using namespace XMLReading;

namespace {

// The value of a "Property" text read as the given variant type; a type without a text form
// gives an empty variant. A text that does not scan gives zero of its type.
Com::Variant VariantFromText(VARTYPE type, const UnicodeString& text)
{
    Com::Variant value;
    const WCHAR* s = text.c_str();
    int64_t i = 0;
    uint64_t u = 0;
    switch (type) {
    case VT_I2:
    case VT_BOOL:
        ScanInt64(s, i);
        value.vt = type;
        value.iVal = static_cast<SHORT>(static_cast<uint16_t>(static_cast<uint64_t>(i)));
        break;
    case VT_I4:
    case VT_INT:
        ScanInt64(s, i);
        value.vt = type;
        value.lVal = static_cast<LONG>(static_cast<uint32_t>(static_cast<uint64_t>(i)));
        break;
    case VT_R4: {
        float f = 0;
        ScanFloat(s, f);
        value.vt = VT_R4;
        value.fltVal = f;
        break;
    }
    case VT_R8: {
        double d = 0;
        ScanDouble(s, d);
        value.vt = VT_R8;
        value.dblVal = d;
        break;
    }
    case VT_BSTR:
        value.bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.Length()));
        if (value.bstrVal) {
            value.vt = VT_BSTR;
        }
        break;
    case VT_UI2:
        ScanUInt64(s, u);
        value.vt = VT_UI2;
        value.uiVal = static_cast<USHORT>(u);
        break;
    case VT_UI4:
    case VT_UINT:
        ScanUInt64(s, u);
        value.vt = type;
        value.ulVal = static_cast<ULONG>(u);
        break;
    case VT_I8:
        ScanInt64(s, i);
        value.vt = VT_I8;
        value.llVal = i;
        break;
    case VT_UI8:
        ScanUInt64(s, u);
        value.vt = VT_UI8;
        value.ullVal = u;
        break;
    default:
        break;
    }
    return value;
}

} // namespace

bool Effect::Property::HasName(const WCHAR* name) const
{
    if (!name_ || !name) {
        return !name_ && !name;
    }
    return name_.View() == std::u16string_view(name);
}

Effect::Effect(TimeLineObject* owner) : mask_(this), owner_(owner) {}

Effect::~Effect()
{
    owner_ = nullptr;
}

void Effect::SetFadeIn(double value)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEffectChange(this, true);
    }
    fadein_ = value;
    if (events) {
        events->OnEffectChange(this, false);
    }
}

void Effect::SetFadeOut(double value)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEffectChange(this, true);
    }
    fadeout_ = value;
    if (events) {
        events->OnEffectChange(this, false);
    }
}

int Effect::FindProperty(const WCHAR* name) const
{
    for (size_t i = 0; i < properties_.size(); ++i) {
        if (properties_[i].HasName(name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Effect::SetProperty(const WCHAR* name, const VARIANT& value)
{
    Com::Variant copy;
    if (FAILED(VariantCopy(&copy, &value))) {
        return false;
    }
    Com::Bstr ownName(name);
    if (name && !ownName) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEffectChange(this, true);
    }
    int existing = FindProperty(name);
    if (existing >= 0) {
        properties_.erase(properties_.begin() + existing);
    }
    properties_.emplace_back(std::move(ownName), std::move(copy));
    if (events) {
        events->OnEffectChange(this, false);
    }
    return true;
}

bool Effect::GetProperty(const WCHAR* name, VARIANT* out) const
{
    int index = FindProperty(name);
    return index >= 0 && GetPropertyValue(index, out);
}

bool Effect::GetPropertyName(int index, BSTR* out) const
{
    if (!out || index < 0 || index >= GetPropertiesCount()) {
        return false;
    }
    BSTR name = properties_[static_cast<size_t>(index)].Name();
    if (!name) {
        return false;
    }
    Com::Bstr copy(name, SysStringLen(name));
    if (!copy) {
        return false;
    }
    Com::Bstr old = Com::Bstr::Attach(*out);
    *out = copy.Detach();
    return true;
}

bool Effect::GetPropertyValue(int index, VARIANT* out) const
{
    if (!out || index < 0 || index >= GetPropertiesCount()) {
        return false;
    }
    return SUCCEEDED(VariantCopy(out, &properties_[static_cast<size_t>(index)].Value()));
}

void Effect::ClearProperties()
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEffectChange(this, true);
    }
    properties_.clear();
    if (events) {
        events->OnEffectChange(this, false);
    }
}

bool Effect::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"id", id_);
    node.SetAttributeValue(u"begin", begin_);
    node.SetAttributeValue(u"end", end_);
    node.SetAttributeValue(u"fadein", fadein_);
    node.SetAttributeValue(u"fadeout", fadeout_);
    node.SetAttributeValue(u"enabled", enabled_ ? 1 : 0);
    ElementWriter properties = node.AppendNode(u"Properties");
    if (properties.IsValid()) {
        for (const Property& property : properties_) {
            ElementWriter child = properties.AppendNode(u"Property");
            if (!child.IsValid()) {
                continue;
            }
            child.SetAttributeValue(u"varianttype", static_cast<int>(property.Value().vt));
            if (property.Name()) {
                child.SetAttributeValue(property.Name(), property.Value());
            }
        }
    }
    ElementWriter mask = node.AppendNode(u"Mask");
    if (mask.IsValid()) {
        mask_.WriteXML(mask);
    }
    return true;
}

void Effect::ReadProperties(const XML::XMLNodeWrapper& properties)
{
    // By attribute position, not by name: the first attribute is the variant type, the second
    // the property's name and text.
    for (const XML::XMLNodeWrapper& child : ElementChildren(properties)) {
        if (child.GetAttributesCount() != 2) {
            continue;
        }
        int type = 0;
        Com::Bstr typeText;
        if (child.GetAttributeValue(0, typeText.Out())) {
            if (!ScanInt(typeText.Get(), type)) {
                type = 0;
            }
        }
        Com::Bstr name;
        Com::Bstr text;
        if (child.GetAttributeName(1, name.Out()) && child.GetAttributeValue(1, text.Out())) {
            SetProperty(name.Get(), VariantFromText(static_cast<VARTYPE>(type), UnicodeString(text.View())));
        }
    }
}

bool Effect::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEffectChange(this, true);
    }
    ClearProperties();
    mask_.Clear();
    const XML::XMLAttributes attributes(node);
    ReadDataXML(attributes);
    ReadInt(attributes, u"id", id_);
    ReadDouble(attributes, u"begin", begin_);
    ReadDouble(attributes, u"end", end_);
    ReadDouble(attributes, u"fadein", fadein_);
    ReadDouble(attributes, u"fadeout", fadeout_);
    ReadFlag(attributes, u"enabled", enabled_);
    XML::XMLNodeWrapper properties = node.GetNode(u"Properties");
    if (properties.IsValid()) {
        ReadProperties(properties);
    }
    XML::XMLNodeWrapper mask = node.GetNode(u"Mask");
    if (mask.IsValid()) {
        mask_.ReadXML(mask);
    }
    if (events) {
        events->OnEffectChange(this, false);
    }
    return true;
}

void Effect::ReadNative(const Effect& other)
{
    properties_.clear();
    mask_.Clear();
    ReadDataNative(other);
    id_ = other.id_;
    StoredReal(other.begin_, begin_);
    StoredReal(other.end_, end_);
    StoredReal(other.fadein_, fadein_);
    StoredReal(other.fadeout_, fadeout_);
    enabled_ = other.enabled_;
    for (const Property& property : other.properties_) {
        if (!property.Name()) {
            continue;
        }
        // The element names the attribute as a C string.
        const WCHAR* name = property.Name();
        if (!XML::XMLNodeWrapper::IsAttributeName(name)) {
            continue;
        }
        UnicodeString storedName = StoredText(UnicodeString(name));
        if (storedName == u"varianttype") {
            // The value replaced the type: the element has one attribute and is passed over.
            continue;
        }
        std::u16string text;
        if (!XML::XMLNodeWrapper::StoredText(property.Value(), text)) {
            continue;
        }
        int type = static_cast<int>(property.Value().vt);
        SetProperty(storedName.c_str(),
                    VariantFromText(static_cast<VARTYPE>(type), UnicodeString(std::move(text))));
    }
    mask_.ReadNative(other.mask_);
}

void Effect::CopyFrom(TimeLineDataObject* other)
{
    CopyThroughXML(this, other);
}

} // namespace TimeLineEditing
