#pragma once

// The interfaces, class identifiers and dispatch identifiers of the SWF movie writer component,
// and the few standard interfaces its objects offer that the platform does not declare.

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IFlashFileBuilder : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE CreateVideoFile(BSTR FileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloseFile() = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* pVideo) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown* pAudio) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) = 0;
};
COM_INTERFACE_IID(IFlashFileBuilder, "{086D6505-F76F-433A-9ECD-A4C5DABE2076}")

inline constexpr IID DIID_IFlashFileBuilderEvents =
    Platform::GuidLiteral("{35DDE997-80EC-4C67-BB7A-485C8929F06F}");
inline constexpr CLSID CLSID_CFlashFileBuilder =
    Platform::GuidLiteral("{D3CD987A-C66A-47EE-9D9A-0881D65AFA3B}");
inline constexpr GUID LIBID_ReelmintLib = Platform::GuidLiteral("{E9D5FFEE-FDDF-443A-89CA-2BDD2B2A667D}");

enum FlashFileBuilderDispatchId : DISPID
{
    DISPID_FFB_CreateVideoFile = 300003,
    DISPID_FFB_CloseFile = 300004,
    DISPID_FFB_SetAdditionalParam = 300005,
    DISPID_FFB_GetAdditionalParam = 300006,
    DISPID_FFB_WriteVideo = 300011,
    DISPID_FFB_WriteAudio = 300012,
    DISPID_FFB_videoFormat = 300023,
    DISPID_FFB_audioFormat = 300024,
};

enum FlashFileBuilderEventId : DISPID
{
    DISPID_FFB_OnErrorEvent = 10,
    DISPID_FFB_OnEvent = 20,
};

struct IReelmint : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE CreateFromXml(BSTR FileName, BSTR MovieXml, VARIANT_BOOL* Success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop(VARIANT_BOOL* Success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause(VARIANT_BOOL* Success) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) = 0;
};
COM_INTERFACE_IID(IReelmint, "{F6619C95-EB99-414B-9074-F069FDE7DB00}")

inline constexpr IID DIID__IReelmintEvents = Platform::GuidLiteral("{42126C5B-8783-4FFE-85E4-63D414C3CC80}");
inline constexpr CLSID CLSID_CReelmint = Platform::GuidLiteral("{F8B11D98-3D61-4BDD-9896-5C0D62875AE0}");

enum ReelmintDispatchId : DISPID
{
    DISPID_RM_CreateFromXml = 300000,
    DISPID_RM_Stop = 300001,
    DISPID_RM_Pause = 300002,
    DISPID_RM_SetAdditionalParam = 300005,
    DISPID_RM_GetAdditionalParam = 300006,
};

enum ReelmintEventId : DISPID
{
    DISPID_RM_ProgressEvent = 10,
    DISPID_RM_CreationFailed = 20,
    DISPID_RM_CreationStarted = 30,
    DISPID_RM_CreationCompleted = 40,
};
