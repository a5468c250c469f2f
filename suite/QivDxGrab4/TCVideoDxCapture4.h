#pragma once

// The class-library wrapper of the capture control, as the capture window places it: the
// control's calls as methods (a failing call raises EOleSysError with the control's text), its
// properties as getters and setters, and its events as the class library's events, raised on
// the user-interface thread.

#include "suite/QivDxGrab4/QivDxGrab4.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/OleCtrls.h"

#include <functional>

class TCVideoDxCapture4 : public TOleControl
{
public:
    explicit TCVideoDxCapture4(TComponent* AOwner);

    void DetectDevices(int Types);
    void StartDevice();
    void StopDevice();
    void ReleaseDevices();
    void ApplyDeviceSettings();
    void StartCapture(int Mode);
    void ChangeCaptureMode(int Mode);
    void StopCapture();
    // Code 0 and an empty text when no error is queued.
    void GetLastError(int& Code, UnicodeString& Text);
    // Null when the control has no interface of that id.
    Com::ComPtr<IUnknown> GetControlInterface(int Id);
    void SetAdditionalParam(const UnicodeString& Name, const VARIANT& Value);
    // False (object and pages null) when the device has no driver pages.
    bool GetDevicePropertyPage(Com::ComPtr<IUnknown>& Object, Com::ComPtr<IUnknown>& Pages);
    Com::ComPtr<IUnknown> get_deviceOutputQivVideoFormat();

    int deviceCount() const;
    int deviceNum() const;
    void set_deviceNum(int Value);
    UnicodeString deviceName() const;
    int deviceType() const;
    int captureMode() const;
    bool deviceStarted() const;
    int deviceOutputCount() const;
    int deviceOutputNum() const;
    void set_deviceOutputNum(int Value);
    UnicodeString deviceOutputName() const;
    int deviceSelectedOutput() const;
    int audioInputMode() const;
    Com::ComPtr<IUnknown> deviceOutputQivAudioFormat() const;
    int deviceInputCount() const;
    int deviceInputNum() const;
    void set_deviceInputNum(int Value);
    UnicodeString deviceInputName() const;
    int deviceSelectedInput() const;
    UnicodeString captureFileName() const;
    void set_captureFileName(const UnicodeString& Value);
    bool captureFormatNative() const;
    void set_captureFormatNative(bool Value);
    bool droppedFramesKnown() const;
    int droppedFrames() const;
    bool logFileEnabled() const;
    void set_logFileEnabled(bool Value);
    UnicodeString logFolder() const;
    void set_logFolder(const UnicodeString& Value);
    int operation() const;

    ICVideoDxCapture4* ControlInterface() const { return control_.Get(); }

    std::function<void(TObject* Sender, int DeviceNum, const UnicodeString& DeviceName, int DeviceType)>
        OnDeviceArrived;
    std::function<void(TObject* Sender, int DeviceNum)> OnDeviceRemoved;
    // Button: 0 left, 1 right, 2 middle; X, Y in the control's pixels.
    std::function<void(TObject* Sender, int Button, int X, int Y)> OnMouseDown;
    std::function<void(TObject* Sender, int Button, int X, int Y)> OnMouseUp;
    std::function<void(TObject* Sender, int X, int Y)> OnMouseMove;
    std::function<void(TObject* Sender, int X, int Y)> OnDblClick;

protected:
    void InvokeEvent(DISPID DispId, const DISPPARAMS& Params) override;

private:
    Com::ComPtr<ICVideoDxCapture4> control_;
};
