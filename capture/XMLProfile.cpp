#include "capture/XMLProfile.h"

#include "capture/ProfileAttributeReaders.h"
#include "capture/ProfileXmlText.h"

namespace PX3 {

XMLProfile::XMLProfile() : Name(u"New profile") {}

XMLProfile::~XMLProfile() = default;

bool XMLProfile::CanRead(const XML::XMLNodeWrapper& node)
{
    return Detail::IsNamed(node, u"profile");
}

bool XMLProfile::CanWrite(const XML::XMLNodeWrapper& node)
{
    return Detail::IsNamed(node, u"profile");
}

bool XMLProfile::Read(const XML::XMLNodeWrapper& node)
{
    try {
        SetName(ReadStringAttribute(node, u"name", UnicodeString()));
        SetDescription(ReadStringAttribute(node, u"description", UnicodeString()));
        SetComment(ReadStringAttribute(node, u"comment", UnicodeString()));
        SetGUID(ReadStringAttribute(node, u"GUID", UnicodeString()));
    } catch (...) {
        // The attributes read so far stay; the profile still reads.
    }
    return true;
}

bool XMLProfile::Write(XML::XMLNodeWrapper& node)
{
    node.SetAttributeValue(u"name", GetName().c_str());
    node.SetAttributeValue(u"description", Description.c_str());
    node.SetAttributeValue(u"comment", Comment.c_str());
    node.SetAttributeValue(u"GUID", GUID.c_str());
    return true;
}

void XMLProfile::AfterRead() {}

void XMLProfile::SetName(const UnicodeString& value)
{
    Name = value;
}

void XMLProfile::SetDescription(const UnicodeString& value)
{
    Description = value;
}

void XMLProfile::SetComment(const UnicodeString& value)
{
    Comment = value;
}

void XMLProfile::SetGUID(const UnicodeString& value)
{
    GUID = value;
}

UnicodeString XMLProfile::GetName()
{
    return Name;
}

bool XMLProfile::Load(const XML::XMLNodeWrapper& node)
{
    if (CanRead(node) && Read(node)) {
        AfterRead();
        return true;
    }
    return false;
}

bool XMLProfile::Save(XML::XMLNodeWrapper& node)
{
    return CanWrite(node) && Write(node);
}

} // namespace PX3
