/*
 * Builds a numbered text table on demand: GetText runs the derived class's Fill, AddText appends
 * the entries, and the lookup walks them in the order they were added.
 */
#include "discmenu/model/XMLProvider.h"

#include "platform/win/WinResource.h"
#include "platform/win/WinString.h"

#include <string_view>

namespace EditorBase {

void XMLProvider::SaveToXml(const XML::XMLNodeWrapper& /*element*/, PathConverter* /*converter*/) {}

bool XMLProvider::LoadFromXml(const XML::XMLNodeWrapper& /*element*/, PathConverter* /*converter*/)
{
    return true;
}

UnicodeString XMLProvider::LoadResourceText(const UnicodeString& name)
{
    HRSRC resource = FindResourceW(nullptr, name.c_str(), u"XMLFILE");
    if (!resource) {
        return UnicodeString();
    }
    // A size of 0 skips the load, so an empty resource ends like a missing one; the size also
    // bounds the view below, as resource bytes need not end in a zero.
    DWORD size = SizeofResource(nullptr, resource);
    HGLOBAL data = size ? LoadResource(nullptr, resource) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) {
        return UnicodeString();
    }
    return UnicodeString(Platform::Utf8ToUtf16(std::string_view(static_cast<const char*>(bytes), size)));
}

bool XMLProvider::AddText(const UnicodeString& text, int number)
{
    if (text.IsEmpty()) {
        return false;
    }
    texts_.emplace_back(number, text);
    return true;
}

UnicodeString XMLProvider::GetText(int number)
{
    if (!loaded_) {
        // Drops what a failed Fill left behind, and anything added before the first lookup.
        texts_.clear();
        loaded_ = Fill();
    }
    if (loaded_) {
        for (const auto& [n, text] : texts_) {
            if (n == number) {
                return text;
            }
        }
    }
    return UnicodeString();
}

} // namespace EditorBase
