#pragma once

// The program's holders of the Discscape menu control and its preview controller: each creates
// its component by class identifier, keeps its interface and (for the control) connects an event
// sink whose handlers the owner sets. The windowless holder runs its handlers on the thread that
// fires the event (the control's worker for threaded loads and builds); the hosted control runs
// them on the user-interface thread. A windowless component that cannot be created leaves the
// holder empty: its calls then answer S_FALSE (or E_NOINTERFACE) and fire nothing.

#include "components/bdmenu/Discscape.h"

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchSink.h"
#include "platform/vcl/OleCtrls.h"

#include <functional>
#include <string>

// The control's calls through its default interface and its events, shared by the windowless
// holder and the hosted control.
class TCBluRayMenuCalls
{
public:
    TCBluRayMenuCalls(const TCBluRayMenuCalls&) = delete;
    TCBluRayMenuCalls& operator=(const TCBluRayMenuCalls&) = delete;

    IBluRayMenu* DefaultInterface() const { return control_.Get(); }

    HRESULT OpenXml(const std::u16string& xml, long mode, bool* success = nullptr);
    HRESULT Build(const std::u16string& folder, long mode);
    HRESULT Stop();
    HRESULT Pause();
    HRESULT SetEnableAutoRefresh(bool value);
    // The command's answer goes to result when given (the caller clears it).
    HRESULT MenuCommand(const std::u16string& xml, VARIANT* result = nullptr);
    HRESULT SetAdditionalParam(const std::u16string& name, const VARIANT& value);
    HRESULT GetAdditionalParam(const std::u16string& name, VARIANT* value);

    // The control's events (BuildProgress: operation, page, percent).
    std::function<void(int operation, int page, int percent)> OnBuildProgress;
    std::function<void(int success)> OnBuildBegin;
    std::function<void(int success)> OnBuildEnd;
    std::function<void(int result)> OnOpenXMLEnd;
    // The mouse over the control's window: the button under it (-1 none), a left press, and the
    // window message the control passes on (operation) with its XML text.
    std::function<void(int button)> OnEventMouseMove;
    std::function<void()> OnEventLeftMouseButtonDown;
    std::function<void(int operation, const std::u16string& xml)> OnEventCommand;

protected:
    TCBluRayMenuCalls() = default;
    ~TCBluRayMenuCalls() = default;
    HRESULT OnEvent(DISPID id, const DISPPARAMS& params);

    Com::ComPtr<IBluRayMenu> control_;
};

// The windowless holder the compilers build with: it creates the control itself and takes its
// events on the thread that fires them.
class TCBluRayMenuHolder : public TCBluRayMenuCalls
{
public:
    TCBluRayMenuHolder();
    ~TCBluRayMenuHolder();

private:
    Com::ComPtr<Com::DispatchSink> sink_;
    DWORD cookie_ = 0;
};

// The control placed on a form: hosted in place in its own window (TOleControl), so it draws
// the menu and reports the mouse; its events run on the user-interface thread. Raises
// EOleSysError when the control cannot be created.
class TCBluRayMenu : public TOleControl, public TCBluRayMenuCalls
{
public:
    explicit TCBluRayMenu(TComponent* AOwner);
    ~TCBluRayMenu() override;

protected:
    void InvokeEvent(DISPID DispId, const DISPPARAMS& Params) override;
};

class TCBluRayMenuPreviewController
{
public:
    // Connected to nothing: its calls answer S_FALSE until ConnectTo.
    TCBluRayMenuPreviewController();
    // Takes the controller the menu control hands out ("GetMenuPreviewController").
    explicit TCBluRayMenuPreviewController(TCBluRayMenuCalls& control);
    ~TCBluRayMenuPreviewController();
    TCBluRayMenuPreviewController(const TCBluRayMenuPreviewController&) = delete;
    TCBluRayMenuPreviewController& operator=(const TCBluRayMenuPreviewController&) = delete;

    IBluRayMenuPreviewController* DefaultInterface() const { return controller_.Get(); }
    // Holds the controller (any of its interfaces) and connects the event sink; a previous one is
    // disconnected first. Null disconnects only.
    void ConnectTo(IUnknown* controller);
    void Disconnect();

    HRESULT Start(const std::u16string& folder, double timeMs, double frameRate);
    HRESULT Play();
    HRESULT Pause(long value);
    HRESULT Seek(double timeMs);
    HRESULT SetAdditionalParam(const std::u16string& name, const VARIANT& value);
    HRESULT BuildPage(long page, double timeMs);
    HRESULT StopBuildElement(long page, long element);
    HRESULT DeletePage(long page);
    HRESULT Stop();
    HRESULT DeleteAll();

    // The controller's events, on the thread that fires them (its build threads).
    std::function<void(int success, int page, int element)> OnBuildElementBegin;
    std::function<void(int percent, int page, int element)> OnBuildElementProgress;
    std::function<void(int success, int page, int element)> OnBuildElementEnd;

private:
    HRESULT OnEvent(DISPID id, const DISPPARAMS& params);

    Com::ComPtr<IBluRayMenuPreviewController> controller_;
    Com::ComPtr<Com::DispatchSink> sink_;
    DWORD cookie_ = 0;
};
