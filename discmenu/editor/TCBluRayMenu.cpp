#include "discmenu/editor/TCBluRayMenu.h"

#include "components/bdmenu/MenuEvents.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchParams.h"

namespace {

int Argument(const DISPPARAMS& params, UINT position)
{
    LONG value = 0;
    Com::DispatchParams(&params).GetLong(position, &value);
    return static_cast<int>(value);
}

} // namespace

TCBluRayMenuHolder::TCBluRayMenuHolder()
{
    if (FAILED(CoCreateInstance(CLSID_CBluRayMenu, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IBluRayMenu),
                                control_.PutVoid()))) {
        control_ = nullptr;
        return;
    }
    sink_ = Com::DispatchSink::Create(
        BluRayMenu::DIID_IBluRayMenuEvents,
        [this](DISPID id, const DISPPARAMS& params) { return OnEvent(id, params); });
    if (FAILED(Com::Advise(control_.Get(), BluRayMenu::DIID_IBluRayMenuEvents, sink_.Get(), &cookie_))) {
        cookie_ = 0;
    }
}

TCBluRayMenuHolder::~TCBluRayMenuHolder()
{
    if (control_) {
        control_->Stop(nullptr);
        if (cookie_) {
            Com::Unadvise(control_.Get(), BluRayMenu::DIID_IBluRayMenuEvents, cookie_);
        }
    }
}

TCBluRayMenu::TCBluRayMenu(TComponent* AOwner)
    : TOleControl(AOwner, CLSID_CBluRayMenu, BluRayMenu::DIID_IBluRayMenuEvents)
{
    control_ = ControlInterface<IBluRayMenu>();
}

TCBluRayMenu::~TCBluRayMenu()
{
    // The handlers belong to the owner, which may be half gone; a last event reaches nobody.
    OnBuildProgress = nullptr;
    OnBuildBegin = nullptr;
    OnBuildEnd = nullptr;
    OnOpenXMLEnd = nullptr;
    OnEventMouseMove = nullptr;
    OnEventLeftMouseButtonDown = nullptr;
    OnEventCommand = nullptr;
    if (control_) {
        control_->Stop(nullptr);
    }
    control_ = nullptr;
}

void TCBluRayMenu::InvokeEvent(DISPID DispId, const DISPPARAMS& Params)
{
    OnEvent(DispId, Params);
}

HRESULT TCBluRayMenuCalls::OnEvent(DISPID id, const DISPPARAMS& params)
{
    switch (id) {
    case BluRayMenu::DISPID_BuildProgress:
        if (OnBuildProgress) {
            OnBuildProgress(Argument(params, 0), Argument(params, 1), Argument(params, 2));
        }
        break;
    case BluRayMenu::DISPID_BuildBegin:
        if (OnBuildBegin) {
            OnBuildBegin(Argument(params, 0));
        }
        break;
    case BluRayMenu::DISPID_BuildEnd:
        if (OnBuildEnd) {
            OnBuildEnd(Argument(params, 0));
        }
        break;
    case BluRayMenu::DISPID_OpenXMLEnd:
        if (OnOpenXMLEnd) {
            OnOpenXMLEnd(Argument(params, 0));
        }
        break;
    case BluRayMenu::DISPID_EventMouseMove:
        if (OnEventMouseMove) {
            OnEventMouseMove(Argument(params, 0));
        }
        break;
    case BluRayMenu::DISPID_EventLeftMouseButtonDown:
        if (OnEventLeftMouseButtonDown) {
            OnEventLeftMouseButtonDown();
        }
        break;
    case BluRayMenu::DISPID_EventCommand:
        if (OnEventCommand) {
            std::u16string xml;
            Com::DispatchParams(&params).GetText(1, &xml);
            OnEventCommand(Argument(params, 0), xml);
        }
        break;
    default:
        break;
    }
    return S_OK;
}

HRESULT TCBluRayMenuCalls::OpenXml(const std::u16string& xml, long mode, bool* success)
{
    if (!control_) {
        return S_FALSE;
    }
    const Com::Bstr text(xml);
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT hr = control_->OpenXml(text.Get(), mode, &answer);
    if (success) {
        *success = answer == VARIANT_TRUE;
    }
    return hr;
}

HRESULT TCBluRayMenuCalls::Build(const std::u16string& folder, long mode)
{
    if (!control_) {
        return S_FALSE;
    }
    const Com::Bstr text(folder);
    VARIANT_BOOL unused = VARIANT_FALSE;
    return control_->Build(text.Get(), mode, &unused);
}

HRESULT TCBluRayMenuCalls::Stop()
{
    VARIANT_BOOL unused = VARIANT_FALSE;
    return control_ ? control_->Stop(&unused) : S_FALSE;
}

HRESULT TCBluRayMenuCalls::Pause()
{
    VARIANT_BOOL unused = VARIANT_FALSE;
    return control_ ? control_->Pause(&unused) : S_FALSE;
}

HRESULT TCBluRayMenuCalls::SetEnableAutoRefresh(bool value)
{
    return control_ ? control_->put_EnableAutoRefresh(value ? VARIANT_TRUE : VARIANT_FALSE) : S_FALSE;
}

