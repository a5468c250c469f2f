#include "components/bdmenu/server/CBluRayMenu.h"

#include "components/bdmenu/AsyncResourceLoader.h"
#include "components/bdmenu/CommonPalette.h"
#include "components/bdmenu/server/CBluRayMenuFinalizer.h"
#include "components/bdmenu/server/DiscscapeTypeLibrary.h"
#include "components/bdmenu/server/ServerText.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ClassInfo.h"
#include "platform/com/ComBstr.h"
#include "platform/com/DispatchParams.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/gdi/WinGdi.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace BluRayMenu {

namespace {

const Com::DispatchName kNames[] = {
    {u"OpenXml", DISPID_BluRayMenu_OpenXml},
    {u"Build", DISPID_BluRayMenu_Build},
    {u"Stop", DISPID_BluRayMenu_Stop},
    {u"Pause", DISPID_BluRayMenu_Pause},
    {u"EnableAutoRefresh", DISPID_BluRayMenu_EnableAutoRefresh},
    {u"UpdateScreen", DISPID_BluRayMenu_UpdateScreen},
    {u"PageCommand", DISPID_BluRayMenu_PageCommand},
    {u"ButtonCommand", DISPID_BluRayMenu_ButtonCommand},
    {u"MenuCommand", DISPID_BluRayMenu_MenuCommand},
    {u"DisplayCommand", DISPID_BluRayMenu_DisplayCommand},
    {u"SetAdditionalParam", DISPID_BluRayMenu_SetAdditionalParam},
    {u"GetAdditionalParam", DISPID_BluRayMenu_GetAdditionalParam},
};

// The interface of type I held by an option's value: only a dispatch or unknown interface (also
// by reference) is asked for it; null for any other value.
template <class I> Com::ComPtr<I> InterfaceOption(const VARIANT& value)
{
    IUnknown* unknown = nullptr;
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {
        unknown = value.punkVal;
    } else if ((value.vt == (VT_DISPATCH | VT_BYREF) || value.vt == (VT_UNKNOWN | VT_BYREF)) &&
               value.ppunkVal) {
        unknown = *value.ppunkVal;
    }
    Com::ComPtr<I> result;
    if (unknown) {
        unknown->QueryInterface(__uuidof(I), result.PutVoid());
    }
    return result;
}

// A boolean option: true only for VARIANT_TRUE after conversion; false also when the value does
// not convert.
bool BoolOption(const VARIANT& value)
{
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_BOOL))) {
        return false;
    }
    return converted.boolVal == VARIANT_TRUE;
}

void SetI8(VARIANT* value, long long number)
{
    VariantClear(value);
    value->vt = VT_I8;
    value->llVal = number;
}

} // namespace

CBluRayMenu::CBluRayMenu(IUnknown* outer)
    : OleControlOn(outer), propertyNotify_(this, __uuidof(IPropertyNotifySink)),
      events_(this, DIID_IBluRayMenuEvents)
{
    AddConnectionPoint(&propertyNotify_);
    AddConnectionPoint(&events_);
    manager_.Events().SetReceivers(&controlEvents_);
    // The process-wide resource loader exists from the first control on.
    AsyncResourceLoader::Instance().StopFlag().store(0);
    previewController_ =
        Com::ComPtr<CBluRayMenuPreviewController>::Adopt(new (std::nothrow) CBluRayMenuPreviewController());
}

CBluRayMenu::~CBluRayMenu()
{
    // The window goes first, while every member its messages reach still lives.
    InPlaceDeactivate();
    manager_.Stop();
    AsyncResourceLoader::Instance().StopFlag().store(1);
    manager_.Events().SetReceivers<CMenuControlEvents>(nullptr);
    if (previewController_) {
        // A client may keep the controller: it must not reach this control's manager any more.
        manager_.GetPreviewManager().ElementEvents().SetReceiver(nullptr);
        previewController_->Connect(nullptr);
        previewController_ = nullptr;
    }
}

