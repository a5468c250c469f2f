#pragma once

// The COM contract of the screen grabber library: its type library, its classes and the dual
// interfaces of the click-animation surface and of the screenshot grabber.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"

// The type library's identifier is also the library's application identifier.
inline constexpr GUID LIBID_Snapwell = Platform::GuidLiteral("{6A61ACEF-9887-420E-BC99-A8D2B9682F0E}");
inline constexpr CLSID CLSID_CSnapwell3 = Platform::GuidLiteral("{4DBCD627-43AD-487F-91C2-E0F8A0818375}");
inline constexpr CLSID CLSID_SurfaceAnimate = Platform::GuidLiteral("{3CDC11E2-1697-41F6-9F74-55D4C4E11216}");
inline constexpr CLSID CLSID_ScreenGrabber = Platform::GuidLiteral("{969A3835-7A14-4011-AB17-87A980F62ACB}");
// The source interface of the surface: a dispatch interface without methods, never fired.
inline constexpr IID DIID_ISurfaceAnimateEvents =
    Platform::GuidLiteral("{E2F195A7-2937-46AF-8EE1-30EDB6E6363D}");

enum : DISPID
{
    DISPID_SA_Play = 500,
    DISPID_SA_Pause = 600,
    DISPID_SA_Stop = 700,
    DISPID_SA_Refresh = 750,
    DISPID_SA_SetOptions = 800,
    DISPID_SA_Select = 801,
    DISPID_SA_Count = 802,
    DISPID_SA_WidowHandle = 2000,
    DISPID_SA_SetAdditionalParam = 98000,
    DISPID_SA_GetAdditionalParam = 99000,

    DISPID_SG_CaptureEx = 10000,
    DISPID_SG_Capture = 20000,

    DISPID_SW_CaptureScreenImage = 1000,
    DISPID_SW_CaptureScreenImage2 = 2000,
    DISPID_SW_StartCaptureVideo = 3000,
    DISPID_SW_StartCaptureVideo2 = 3500,
    DISPID_SW_StopCaptureVideo = 4000,
    DISPID_SW_StartCaptureWindow = 11000,
    DISPID_SW_StopCaptureWindow = 12000,
    DISPID_SW_GrabCursor = 13000,
    DISPID_SW_GrabSound = 14000,
    DISPID_SW_MouseHighLight = 15000,
    DISPID_SW_MouseHighLightImage = 15500,
    DISPID_SW_MouseEventsHighLight = 16000,
    DISPID_SW_RecordPause = 18000,
    DISPID_SW_SetHighLightHotSpot = 18500,
    DISPID_SW_SetAudioAction = 25000,
    DISPID_SW_SilentAudio = 25010,
    DISPID_SW_SetOutput = 30000,
    DISPID_SW_DevicesCount = 40001,
    DISPID_SW_SourcesCount = 40002,
    DISPID_SW_SourceName = 40011,
    DISPID_SW_DeviceName = 40012,
    DISPID_SW_SelectDevice = 40021,
    DISPID_SW_SelectSource = 40022,
    DISPID_SW_SetAdditionalParam = 98000,
    DISPID_SW_GetAdditionalParam = 99000,
};

// Plays one click animation in a loop inside a window given by its handle. IDs are mouse
// messages (513 WM_LBUTTONDOWN to 521 WM_MBUTTONDBLCLK); Color is red, green, blue in bits 16 to
// 23, 8 to 15 and 0 to 7.
struct ISurfaceAnimate : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE Play() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOptions(LONG ID, LONG Animation, LONG Color, DOUBLE MaxSize,
                                                 LONG HotSpotX, LONG HotSpotY) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Select(LONG ID) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* pVal) = 0;
    // The window's handle in the low 32 bits.
    virtual HRESULT STDMETHODCALLTYPE put_WidowHandle(LONGLONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) = 0;
};
COM_INTERFACE_IID(ISurfaceAnimate, "{40A45611-23B5-4429-B866-2E86540A24FC}")

// The screen and sound recorder: single pictures of the screen, and recordings of a rectangle with
// the sound of the selected recording device into an output video-file object. Booleans count as
// true only for VARIANT_TRUE; methods report failure through Success or S_FALSE.
struct ISnapwell3 : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE CaptureScreenImage(IUnknown** pUnknown) = 0;
    virtual HRESULT STDMETHODCALLTYPE CaptureScreenImage2(LONG Left, LONG Top, LONG Right, LONG Bottom,
                                                          IUnknown** pUnknown) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartCaptureVideo(VARIANT_BOOL* Success) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartCaptureVideo2(LONG Left, LONG Top, LONG Right, LONG Bottom,
                                                         VARIANT_BOOL* Success) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopCaptureVideo(VARIANT_BOOL* Success) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartCaptureWindow(LONG WindowHandle, VARIANT_BOOL* Success) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopCaptureWindow(VARIANT_BOOL* Success) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GrabCursor(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GrabCursor(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GrabSound(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GrabSound(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MouseHighLight(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MouseHighLight(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MouseHighLightImage(IUnknown* newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MouseEventsHighLight(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MouseEventsHighLight(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RecordPause(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RecordPause(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHighLightHotSpot(LONG X, LONG Y) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAudioAction(LONG ID, IUnknown* pSound) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SilentAudio(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SilentAudio(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOutput(IUnknown* pUnknown, VARIANT_BOOL* Success) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DevicesCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SourcesCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SourceName(LONG Index, BSTR* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeviceName(LONG Index, BSTR* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectDevice(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SelectDevice(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectSource(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SelectSource(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) = 0;
};
COM_INTERFACE_IID(ISnapwell3, "{76241417-0A91-487E-9024-C8E9353A4100}")

// Screen grabber image formats (ImageFormat).
enum : LONG
{
    ScreenImageBmp = 1,
    ScreenImageGif = 2,
    ScreenImageJpeg = 3,
    ScreenImagePng = 4,
    ScreenImageTiff = 5,
};

// Saves one picture of the screen or of a rectangle to an image file. Both calls answer S_OK;
// Success tells whether the file was written. The cursor is drawn only for VARIANT_TRUE.
struct IQivScreenGrabber : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE CaptureEx(LONG Left, LONG Top, LONG Right, LONG Bottom,
                                                VARIANT_BOOL Cursor, LONG ImageFormat, BSTR FilePath,
                                                VARIANT_BOOL* Success) = 0;
    // The desktop window's client area from (0, 0).
    virtual HRESULT STDMETHODCALLTYPE Capture(VARIANT_BOOL Cursor, LONG ImageFormat, BSTR FilePath,
                                              VARIANT_BOOL* Success) = 0;
};
COM_INTERFACE_IID(IQivScreenGrabber, "{F272E70D-D730-4D7B-A24F-5BF274BBC4AB}")
