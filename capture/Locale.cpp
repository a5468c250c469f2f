/*
 * Turns a `locale` element into a language plus a list of key and text pairs, and looks texts up
 * in it. Load runs CanRead first, and Read fills the list through Add.
 */
#include "capture/Locale.h"

#include "capture/ProfileAttributeReaders.h"
#include "capture/ProfileXmlText.h"

#include <new>

namespace PX3 {

bool Locale::CanRead(const XML::XMLNodeWrapper& node)
{
    return Detail::IsNamed(node, u"locale");
}

bool Locale::Read(const XML::XMLNodeWrapper& node)
{
    try {
        // The default is empty, so a missing `xml:lang` and an empty one are refused by the same
        // test.
        Language = ReadStringAttribute(node, u"xml:lang", UnicodeString());
        if (Language.IsEmpty()) {
            return false;
        }
        Entries.clear();
        int count = node.GetNodesCount();
        for (int i = 0; i < count; ++i) {
            XML::XMLNodeWrapper child = node.GetNode(i);
            Add(Detail::LocalName(child), Detail::NodeText(child));
        }
        return !Entries.empty();
    } catch (...) {
        // An exception half way drops the pairs gathered so far, so a failed read leaves no
        // partial list.
        Entries.clear();
        return false;
    }
}

UnicodeString Locale::GetValue(const UnicodeString& key) const
{
    for (const auto& entry : Entries) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return UnicodeString();
}

bool Locale::Add(const UnicodeString& key, const UnicodeString& value)
{
    try {
        Entries.emplace_back(key, value);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace PX3
