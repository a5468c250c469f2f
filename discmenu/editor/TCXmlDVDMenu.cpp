/*
 * Drives two menu components through thin holders. In the XML holder every call that gives work
 * goes through Menu, which creates and connects the component once; its events come back through a
 * sink that unpacks their numbers for the owner's handlers. The control holder creates its
 * component in the constructor and has no events.
 */
#include "discmenu/editor/TCXmlDVDMenu.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchParams.h"

namespace {

// A result that fails is ignored and value starts at 0, so a handler is called even when an
// argument cannot be read.
int Argument(const DISPPARAMS& params, UINT position)
{
    LONG value = 0;
    Com::DispatchParams(&params).GetLong(position, &value);
    return static_cast<int>(value);
}

} // namespace

TCXmlDVDMenu::TCXmlDVDMenu() = default;

IXmlDVDMenu* TCXmlDVDMenu::Menu()
{
    if (made_) {
        return menu_.Get();
    }
    // Set before the attempt, so a failed creation is final: later calls get null at once and do
    // not try again.
    made_ = true;
    if (FAILED(CoCreateInstance(CLSID_XmlDVDMenu, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IXmlDVDMenu),
                                menu_.PutVoid()))) {
        menu_ = nullptr;
        return nullptr;
    }
    sink_ = Com::DispatchSink::Create(DIID__IXmlDVDMenuEvents, [this](DISPID id, const DISPPARAMS& params) {
        switch (id) {
        case DISPID_XmlDVDMenu_BuildProgress:
            if (OnBuildProgress) {
                OnBuildProgress(Argument(params, 0), Argument(params, 1), Argument(params, 2));
            }
            break;
        case DISPID_XmlDVDMenu_BuildBegin:
            if (OnBuildBegin) {
                OnBuildBegin(Argument(params, 0));
            }
            break;
        case DISPID_XmlDVDMenu_BuildEnd:
            if (OnBuildEnd) {
                OnBuildEnd(Argument(params, 0));
            }
            break;
        case DISPID_XmlDVDMenu_OpenXMLEnd:
            if (OnOpenXMLEnd) {
                OnOpenXMLEnd(Argument(params, 0));
            }
            break;
        default:
            break;
        }
        return S_OK;
    });
    // A failed connection does not fail the call; the component is used without events.
    if (FAILED(Com::Advise(menu_.Get(), DIID__IXmlDVDMenuEvents, sink_.Get(), &cookie_))) {
        cookie_ = 0;
    }
    return menu_.Get();
}

TCXmlDVDMenu::~TCXmlDVDMenu()
{
    // Stop comes before Unadvise, so the sink is still connected while the job is being stopped
    // and handlers can run during destruction. The owner must keep what they use alive until then.
    if (menu_) {
        menu_->Stop();
        if (cookie_) {
            Com::Unadvise(menu_.Get(), DIID__IXmlDVDMenuEvents, cookie_);
        }
    }
}

HRESULT TCXmlDVDMenu::OpenXML(const std::u16string& xml, long mode)
{
    IXmlDVDMenu* menu = Menu();
    if (!menu) {
        // S_FALSE counts as success for SUCCEEDED, so a caller that must know whether work began
        // has to compare with S_OK.
        return S_FALSE;
    }
    // The component's boolean answer is dropped; callers see just the HRESULT.
    VARIANT_BOOL unused = VARIANT_FALSE;
    return menu->OpenXML(Com::Bstr(xml).Get(), mode, &unused);
}

HRESULT TCXmlDVDMenu::Build(const std::u16string& folder, long mode)
{
    IXmlDVDMenu* menu = Menu();
    if (!menu) {
        return S_FALSE;
    }
    VARIANT_BOOL unused = VARIANT_FALSE;
    return menu->Build(Com::Bstr(folder).Get(), mode, &unused);
}

HRESULT TCXmlDVDMenu::Stop()
{
    return menu_ ? menu_->Stop() : S_FALSE;
}

HRESULT TCXmlDVDMenu::Pause()
{
    return menu_ ? menu_->Pause() : S_FALSE;
}

HRESULT TCXmlDVDMenu::SetAdditionalParam(const std::u16string& name, const VARIANT& value)
{
    IXmlDVDMenu* menu = Menu();
    if (!menu) {
        return S_FALSE;
    }
    return menu->SetAdditionalParam(Com::Bstr(name).Get(), value);
}

TDVDMenuAdvanced4::TDVDMenuAdvanced4()
{
    if (FAILED(CoCreateInstance(CLSID_DVDMenuAdvanced4, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IDVDMenuAdvanced4), control_.PutVoid()))) {
        control_ = nullptr;
    }
}

HRESULT TDVDMenuAdvanced4::PageRemoveAll()
{
    return control_ ? control_->PageRemoveAll() : S_FALSE;
}

int TDVDMenuAdvanced4::PageCount() const
{
    // Starts at 0, which is also the answer when there is no control.
    LONG count = 0;
    if (control_) {
        control_->get_PageCount(&count);
    }
    return static_cast<int>(count);
}

HRESULT TDVDMenuAdvanced4::SetAutoRefresh(bool value)
{
    // VARIANT_TRUE is -1, so the bool is translated instead of being passed as 1.
    return control_ ? control_->put_AutoRefresh(value ? VARIANT_TRUE : VARIANT_FALSE) : S_FALSE;
}
