#pragma once

// The class-information and property-notification interfaces the component's class offers to
// Automation clients, declared as the callers use them.

#include "platform/com/ComInterfaces.h"
#include "platform/win/WinTypes.h"

struct IProvideClassInfo : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) = 0;
};
COM_INTERFACE_IID(IProvideClassInfo, "{B196B283-BAB4-101A-B69C-00AA00341D07}")

inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo2 : IProvideClassInfo
{
    // GUIDKIND_DEFAULT_SOURCE_DISP_IID: the IID of the class's default event interface.
    virtual HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) = 0;
};
COM_INTERFACE_IID(IProvideClassInfo2, "{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}")

struct IPropertyNotifySink : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE OnChanged(DISPID id) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID id) = 0;
};
COM_INTERFACE_IID(IPropertyNotifySink, "{9BFBBC02-EFF1-101A-84ED-00AA00341D07}")
