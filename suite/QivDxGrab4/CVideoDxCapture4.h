#pragma once

// The capture control object: the device list, the started device's capture graph, the
// properties and control interfaces its callers use, and its events (devices arriving and
// leaving, the mouse over the preview).

#include "suite/QivDxGrab4/CaptureControlState.h"
#include "suite/QivDxGrab4/DeviceWatch.h"
#include "suite/QivDxGrab4/QivDxGrab4.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "platform/vcl/OleControl.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CVideoDxCapture4
    : public Platform::OleControl<Com::DispatchImpl<ICVideoDxCapture4>, Com::ConnectionPointContainer>
{
public:
    CVideoDxCapture4();

    HRESULT STDMETHODCALLTYPE DetectDevices(LONG types) override;
    HRESULT STDMETHODCALLTYPE StartDevice() override;
    HRESULT STDMETHODCALLTYPE StopDevice() override;
    HRESULT STDMETHODCALLTYPE ReleaseDevices() override;
    HRESULT STDMETHODCALLTYPE ApplyDeviceSettings() override;
    HRESULT STDMETHODCALLTYPE StartCapture(LONG mode) override;
    HRESULT STDMETHODCALLTYPE ChangeCaptureMode(LONG mode) override;
    HRESULT STDMETHODCALLTYPE StopCapture() override;
    HRESULT STDMETHODCALLTYPE GetLastError(LONG* code, BSTR* text) override;
    HRESULT STDMETHODCALLTYPE GetControlInterface(LONG id, IUnknown** control) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE GetDevicePropertyPage(IUnknown** object, IUnknown** pages) override;
    HRESULT STDMETHODCALLTYPE get_deviceOutputQivVideoFormat(IUnknown** format) override;

    HRESULT STDMETHODCALLTYPE get_deviceCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_deviceNum(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_deviceNum(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_deviceName(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_deviceType(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_captureMode(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_deviceStarted(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_deviceOutputCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_deviceOutputNum(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_deviceOutputNum(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_deviceOutputName(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_deviceSelectedOutput(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_audioInputMode(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_deviceOutputQivAudioFormat(IUnknown** format) override;
    HRESULT STDMETHODCALLTYPE get_deviceInputCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_deviceInputNum(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_deviceInputNum(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_deviceInputName(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_deviceSelectedInput(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_captureFileName(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_captureFileName(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_captureFormatNative(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_captureFormatNative(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_droppedFramesKnown(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_droppedFrames(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_logFileEnabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_logFileEnabled(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_logFolder(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_logFolder(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_operation(LONG* value) override;

protected:
    ~CVideoDxCapture4() override;
    const CLSID& ClassId() const override { return CLSID_CVideoDxCapture4; }
    void OnDraw(HDC dc, const RECT& bounds) override;
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnCreate(HWND window) override;
    void OnDestroy() override;
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    // Queues the error for GetLastError and puts its text in the thread's error object.
    HRESULT Fail(HRESULT hr, LONG code, const std::string& text);
    // Opens the started device's graph with the applied settings; under the state's mutex.
    HRESULT OpenGraphLocked();
    void CloseGraphLocked();
    HRESULT SwitchModeLocked(LONG mode);
    void OnDevicesChanged();
    // Fires the device events the watch queued; on the host's thread when the control has a
    // window (the watch posts them there), else on the watch's thread.
    void FireDeviceEvents();
    template <class T>
    HRESULT CreateComponent(const CLSID& clsid, const char16_t* name, Com::ComPtr<T>& object);

    std::shared_ptr<DxCapture::ControlState> state_;
    Com::ConnectionPoint events_;
    std::unique_ptr<DxCapture::DeviceWatch> watch_;
    // What the watch knows: the device list's keys in order, arrivals appended; a removed
    // device's key stays in its slot, marked.
    std::mutex watchMutex_;
    std::vector<std::pair<std::string, bool>> announced_;
    LONG detectedTypes_ = 0;
    struct DeviceEvent
    {
        bool arrived;
        LONG num;
        LONG type;
        std::u16string name;
    };
    std::vector<DeviceEvent> pendingEvents_;
    Com::ComPtr<IUnknown> videoFile_;
    Com::ComPtr<IUnknown> deferredBuffer_;
};
