#include "platform/win/WinResource.h"

#include "platform/win/ProgramResources.h"
#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"

#include <string>

namespace {

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// A resource name or type as a text ("#12" for integer ones), upper case.
std::u16string Key(LPCWSTR name)
{
    if (IS_INTRESOURCE(name)) {
        std::u16string key = u"#";
        for (char c : std::to_string(reinterpret_cast<ULONG_PTR>(name))) {
            key += static_cast<char16_t>(c);
        }
        return key;
    }
    std::u16string key;
    for (const WCHAR* p = name; *p; ++p) {
        key += Upper(*p);
    }
    return key;
}

// The integer type of a type argument: an id, or "#n"; 0 for named types.
WORD TypeId(LPCWSTR type)
{
    if (IS_INTRESOURCE(type)) {
        return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(type));
    }
    if (type[0] != u'#') {
        return 0;
    }
    unsigned value = 0;
    for (const WCHAR* p = type + 1; *p; ++p) {
        if (*p < u'0' || *p > u'9' || value > 0xFFFF) {
            return 0;
        }
        value = value * 10 + (*p - u'0');
    }
    return value <= 0xFFFF ? static_cast<WORD>(value) : 0;
}

const WinResources::Entry* EntryOf(HRSRC info)
{
    auto* e = reinterpret_cast<const WinResources::Entry*>(info);
    if (e < WinResources::kEntries || e >= WinResources::kEntries + WinResources::kEntryCount) {
        return nullptr;
    }
    return e;
}

} // namespace

HRSRC FindResourceW(HMODULE /*Module*/, LPCWSTR Name, LPCWSTR Type)
{
    if (!Name || !Type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WORD type = TypeId(Type);
    // A named type is compared by its upper-case name, like resource names.
    std::u16string typeName = type ? std::u16string() : Key(Type);
    std::u16string name = Key(Name);
    bool typeFound = false;
    for (size_t i = 0; i < WinResources::kEntryCount; ++i) {
        const WinResources::Entry& e = WinResources::kEntries[i];
        if (type ? e.Type != type : (!e.TypeName || typeName != e.TypeName)) {
            continue;
        }
        typeFound = true;
        if (name == e.Name) {
            return reinterpret_cast<HRSRC>(const_cast<WinResources::Entry*>(&e));
        }
    }
    SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE /*Module*/, HRSRC ResInfo)
{
    const WinResources::Entry* e = EntryOf(ResInfo);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(const_cast<unsigned char*>(e->Data));
}

LPVOID LockResource(HGLOBAL ResData)
{
    return reinterpret_cast<LPVOID>(ResData);
}

DWORD SizeofResource(HMODULE /*Module*/, HRSRC ResInfo)
{
    const WinResources::Entry* e = EntryOf(ResInfo);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(e->Size);
}
