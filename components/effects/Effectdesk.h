/*
 * Fixes the identifiers and the method table through which clients reach the renderer, either
 * directly through the interface or by dispatch number through IDispatch.
 */
#pragma once

// The COM contract of the effect renderer: its type library, class and dual interface.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"

inline constexpr GUID LIBID_Effectdesk = Platform::GuidLiteral("{2C5A9684-AAC1-4E85-8185-CD068611AA83}");
inline constexpr CLSID CLSID_CQivVideoEffectEditor =
    Platform::GuidLiteral("{FA767448-04C8-44E6-8B00-EFBAADB0B55F}");
inline constexpr IID DIID__IQivVideoEffectEditorEvents =
    Platform::GuidLiteral("{119F8D46-3C5A-4670-B15A-50317297D063}");

// The reading and the writing method of VideoFilesCache share the number 1005, as a COM property
// does; the invoke flags tell them apart.
enum : DISPID
{
    DISPID_EE_Open = 1000,
    DISPID_EE_Close = 1001,
    DISPID_EE_Seek = 1002,
    DISPID_EE_ReadVideo = 1003,
    DISPID_EE_ReadCurrentLayer = 1004,
    DISPID_EE_VideoFilesCache = 1005,
    DISPID_EE_SetAdditionalParam = 1100,
    DISPID_EE_GetAdditionalParam = 1101,
};

// Times are milliseconds, as the frames' time stamps.
struct IQivVideoEffectEditor : IDispatch
{
    // The order of these methods is the vtable layout. Compiled clients call by position, so
    // inserting or moving a method breaks them unless the interface gets a new IID.
    virtual HRESULT STDMETHODCALLTYPE Open(BSTR XMLString) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE Seek(DOUBLE dVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** ppunkVideo) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadCurrentLayer(IUnknown** ppunkVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VideoFilesCache(IUnknown** ppunkVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_VideoFilesCache(IUnknown* ppunkVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) = 0;
};
COM_INTERFACE_IID(IQivVideoEffectEditor, "{74539444-0BB3-4C20-BB3F-32AA31A04A49}")
