#pragma once

// The capture control component: video capture devices (V4L2 cameras and capture cards, DV
// camcorders on IEEE 1394, the virtual test device), their sound (the sound back end's capture
// devices), a preview drawn into the control's hosted window and capture into a file through
// FFmpeg's libavdevice and libavformat: as the device delivers it (captureFormatNative true) or
// encoded with the file type's default coders at the device's size and rate.
//
//   DetectDevices(types)        fills the device list (types: 1 DV/HDV, 2 web camera, 4 AV input)
//   deviceNum = i; StartDevice  opens device i (its outputs, inputs, standards become readable)
//   StartCapture(mode)          mode 1 preview, 2 capture into captureFileName, 3 both
//   ChangeCaptureMode(mode)     switches between those; StopCapture ends both
//   GetLastError(code, text)    the oldest error not yet handed out; code 0 = none
//
// Every call runs to its end before it returns, so `operation` (80) reads 0 between calls (but
// for a scripted slow device, below). A call that fails answers a failing HRESULT with a text in
// the thread's error object and queues the same error for GetLastError. Device arrival and removal (udev)
// fire OnDeviceArrived and OnDeviceRemoved on the host's thread; a device that goes away during a capture
// ends the capture with a finished, playable file of what was captured and the error -3.
//
// Test seam: when ORBELLE_CAPTURE_DEVICES names a file, the device list is that file's scripted
// table instead of the machine's devices (CaptureDeviceTable.h); a new table put in its place
// (renamed over it, so it is never read half written) plugs and unplugs devices as it lists them.
// A scripted device with an "operation <reads>" line is slow: after each start, stop, mode or
// settings change, `operation` reads 1 for that many reads, so callers' waits can be tested.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

// Device type bits.
inline constexpr LONG QivDeviceDV = 1;
inline constexpr LONG QivDeviceWebCam = 2;
inline constexpr LONG QivDeviceAVInput = 4;

// Capture mode flags.
inline constexpr LONG QivCaptureModePreview = 1;
inline constexpr LONG QivCaptureModeCapture = 2;

// The error code of a device that stopped answering or went away.
inline constexpr LONG QivErrorDeviceNotResponding = -3;

// Control interface ids of GetControlInterface.
inline constexpr LONG QivControlDV = 2;
inline constexpr LONG QivControlAVInput = 5;
inline constexpr LONG QivControlPlayerCore = 20;
inline constexpr LONG QivControlVideoFile = 21;
inline constexpr LONG QivControlDeferredBuffer = 24;
inline constexpr LONG QivControlVideoReceiver = 25;
inline constexpr LONG QivControlAudioSettings = 33;