HRESULT CBluRayMenu::OpenXml(BSTR xmlString, LONG openMode, VARIANT_BOOL* success)
{
    manager_.GetPreviewManager().Stop();
    auto answer = [success](bool value) {
        if (success) {
            *success = value ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return value ? S_OK : S_FALSE;
    };
    const std::u16string text = BstrText(xmlString);
    if (openMode == 1) {
        if (!manager_.StartOpen(text)) {
            return answer(false);
        }
        Redraw();
        return answer(true);
    }
    if (openMode != 0) {
        return answer(false);
    }
    manager_.Events().Begin(1);
    Com::Variant unused;
    const bool opened = manager_.RunCommand(u"<set property=\"menuxml\" >" + text + u"</set>", &unused);
    manager_.Events().End(opened ? 1 : 0);
    if (opened) {
        Redraw();
    }
    return answer(opened);
}

HRESULT CBluRayMenu::Build(BSTR buildFolder, LONG buildMode, VARIANT_BOOL*)
{
    const std::u16string folder = BstrText(buildFolder);
    if (buildMode == 1) {
        return manager_.StartBuild(folder) ? S_OK : S_FALSE;
    }
    if (buildMode == 0) {
        return manager_.BuildInline(folder) ? S_OK : S_FALSE;
    }
    return S_OK;
}

HRESULT CBluRayMenu::Stop(VARIANT_BOOL*)
{
    manager_.Stop();
    return S_OK;
}

HRESULT CBluRayMenu::Pause(VARIANT_BOOL*)
{
    manager_.Pause();
    return S_OK;
}

HRESULT CBluRayMenu::get_EnableAutoRefresh(VARIANT_BOOL* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = autoRefresh_;
    return S_OK;
}

HRESULT CBluRayMenu::put_EnableAutoRefresh(VARIANT_BOOL value)
{
    autoRefresh_ = value;
    if (value == VARIANT_TRUE && Window()) {
        UpdateScreen();
    }
    return S_OK;
}

HRESULT CBluRayMenu::UpdateScreen()
{
    HWND window = Window();
    if (!window) {
        return S_OK;
    }
    RECT client{};
    GetClientRect(window, &client);
    if (HDC dc = GetDC(window)) {
        DrawNow(dc, client);
        ReleaseDC(window, dc);
    }
    return S_OK;
}

HRESULT CBluRayMenu::RunCommand(BSTR xmlString, VARIANT* paramValue)
{
    if (!manager_.RunCommand(BstrText(xmlString), paramValue)) {
        return S_FALSE;
    }
    Redraw();
    return S_OK;
}

HRESULT CBluRayMenu::PageCommand(BSTR xmlString, VARIANT* paramValue)
{
    return RunCommand(xmlString, paramValue);
}

HRESULT CBluRayMenu::ButtonCommand(BSTR xmlString, VARIANT* paramValue)
{
    return RunCommand(xmlString, paramValue);
}

HRESULT CBluRayMenu::MenuCommand(BSTR xmlString, VARIANT* paramValue)
{
    return RunCommand(xmlString, paramValue);
}

HRESULT CBluRayMenu::DisplayCommand(BSTR xmlString, VARIANT* paramValue)
{
    if (!manager_.RunDisplayCommand(BstrText(xmlString), paramValue)) {
        return S_FALSE;
    }
    Redraw();
    return S_OK;
}

HRESULT CBluRayMenu::SetAdditionalParam(BSTR paramName, VARIANT paramValue)
{
    std::u16string name;
    try {
        name = BstrText(paramName);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    AsyncResourceLoader& loader = AsyncResourceLoader::Instance();
    if (name == u"SetVideoFilesCache") {
        // The main program keeps its cache alive: the loader holds it without a reference.
        if (Com::ComPtr<IQivVideoFilesCache> cache = InterfaceOption<IQivVideoFilesCache>(paramValue)) {
            loader.SetVideoFilesCache(cache.Get());
        }
    } else if (name == u"SetImageFilesCache") {
        if (Com::ComPtr<IQivImageFilesCache> cache = InterfaceOption<IQivImageFilesCache>(paramValue)) {
            loader.SetImageFilesCache(cache.Get());
        }
    } else if (name == u"SetMemoryStorage") {
        if (Com::ComPtr<IUnknown> storage = InterfaceOption<IUnknown>(paramValue)) {
            loader.SetMemoryStorage(storage.Get());
        }
    } else if (name == u"EnableDebugingMode") {
        const bool on = BoolOption(paramValue);
        manager_.SetDebugMode(on);
        SetDiscscapeDebugMode(on);
    } else if (name == u"EnableBuildM2TSThreadScheme") {
        manager_.SetThreadScheme(BoolOption(paramValue) ? 1 : 0);
    } else if (name == u"PaletteCreator") {
        if (paramValue.vt == VT_BSTR) {
            RunPaletteCreator(BstrText(paramValue.bstrVal));
        }
    }
    return S_OK;
}

void CBluRayMenu::ConnectPreviewController()
{
    CShowPreviewManager& preview = manager_.GetPreviewManager();
    IBluRayMenuImp* menu = manager_.GetMenu();
    IVisualDisplayImp* display = manager_.GetDisplay();
    if (menu && display) {
        preview.Connect(true, Window(), menu, display, &manager_.GetCache());
    } else {
        preview.Connect(false, Window(), nullptr, nullptr, nullptr);
    }
    previewController_->Connect(&preview);
    preview.ElementEvents().SetReceiver(previewController_.Get());
}

HRESULT CBluRayMenu::GetAdditionalParam(BSTR paramName, VARIANT* paramValue)
{
    std::u16string name;
    try {
        name = BstrText(paramName);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (!paramValue) {
        return S_OK;
    }
    if (name == u"GetMenuPreviewController") {
        VariantClear(paramValue);
        paramValue->vt = VT_UNKNOWN;
        paramValue->punkVal = nullptr;
        if (previewController_) {
            ConnectPreviewController();
            IUnknown* unknown = nullptr;
            previewController_->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&unknown));
            paramValue->punkVal = unknown;
        }
    } else if (name == u"GetMenuSize") {
        SetI8(paramValue, manager_.GetEstimatedSize());
    } else if (name == u"MenuSize_DVD_PAL") {
        SetI8(paramValue, manager_.IsBusy() ? 0 : DvdMenuSize(manager_.GetMenu(), 25.0));
    } else if (name == u"MenuSize_DVD_NTSC") {
        SetI8(paramValue, manager_.IsBusy() ? 0 : DvdMenuSize(manager_.GetMenu(), 29.97));
    }
    return S_OK;
}

long long CBluRayMenu::DvdMenuSize(IBluRayMenuImp* menu, double frameRate)
{
    if (!menu) {
        return 0;
    }
    const int pages = menu->GetPageCount();
    long long size = 0;
    for (int i = 0; i < pages; ++i) {
        if (IBluRayMenuPage* page = menu->GetPage(i)) {
            size += static_cast<long long>(
                std::trunc(page->GetDuration() * (frameRate * 2048.0 / 15.0 + 1212310.1391650098)));
        }
    }
    return size + static_cast<long long>(std::trunc((pages * 0.4 + 12.0) * 2048.0));
}

HRESULT CBluRayMenu::GetTypeInfoCount(UINT* count)
{
    return DiscscapeTypeInfoCount(count);
}

HRESULT CBluRayMenu::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    return DiscscapeTypeInfo(index, __uuidof(IBluRayMenu), info);
}

