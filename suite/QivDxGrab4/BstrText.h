#pragma once

// Texts in and out of the capture control's interfaces: BSTR arguments read as UTF-16, and
// results handed out as new BSTRs (the caller frees them).

#include "platform/com/OleAuto.h"
#include "platform/win/WinString.h"

#include <string>

namespace DxCapture {

inline std::u16string TextOf(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

inline HRESULT ReturnText(const std::u16string& text, BSTR* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = SysAllocStringLen(text.data(), UINT(text.size()));
    return *value || text.empty() ? S_OK : E_OUTOFMEMORY;
}

inline HRESULT ReturnText(const std::string& utf8, BSTR* value)
{
    return ReturnText(Platform::Utf8ToUtf16(utf8), value);
}

} // namespace DxCapture
