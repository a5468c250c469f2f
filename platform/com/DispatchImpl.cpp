/*
 * Resolves member names to DISPIDs by a linear search of a server's table, and turns the text of a
 * caught exception into the EXCEPINFO that accompanies DISP_E_EXCEPTION.
 */
#include "platform/com/DispatchImpl.h"

#include "platform/win/WinString.h"

namespace Com::Detail {

HRESULT LookUpDispatchNames(std::span<const DispatchName> table, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!names || !ids) {
        return E_POINTER;
    }
    HRESULT hr = S_OK;
    // The slots get a defined value first, so after DISP_E_UNKNOWNNAME the caller finds
    // DISPID_UNKNOWN wherever no id was found.
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
    }
    if (count == 0) {
        return S_OK;
    }
    // The first name is the member; the others would be its parameters, which carry no names here.
    const DispatchName* found = nullptr;
    if (names[0]) {
        for (const DispatchName& entry : table) {
            if (entry.name && Platform::EqualNoCase(entry.name, names[0])) {
                found = &entry;
                break;
            }
        }
    }
    if (found) {
        ids[0] = found->id;
    } else {
        hr = DISP_E_UNKNOWNNAME;
    }
    // With a member and one parameter name, ids[0] may hold a valid id although the call reports
    // failure.
    if (count > 1) {
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

void FillExceptionInfo(EXCEPINFO* info, const char* what)
{
    if (!info) {
        return;
    }
    *info = EXCEPINFO{};
    std::u16string text = Platform::Utf8ToUtf16(what && *what ? what : "An unknown exception occurred.");
    info->bstrDescription = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    info->scode = E_FAIL;
}

} // namespace Com::Detail
