#pragma once

// The program's holders of the XML-driven DVD menu component and of the DVD menu control it
// builds through. Each creates its component by class identifier and keeps its interface; the
// XML component's holder connects an event sink whose handlers the owner sets (they run on the
// thread that fires the event: the component's worker for threaded jobs). A component that
// cannot be created leaves its holder empty: its calls answer S_FALSE and fire nothing.
//
// The XML component is created by the first call that gives it work (OpenXML, Build,
// SetAdditionalParam), on the owner's thread: its module loads the media libraries, which a
// compiler made with the program's window does not need before a build. Stop and Pause of a
// component not made yet have nothing to stop and answer S_FALSE.

#include "suite/QivDiscMenus3/QivDiscMenus3.h"
#include "suite/QivScriptedDiscMenus/QivScriptedDiscMenus.h"

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchSink.h"

#include <functional>
#include <string>

class TCXmlDVDMenu
{
public:
    TCXmlDVDMenu();
    ~TCXmlDVDMenu();
    TCXmlDVDMenu(const TCXmlDVDMenu&) = delete;
    TCXmlDVDMenu& operator=(const TCXmlDVDMenu&) = delete;

    HRESULT OpenXML(const std::u16string& xml, long mode);
    HRESULT Build(const std::u16string& folder, long mode);
    HRESULT Stop();
    HRESULT Pause();
    HRESULT SetAdditionalParam(const std::u16string& name, const VARIANT& value);

    std::function<void(int operation, int page, int percent)> OnBuildProgress;
    std::function<void(int success)> OnBuildBegin;
    std::function<void(int success)> OnBuildEnd;
    std::function<void(int result)> OnOpenXMLEnd;

private:
    // The component, made and connected unless that was tried before; null when it cannot be.
    IXmlDVDMenu* Menu();

    bool made_ = false;
    Com::ComPtr<IXmlDVDMenu> menu_;
    Com::ComPtr<Com::DispatchSink> sink_;
    DWORD cookie_ = 0;
};

class TDVDMenuAdvanced4
{
public:
    TDVDMenuAdvanced4();
    // The control's default interface; null when it could not be created.
    IDVDMenuAdvanced4* DefaultInterface() const { return control_.Get(); }
    HRESULT PageRemoveAll();
    int PageCount() const;
    HRESULT SetAutoRefresh(bool value);

private:
    Com::ComPtr<IDVDMenuAdvanced4> control_;
};
