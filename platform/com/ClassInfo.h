#pragma once

// The IProvideClassInfo2 answers of a component that ships no type library: no class type
// information, and the identifier of its default event interface.

#include "platform/com/ComInterfaces.h"

namespace Com {

// No type library: null and E_NOTIMPL.
inline HRESULT NoClassTypeInfo(ITypeInfo** info)
{
    if (info) {
        *info = nullptr;
    }
    return E_NOTIMPL;
}

// events for GUIDKIND_DEFAULT_SOURCE_DISP_IID; GUID_NULL and otherKind for any other kind.
inline HRESULT DefaultSourceGuid(DWORD kind, GUID* guid, REFIID events, HRESULT otherKind)
{
    if (!guid) {
        return E_POINTER;
    }
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *guid = GUID_NULL;
        return otherKind;
    }
    *guid = events;
    return S_OK;
}

} // namespace Com
