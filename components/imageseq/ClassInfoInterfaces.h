#pragma once

// The property-notification interface the component's class offers to Automation clients,
// declared as the callers use it (the class-information ones are the platform's).

#include "platform/com/ComInterfaces.h"
#include "platform/win/WinTypes.h"

struct IPropertyNotifySink : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE OnChanged(DISPID id) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID id) = 0;
};
COM_INTERFACE_IID(IPropertyNotifySink, "{9BFBBC02-EFF1-101A-84ED-00AA00341D07}")
