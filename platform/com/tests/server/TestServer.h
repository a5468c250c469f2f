#pragma once

// The interfaces and class identifiers of the test server, shared by the server module and the
// tests that create its objects.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"

inline constexpr CLSID CLSID_TestCounter = Platform::GuidLiteral("{6E1C2A40-3B5D-4F7E-9A21-0C5D8E7F1A01}");
inline constexpr CLSID CLSID_TestOther = Platform::GuidLiteral("{6E1C2A40-3B5D-4F7E-9A21-0C5D8E7F1A02}");
inline constexpr const char16_t* kTestCounterProgId = u"Orbelle.TestCounter";

// Dual interface: the methods are reachable through the vtable and through Invoke.
struct ITestCounter : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) = 0;
    // Fires `count` Progress events and then Done from the server's own worker thread.
    virtual HRESULT STDMETHODCALLTYPE StartCounting(LONG count, BSTR label) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
};
COM_INTERFACE_IID(ITestCounter, "{6E1C2A40-3B5D-4F7E-9A21-0C5D8E7F1A10}")

enum TestCounterDispId : DISPID
{
    DISPID_TestCounter_Add = 1,
    DISPID_TestCounter_StartCounting = 2,
    DISPID_TestCounter_Name = 3,
};

// The outgoing dispinterface of the counter:
//   Progress(LONG index, BSTR label)                 DISPID 1
//   Done(LONG total, BSTR label, VARIANT_BOOL ok)   DISPID 2
inline constexpr IID DIID_ITestCounterEvents =
    Platform::GuidLiteral("{6E1C2A40-3B5D-4F7E-9A21-0C5D8E7F1A11}");
enum TestCounterEventDispId : DISPID
{
    DISPID_TestCounterEvents_Progress = 1,
    DISPID_TestCounterEvents_Done = 2,
};

struct ITestOther : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Ping(LONG* value) = 0;
};
COM_INTERFACE_IID(ITestOther, "{6E1C2A40-3B5D-4F7E-9A21-0C5D8E7F1A12}")
