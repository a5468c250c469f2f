#pragma once

// Private to the profile units: the texts of DOM nodes as class-library strings.

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/vcl/UnicodeString.h"

namespace PX3::Detail {

// A BSTR owned for the time of one call.
class OwnedBstr
{
public:
    OwnedBstr() = default;
    explicit OwnedBstr(const UnicodeString& text)
        : p_(SysAllocStringLen(text.data(), static_cast<UINT>(text.Length())))
    {
    }
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    ~OwnedBstr() { SysFreeString(p_); }
    BSTR Get() const { return p_; }
    BSTR* Put()
    {
        SysFreeString(p_);
        p_ = nullptr;
        return &p_;
    }
    UnicodeString Text() const
    {
        return p_ ? UnicodeString(p_, static_cast<int>(SysStringLen(p_))) : UnicodeString();
    }

private:
    BSTR p_ = nullptr;
};

// The local name of the node; empty for an empty wrapper.
inline UnicodeString LocalName(const XML::XMLNodeWrapper& node)
{
    OwnedBstr name;
    if (!node.GetName(name.Put())) {
        return UnicodeString();
    }
    return name.Text();
}

// Exists and has exactly this local name.
inline bool IsNamed(const XML::XMLNodeWrapper& node, const char16_t* name)
{
    return node.IsValid() && LocalName(node) == name;
}

inline UnicodeString NodeXml(const XML::XMLNodeWrapper& node)
{
    OwnedBstr xml;
    node.GetXML(xml.Put());
    return xml.Text();
}

inline UnicodeString NodeText(const XML::XMLNodeWrapper& node)
{
    OwnedBstr text;
    node.GetText(text.Put());
    return text.Text();
}

} // namespace PX3::Detail
