#pragma once

// The test control server's class identifier and interface, shared by the server module and the
// tests that host its control.

#include "platform/com/ComInterfaces.h"

inline constexpr CLSID CLSID_OleTestControl = Platform::GuidLiteral("{3B8E61D2-7C45-4A19-B0F3-5D21C6E9A701}");

// The control paints its window blue with a red 20 x 20 square centred where it was last clicked.
struct IOleTestControl : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetClicks(LONG* clicks) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastClick(POINT* at) = 0;
    // The window the control made (null while it is not active in place).
    virtual HRESULT STDMETHODCALLTYPE GetControlWindow(HWND* window) = 0;
    // Fires Clicked(-1, -1) from a worker thread of the control and waits for the worker.
    virtual HRESULT STDMETHODCALLTYPE FireFromWorker() = 0;
};
COM_INTERFACE_IID(IOleTestControl, "{3B8E61D2-7C45-4A19-B0F3-5D21C6E9A710}")

// The control's events: Clicked(LONG x, LONG y), DISPID 1, on every left button press.
inline constexpr IID DIID_OleTestControlEvents =
    Platform::GuidLiteral("{3B8E61D2-7C45-4A19-B0F3-5D21C6E9A711}");
inline constexpr DISPID DISPID_OleTestControlEvents_Clicked = 1;