HRESULT CBluRayMenu::GetClassInfo(ITypeInfo** info)
{
    return DiscscapeTypeInfo(0, CLSID_CBluRayMenu, info);
}

HRESULT CBluRayMenu::GetGUID(DWORD kind, GUID* guid)
{
    return Com::DefaultSourceGuid(kind, guid, DIID_IBluRayMenuEvents, E_INVALIDARG);
}

HRESULT CBluRayMenu::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == __uuidof(IBluRayMenu) ? S_OK : S_FALSE;
}

void CBluRayMenu::DrawNow(HDC dc, const RECT& bounds)
{
    HWND window = Window();
    if (autoRefresh_ != VARIANT_TRUE || !window || IsIconic(window) ||
        std::abs(bounds.right - bounds.left) < 3 || std::abs(bounds.bottom - bounds.top) < 3) {
        return;
    }
    CShowPreviewManager& preview = manager_.GetPreviewManager();
    preview.SetClientSize(bounds.right - bounds.left, bounds.bottom - bounds.top);
    const int state = preview.GetState();
    if (preview.IsStarted() == -1 && (state == 0 || state == 2)) {
        // The real-time preview owns the picture: its last frame is shown.
        preview.PaintSurface(dc);
        return;
    }
    manager_.Draw(dc, bounds);
    ++pageDraws_;
}

void CBluRayMenu::OnDraw(HDC dc, const RECT& bounds)
{
    DrawNow(dc, bounds);
}

