#pragma once

// The DVD menu control component: holds the menu pages that the XML-driven DVD menu component
// loads into it (QivScriptedDiscMenus attaches it), one builder XML `page` element each.
//
//   control.PageRemoveAll()        drops every page
//   control.PageAdd(pageXml)       appends a page
//   control.PageCount              the number of pages
//   control.AutoRefresh            whether the control redraws itself (kept; it has no window)

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IDVDMenuAdvanced4 : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE PageRemoveAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE PageAdd(BSTR pageXml) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PageCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AutoRefresh(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AutoRefresh(VARIANT_BOOL value) = 0;
};
// Ours: no identifier is given for this interface.
COM_INTERFACE_IID(IDVDMenuAdvanced4, "{3F61C2A4-8D25-4B7E-9C13-5A0E7B24D6F1}")

// Ours: no identifier is given for this class.
inline constexpr CLSID CLSID_DVDMenuAdvanced4 =
    Platform::GuidLiteral("{3F61C2A4-8D25-4B7E-9C13-5A0E7B24D6F2}");

// The AutoRefresh property's dispatch identifier.
inline constexpr DISPID DISPID_DVDMenuAdvanced4_AutoRefresh = 2403;
