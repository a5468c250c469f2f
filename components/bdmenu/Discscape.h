#pragma once

// The Discscape server's COM face: the menu control `CBluRayMenu` (one Blu-ray menu, loaded
// from builder XML, edited by command XML, drawn into its window and built into menu streams),
// the menu preview controller it hands out, and the menu finalizer that writes menu streams
// from a finalizer XML text. Every method returns an HRESULT; S_FALSE (not an error) is how the
// control reports a refused operation. `Success` parameters are VARIANT_BOOL: -1 true, 0 false.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

inline constexpr GUID LIBID_Discscape = Platform::GuidLiteral("{84F70E86-AB5F-4860-906B-21971B8EC20E}");

// ---- the menu control ----

struct IBluRayMenu : IDispatch
{
    // OpenMode 0 loads on the calling thread, 1 on the control's worker; others are refused.
    virtual HRESULT STDMETHODCALLTYPE OpenXml(BSTR xmlString, LONG openMode, VARIANT_BOOL* success) = 0;
    // BuildMode 0 builds on the calling thread, 1 on the worker; others do nothing. `success` is
    // never written: the outcome is the BuildEnd event.
    virtual HRESULT STDMETHODCALLTYPE Build(BSTR buildFolder, LONG buildMode, VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop(VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause(VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_EnableAutoRefresh(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_EnableAutoRefresh(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateScreen() = 0;
    virtual HRESULT STDMETHODCALLTYPE PageCommand(BSTR xmlString, VARIANT* paramValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonCommand(BSTR xmlString, VARIANT* paramValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE MenuCommand(BSTR xmlString, VARIANT* paramValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE DisplayCommand(BSTR xmlString, VARIANT* paramValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR paramName, VARIANT paramValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR paramName, VARIANT* paramValue) = 0;
};
COM_INTERFACE_IID(IBluRayMenu, "{568B3B88-7F7C-4ABE-AF5D-A88D51538D91}")

inline constexpr CLSID CLSID_CBluRayMenu = Platform::GuidLiteral("{BB03C0B9-B157-42E0-A1CA-0AB00AAA3987}");

enum BluRayMenuDispId : DISPID
{
    DISPID_BluRayMenu_OpenXml = 100,
    DISPID_BluRayMenu_Build = 300,
    DISPID_BluRayMenu_Stop = 400,
    DISPID_BluRayMenu_Pause = 500,
    DISPID_BluRayMenu_EnableAutoRefresh = 700,
    DISPID_BluRayMenu_UpdateScreen = 800,
    DISPID_BluRayMenu_PageCommand = 1000,
    DISPID_BluRayMenu_ButtonCommand = 1100,
    DISPID_BluRayMenu_MenuCommand = 1200,
    DISPID_BluRayMenu_DisplayCommand = 1300,
    DISPID_BluRayMenu_SetAdditionalParam = 5000,
    DISPID_BluRayMenu_GetAdditionalParam = 5100,
};

// ---- the preview controller ----

struct IMenuPreviewController : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE Start(BSTR folder, DOUBLE time, DOUBLE framerate,
                                            VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop(VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Play(VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause(LONG value, VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Seek(DOUBLE time, VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildElement(LONG pageIndex, LONG elementIndex,
                                                   VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteElement(LONG pageIndex, LONG elementIndex,
                                                    VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopBuildElement(LONG pageIndex, LONG elementIndex,
                                                       VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteAll(VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildPage(LONG pageIndex, DOUBLE time, VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeletePage(LONG pageIndex, VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStarted(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPlayed(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR paramName, VARIANT paramValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR paramName, VARIANT* paramValue) = 0;
};
COM_INTERFACE_IID(IMenuPreviewController, "{BD8FDB72-2AF1-4524-87A8-E1DD146432C6}")

struct IBluRayMenuPreviewController : IMenuPreviewController
{
};
COM_INTERFACE_IID(IBluRayMenuPreviewController, "{E9E00985-E758-4E8E-B2A5-AB418CD2185D}")

inline constexpr CLSID CLSID_CBluRayMenuPreviewController =
    Platform::GuidLiteral("{A6D2F2DE-10B3-4394-B11A-4B737159CF6C}");
inline constexpr IID DIID_IBluRayMenuPreviewControllerEvents =
    Platform::GuidLiteral("{0DDB4B1C-7306-4E3A-BA13-37B75FCDFC23}");

enum BluRayMenuPreviewEventId : DISPID
{
    DISPID_BuildElementBegin = 1000,
    DISPID_BuildElementProgress = 2000,
    DISPID_BuildElementEnd = 3000,
};

// ---- the menu finalizer ----

struct IBluRayMenuFinalizer : IDispatch
{
    // `path` carries the finalizer XML text itself.
    virtual HRESULT STDMETHODCALLTYPE LoadXml(BSTR path, VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE Build(VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildFromXML(BSTR path, VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseFile(BSTR path, VARIANT_BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReceiveCancel(VARIANT_BOOL cancel) = 0;
};
COM_INTERFACE_IID(IBluRayMenuFinalizer, "{356BA4D7-F139-445A-8BA1-7E8C4BB3546D}")

inline constexpr CLSID CLSID_CBluRayMenuFinalizer =
    Platform::GuidLiteral("{62B5EA8A-CCA1-45D0-A9F3-BF595AF8DDA5}");
inline constexpr IID DIID__IBluRayMenuFinalizerEvents =
    Platform::GuidLiteral("{3247D082-2C04-4A7D-807F-F35659DA8AD1}");