HRESULT TCBluRayMenuCalls::MenuCommand(const std::u16string& xml, VARIANT* result)
{
    if (!control_) {
        return S_FALSE;
    }
    const Com::Bstr text(xml);
    Com::Variant answer;
    const HRESULT hr = control_->MenuCommand(text.Get(), &answer);
    if (result) {
        // The caller's value is replaced by the answer.
        Com::Variant old = Com::Variant::Attach(*result);
        *result = answer.Detach();
    }
    return hr;
}

HRESULT TCBluRayMenuCalls::SetAdditionalParam(const std::u16string& name, const VARIANT& value)
{
    if (!control_) {
        return S_FALSE;
    }
    const Com::Bstr text(name);
    return control_->SetAdditionalParam(text.Get(), value);
}

HRESULT TCBluRayMenuCalls::GetAdditionalParam(const std::u16string& name, VARIANT* value)
{
    if (!control_) {
        return S_FALSE;
    }
    const Com::Bstr text(name);
    return control_->GetAdditionalParam(text.Get(), value);
}

TCBluRayMenuPreviewController::TCBluRayMenuPreviewController() = default;

TCBluRayMenuPreviewController::TCBluRayMenuPreviewController(TCBluRayMenuCalls& control)
{
    Com::Variant value;
    control.GetAdditionalParam(u"GetMenuPreviewController", &value);
    if (value.vt == VT_UNKNOWN && value.punkVal) {
        ConnectTo(value.punkVal);
    }
}

TCBluRayMenuPreviewController::~TCBluRayMenuPreviewController()
{
    Disconnect();
}

void TCBluRayMenuPreviewController::ConnectTo(IUnknown* controller)
{
    Disconnect();
    if (!controller ||
        FAILED(controller->QueryInterface(__uuidof(IBluRayMenuPreviewController), controller_.PutVoid()))) {
        controller_ = nullptr;
        return;
    }
    sink_ = Com::DispatchSink::Create(
        DIID_IBluRayMenuPreviewControllerEvents,
        [this](DISPID id, const DISPPARAMS& params) { return OnEvent(id, params); });
    if (FAILED(
            Com::Advise(controller_.Get(), DIID_IBluRayMenuPreviewControllerEvents, sink_.Get(), &cookie_))) {
        cookie_ = 0;
    }
}

void TCBluRayMenuPreviewController::Disconnect()
{
    if (controller_ && cookie_) {
        Com::Unadvise(controller_.Get(), DIID_IBluRayMenuPreviewControllerEvents, cookie_);
    }
    cookie_ = 0;
    sink_ = nullptr;
    controller_ = nullptr;
}

HRESULT TCBluRayMenuPreviewController::OnEvent(DISPID id, const DISPPARAMS& params)
{
    switch (id) {
    case DISPID_BuildElementBegin:
        if (OnBuildElementBegin) {
            OnBuildElementBegin(Argument(params, 0), Argument(params, 1), Argument(params, 2));
        }
        break;
    case DISPID_BuildElementProgress:
        if (OnBuildElementProgress) {
            OnBuildElementProgress(Argument(params, 0), Argument(params, 1), Argument(params, 2));
        }
        break;
    case DISPID_BuildElementEnd:
        if (OnBuildElementEnd) {
            OnBuildElementEnd(Argument(params, 0), Argument(params, 1), Argument(params, 2));
        }
        break;
    default:
        break;
    }
    return S_OK;
}

HRESULT TCBluRayMenuPreviewController::Start(const std::u16string& folder, double timeMs, double frameRate)
{
    if (!controller_) {
        return S_FALSE;
    }
    const Com::Bstr text(folder);
    return controller_->Start(text.Get(), timeMs, frameRate, nullptr);
}

HRESULT TCBluRayMenuPreviewController::Play()
{
    return controller_ ? controller_->Play(nullptr) : S_FALSE;
}

HRESULT TCBluRayMenuPreviewController::Pause(long value)
{
    return controller_ ? controller_->Pause(value, nullptr) : S_FALSE;
}

HRESULT TCBluRayMenuPreviewController::Seek(double timeMs)
{
    return controller_ ? controller_->Seek(timeMs, nullptr) : S_FALSE;
}

HRESULT TCBluRayMenuPreviewController::SetAdditionalParam(const std::u16string& name, const VARIANT& value)
{
    if (!controller_) {
        return S_FALSE;
    }
    const Com::Bstr text(name);
    return controller_->SetAdditionalParam(text.Get(), value);
}

HRESULT TCBluRayMenuPreviewController::BuildPage(long page, double timeMs)
{
    return controller_ ? controller_->BuildPage(page, timeMs, nullptr) : S_FALSE;
}

HRESULT TCBluRayMenuPreviewController::StopBuildElement(long page, long element)
{
    return controller_ ? controller_->StopBuildElement(page, element, nullptr) : S_FALSE;
}

HRESULT TCBluRayMenuPreviewController::DeletePage(long page)
{
    return controller_ ? controller_->DeletePage(page, nullptr) : S_FALSE;
}

HRESULT TCBluRayMenuPreviewController::Stop()
{
    return controller_ ? controller_->Stop(nullptr) : S_FALSE;
}

HRESULT TCBluRayMenuPreviewController::DeleteAll()
{
    return controller_ ? controller_->DeleteAll(nullptr) : S_FALSE;
}