bool CBluRayMenu::OnMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT& result)
{
    result = 0;
    if (msg == CShowPreviewManager::PreviewFrameMessage()) {
        Redraw();
        return true;
    }
    switch (msg) {
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_SETCURSOR: {
        IBluRayMenuImp* menu = manager_.GetMenu();
        const bool hasPage = menu && menu->GetPage(menu->GetActivePage());
        cursorChoice_ = hasPage && manager_.GetHoveredButton() != -1 ? 1 : 0;
        result = 1;
        return true;
    }
    case WM_TIMER:
        if (autoRefresh_ == VARIANT_TRUE) {
            UpdateScreen();
        }
        return true;
    case WM_MOUSEMOVE: {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = Window();
        track.dwHoverTime = HOVER_DEFAULT;
        TrackMouseEvent(&track);
        return controlEvents_.OnMouseMessage(msg, lParam, pointer_);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        return controlEvents_.OnMouseMessage(msg, lParam, pointer_);
    default:
        return false;
    }
}

void CBluRayMenu::OnCreate(HWND window)
{
    manager_.GetPreviewManager().OnWindowCreated(window);
}

void CBluRayMenu::OnDestroy()
{
    manager_.GetPreviewManager().OnWindowDestroyed();
}

DWORD CBluRayMenu::QuickActivateEvents(IUnknown* sink)
{
    DWORD cookie = 0;
    return SUCCEEDED(events_.Advise(sink, &cookie)) ? cookie : 0;
}

std::span<const Com::DispatchName> CBluRayMenu::DispatchNames() const
{
    return kNames;
}

HRESULT CBluRayMenu::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Com::DispatchParams args(&params);
    std::u16string text;
    LONG number = 0;
    VARIANT_BOOL success = VARIANT_FALSE;
    auto boolResult = [&](HRESULT hr) {
        if (result) {
            result->vt = VT_BOOL;
            result->boolVal = success;
        }
        return SUCCEEDED(hr) ? S_OK : hr;
    };
    switch (member) {
    case DISPID_BluRayMenu_OpenXml:
    case DISPID_BluRayMenu_Build: {
        HRESULT hr = args.GetText(0, &text);
        if (SUCCEEDED(hr)) {
            hr = args.GetLong(1, &number);
        }
        if (FAILED(hr)) {
            return hr;
        }
        const Com::Bstr bstr(text);
        return boolResult(member == DISPID_BluRayMenu_OpenXml ? OpenXml(bstr.Get(), number, &success)
                                                              : Build(bstr.Get(), number, &success));
    }
    case DISPID_BluRayMenu_Stop:
        return boolResult(Stop(&success));
    case DISPID_BluRayMenu_Pause:
        return boolResult(Pause(&success));
    case DISPID_BluRayMenu_EnableAutoRefresh:
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            bool value = false;
            HRESULT hr = args.GetBool(0, &value);
            return FAILED(hr) ? hr : put_EnableAutoRefresh(value ? VARIANT_TRUE : VARIANT_FALSE);
        }
        success = autoRefresh_;
        return boolResult(S_OK);
    case DISPID_BluRayMenu_UpdateScreen:
        return UpdateScreen();
    case DISPID_BluRayMenu_PageCommand:
    case DISPID_BluRayMenu_ButtonCommand:
    case DISPID_BluRayMenu_MenuCommand:
    case DISPID_BluRayMenu_DisplayCommand: {
        HRESULT hr = args.GetText(0, &text);
        if (FAILED(hr)) {
            return hr;
        }
        const Com::Bstr bstr(text);
        Com::Variant answer;
        hr = member == DISPID_BluRayMenu_DisplayCommand ? DisplayCommand(bstr.Get(), &answer)
                                                        : RunCommand(bstr.Get(), &answer);
        if (result) {
            *result = answer.Detach();
        }
        return SUCCEEDED(hr) ? S_OK : hr;
    }
    case DISPID_BluRayMenu_SetAdditionalParam: {
        HRESULT hr = args.GetText(0, &text);
        const VARIANT* value = args.At(1);
        if (FAILED(hr) || !value) {
            return FAILED(hr) ? hr : DISP_E_PARAMNOTFOUND;
        }
        const Com::Bstr bstr(text);
        return SetAdditionalParam(bstr.Get(), *value);
    }
    case DISPID_BluRayMenu_GetAdditionalParam: {
        HRESULT hr = args.GetText(0, &text);
        if (FAILED(hr)) {
            return hr;
        }
        const Com::Bstr bstr(text);
        Com::Variant answer;
        GetAdditionalParam(bstr.Get(), &answer);
        if (result) {
            *result = answer.Detach();
        }
        return S_OK;
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace BluRayMenu
