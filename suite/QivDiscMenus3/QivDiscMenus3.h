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

// The DVD title-set finalizer: reads an existing DVD-Video folder so that a menu can be authored
// onto it.
//
//   finalizer.OpenDVDFolder(folder)        the VIDEO_TS folder; reads its VIDEO_TS.IFO
//   finalizer.TitlesetsCount               the title sets the video manager lists
//   finalizer.Initialize(text, titleset)   reads title set titleset (0 the first) of the folder;
//                                          the text is not used
//   finalizer.TitlesetVideoFrameRate       that title's frame rate (25 or 29.97), 0 before
//   finalizer.TitlesetVideoFramesCount     that title's length in its frames, 0 before
//
// A missing folder fails with ERROR_PATH_NOT_FOUND, an unreadable information file with
// ERROR_BAD_FORMAT, a title set outside the count with E_INVALIDARG; each with a text in the
// thread's error object. Symbolic links are not followed.
struct IDVDMenuTitlesetFinalizer : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE OpenDVDFolder(BSTR folder) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TitlesetsCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Initialize(BSTR text, LONG titleset) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TitlesetVideoFrameRate(double* rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TitlesetVideoFramesCount(LONG* frames) = 0;
};
// Ours: no identifier is given for this interface or its class.
COM_INTERFACE_IID(IDVDMenuTitlesetFinalizer, "{3F61C2A4-8D25-4B7E-9C13-5A0E7B24D6F3}")
inline constexpr CLSID CLSID_DVDMenuTitlesetFinalizer =
    Platform::GuidLiteral("{3F61C2A4-8D25-4B7E-9C13-5A0E7B24D6F4}");
