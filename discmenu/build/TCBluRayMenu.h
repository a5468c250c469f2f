#pragma once

// The program's holders of the Discscape menu control and its preview controller: each creates
// its component by class identifier, keeps its interface and (for the control) connects an event
// sink whose handlers the owner sets. Handlers run on the thread that fires the event: the
// control's worker for threaded loads and builds. A component that cannot be created leaves the
// holder empty: its calls then answer S_FALSE (or E_NOINTERFACE) and fire nothing.

#include "components/bdmenu/Discscape.h"

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchSink.h"

#include <functional>
#include <string>

class TCBluRayMenu
{
public:
    TCBluRayMenu();
    ~TCBluRayMenu();
    TCBluRayMenu(const TCBluRayMenu&) = delete;
    TCBluRayMenu& operator=(const TCBluRayMenu&) = delete;

    IBluRayMenu* DefaultInterface() const { return control_.Get(); }

    HRESULT OpenXml(const std::u16string& xml, long mode, bool* success = nullptr);
    HRESULT Build(const std::u16string& folder, long mode);
    HRESULT Stop();
    HRESULT Pause();
    HRESULT SetEnableAutoRefresh(bool value);
    HRESULT MenuCommand(const std::u16string& xml);
    HRESULT SetAdditionalParam(const std::u16string& name, const VARIANT& value);
    HRESULT GetAdditionalParam(const std::u16string& name, VARIANT* value);

    // The control's events (BuildProgress: operation, page, percent).
    std::function<void(int operation, int page, int percent)> OnBuildProgress;
    std::function<void(int success)> OnBuildBegin;
    std::function<void(int success)> OnBuildEnd;
    std::function<void(int result)> OnOpenXMLEnd;

private:
    HRESULT OnEvent(DISPID id, const DISPPARAMS& params);

    Com::ComPtr<IBluRayMenu> control_;
    Com::ComPtr<Com::DispatchSink> sink_;
    DWORD cookie_ = 0;
};

class TCBluRayMenuPreviewController
{
public:
    // Connected to nothing: its calls answer S_FALSE until ConnectTo.
    TCBluRayMenuPreviewController();
    // Takes the controller the menu control hands out ("GetMenuPreviewController").
    explicit TCBluRayMenuPreviewController(TCBluRayMenu& control);
    ~TCBluRayMenuPreviewController();
    TCBluRayMenuPreviewController(const TCBluRayMenuPreviewController&) = delete;
    TCBluRayMenuPreviewController& operator=(const TCBluRayMenuPreviewController&) = delete;

    IBluRayMenuPreviewController* DefaultInterface() const { return controller_.Get(); }
    // Holds the controller (any of its interfaces) and connects the event sink; a previous one is
    // disconnected first. Null disconnects only.
    void ConnectTo(IUnknown* controller);
    void Disconnect();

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