struct ICVideoDxCapture4 : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE DetectDevices(LONG types) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartDevice() = 0;
    virtual HRESULT STDMETHODCALLTYPE StopDevice() = 0;
    virtual HRESULT STDMETHODCALLTYPE ReleaseDevices() = 0;
    // Takes over the output, input, standard and audio settings set since the device started.
    virtual HRESULT STDMETHODCALLTYPE ApplyDeviceSettings() = 0;
    virtual HRESULT STDMETHODCALLTYPE StartCapture(LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE ChangeCaptureMode(LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopCapture() = 0;
    // The oldest queued error (taken off the queue); code 0 and a null text when none.
    virtual HRESULT STDMETHODCALLTYPE GetLastError(LONG* code, BSTR* text) = 0;
    // E_NOINTERFACE with a text when the device has no such interface.
    virtual HRESULT STDMETHODCALLTYPE GetControlInterface(LONG id, IUnknown** control) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
    // The device's driver property pages: Linux drivers have none, so S_FALSE and two nulls.
    virtual HRESULT STDMETHODCALLTYPE GetDevicePropertyPage(IUnknown** object, IUnknown** pages) = 0;
    // The video format of the selected output (an IQivVideoFormat of the format-settings
    // component); null without a started device.
    virtual HRESULT STDMETHODCALLTYPE get_deviceOutputQivVideoFormat(IUnknown** format) = 0;

    virtual HRESULT STDMETHODCALLTYPE get_deviceCount(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceNum(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_deviceNum(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceName(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceType(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_captureMode(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceStarted(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceOutputCount(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceOutputNum(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_deviceOutputNum(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceOutputName(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceSelectedOutput(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioInputMode(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceOutputQivAudioFormat(IUnknown** format) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceInputCount(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceInputNum(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_deviceInputNum(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceInputName(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_deviceSelectedInput(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_captureFileName(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_captureFileName(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_captureFormatNative(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_captureFormatNative(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_droppedFramesKnown(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_droppedFrames(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_logFileEnabled(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_logFileEnabled(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_logFolder(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_logFolder(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_operation(LONG* value) = 0;
};
COM_INTERFACE_IID(ICVideoDxCapture4, "{3B8E6C21-9F47-4D2A-A5C3-71E0D4B9F601}")

// Ours: no identifiers are given for these classes and interfaces.
inline constexpr CLSID CLSID_CVideoDxCapture4 =
    Platform::GuidLiteral("{3B8E6C21-9F47-4D2A-A5C3-71E0D4B9F602}");
inline constexpr IID DIID__ICVideoDxCapture4Events =
    Platform::GuidLiteral("{3B8E6C21-9F47-4D2A-A5C3-71E0D4B9F603}");

// Methods.
inline constexpr DISPID DISPID_DxCapture_DetectDevices = 1;
inline constexpr DISPID DISPID_DxCapture_StartDevice = 2;
inline constexpr DISPID DISPID_DxCapture_StopDevice = 3;
inline constexpr DISPID DISPID_DxCapture_ReleaseDevices = 4;
inline constexpr DISPID DISPID_DxCapture_ApplyDeviceSettings = 5;
inline constexpr DISPID DISPID_DxCapture_StartCapture = 6;
inline constexpr DISPID DISPID_DxCapture_ChangeCaptureMode = 7;
inline constexpr DISPID DISPID_DxCapture_StopCapture = 8;
inline constexpr DISPID DISPID_DxCapture_GetLastError = 9;
inline constexpr DISPID DISPID_DxCapture_GetControlInterface = 10;
inline constexpr DISPID DISPID_DxCapture_SetAdditionalParam = 11;
inline constexpr DISPID DISPID_DxCapture_GetAdditionalParam = 12;
inline constexpr DISPID DISPID_DxCapture_GetDevicePropertyPage = 13;
inline constexpr DISPID DISPID_DxCapture_deviceOutputQivVideoFormat = 14;
// Properties.
inline constexpr DISPID DISPID_DxCapture_deviceCount = 30;
inline constexpr DISPID DISPID_DxCapture_deviceNum = 31;
inline constexpr DISPID DISPID_DxCapture_deviceName = 32;
inline constexpr DISPID DISPID_DxCapture_deviceType = 33;
inline constexpr DISPID DISPID_DxCapture_captureMode = 34;
inline constexpr DISPID DISPID_DxCapture_deviceStarted = 35;
inline constexpr DISPID DISPID_DxCapture_deviceOutputCount = 40;
inline constexpr DISPID DISPID_DxCapture_deviceOutputNum = 41;
inline constexpr DISPID DISPID_DxCapture_audioInputMode = 42;
inline constexpr DISPID DISPID_DxCapture_deviceOutputQivAudioFormat = 44;
inline constexpr DISPID DISPID_DxCapture_deviceOutputName = 45;
inline constexpr DISPID DISPID_DxCapture_deviceSelectedOutput = 58;
inline constexpr DISPID DISPID_DxCapture_deviceInputCount = 50;
inline constexpr DISPID DISPID_DxCapture_deviceInputNum = 51;
inline constexpr DISPID DISPID_DxCapture_deviceInputName = 53;
inline constexpr DISPID DISPID_DxCapture_deviceSelectedInput = 57;
inline constexpr DISPID DISPID_DxCapture_captureFileName = 60;
inline constexpr DISPID DISPID_DxCapture_captureFormatNative = 61;
inline constexpr DISPID DISPID_DxCapture_droppedFramesKnown = 62;
inline constexpr DISPID DISPID_DxCapture_droppedFrames = 63;
inline constexpr DISPID DISPID_DxCapture_logFileEnabled = 70;
inline constexpr DISPID DISPID_DxCapture_logFolder = 71;
inline constexpr DISPID DISPID_DxCapture_operation = 80;

// Events: OnDeviceArrived(LONG deviceNum, LONG deviceType, BSTR deviceName), OnDeviceRemoved(LONG
// deviceNum), and the mouse over the preview: OnMouseDown / OnMouseUp (LONG button: 0 left, 1
// right, 2 middle; LONG x, LONG y), OnMouseMove (LONG x, LONG y), OnDblClick (LONG x, LONG y).
inline constexpr DISPID DISPID_DxCaptureEvents_OnDeviceArrived = 1;
inline constexpr DISPID DISPID_DxCaptureEvents_OnDeviceRemoved = 2;
inline constexpr DISPID DISPID_DxCaptureEvents_OnMouseDown = 10;
inline constexpr DISPID DISPID_DxCaptureEvents_OnMouseUp = 11;
inline constexpr DISPID DISPID_DxCaptureEvents_OnMouseMove = 12;
inline constexpr DISPID DISPID_DxCaptureEvents_OnDblClick = 13;

// The sound side of a web camera or an AV input: the audio capture device's inputs (devInput*),
// the source lines of the chosen input (srcInput*) and the capture format. A write of
// devInputNum or srcInputNum names the input the *Name getters describe; the choice takes effect
// at the control's ApplyDeviceSettings (devSelectedNum / srcSelectedNum then follow it).
struct IAudioCaptureSettings : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_devInputCount(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_devInputNum(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_devInputNum(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_devInputName(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_devSelectedNum(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_srcInputCount(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_srcInputNum(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_srcInputNum(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_srcInputName(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_srcSelectedNum(LONG* value) = 0;
    // Hz; a rate the device does not take is refused with E_INVALIDARG and the rate stays.
    virtual HRESULT STDMETHODCALLTYPE get_sampleRate(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_sampleRate(LONG value) = 0;
    // 1 or 2.
    virtual HRESULT STDMETHODCALLTYPE get_channels(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_channels(LONG value) = 0;
    // Bits per sample (16).
    virtual HRESULT STDMETHODCALLTYPE get_sampleSize(LONG* value) = 0;
};
COM_INTERFACE_IID(IAudioCaptureSettings, "{3B8E6C21-9F47-4D2A-A5C3-71E0D4B9F611}")

// What the capture delivered: frames the capture had to drop because the file writer fell
// behind (the asynchronous buffer was full).
struct IQivVideoReceiver : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_videoBufferRemovedFramesCount(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoFramesCount(LONG* value) = 0;
};
COM_INTERFACE_IID(IQivVideoReceiver, "{3B8E6C21-9F47-4D2A-A5C3-71E0D4B9F612}")
