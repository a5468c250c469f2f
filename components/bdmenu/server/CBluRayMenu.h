#pragma once

// The menu control of the Discscape server: one Blu-ray menu held by a menu manager, loaded from
// builder XML, edited by command XML, drawn into the control's window, built into menu streams
// under a target folder, with its preview controller and a few one-off services reached through
// named options. The manager does the work; this class is the COM layer over it.
//
// Events: the manager's load and build notifications reach this control only (each control has
// its own dispatcher) and leave through its `IBluRayMenuEvents` connection point, on the thread
// that produced them (the worker for threaded jobs).
//
// Options that take interfaces ("SetVideoFilesCache", "SetImageFilesCache", "SetMemoryStorage")
// accept only a VARIANT holding a dispatch or unknown interface and query the interface they
// need from it; boolean options convert their value with VariantChangeType. A value of another
// type changes nothing.
//
// On X11 the control keeps its cursor choice (normal, over a button) as the answer to the
// set-cursor message; the system cursor shapes stand in for the control's own cursor pictures.

#include "components/bdmenu/CBluRayMenuManager.h"
#include "components/bdmenu/Discscape.h"
#include "components/bdmenu/MenuControlEvents.h"
#include "components/bdmenu/server/CBluRayMenuPreviewController.h"

#include "platform/com/ComAggregation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "platform/vcl/OleControl.h"

#include <cstdint>

namespace BluRayMenu {

class CBluRayMenu
    : public Platform::OleControlOn<Com::AggregatableObject, Com::DispatchImpl<IBluRayMenu>,
                                    Com::ConnectionPointContainer, IProvideClassInfo2, ISupportErrorInfo>
{
public:
    // An aggregated control is constructed from its outer unknown.
    explicit CBluRayMenu(IUnknown* outer = nullptr);

    HRESULT STDMETHODCALLTYPE OpenXml(BSTR xmlString, LONG openMode, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE Build(BSTR buildFolder, LONG buildMode, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE Stop(VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE Pause(VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE get_EnableAutoRefresh(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_EnableAutoRefresh(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE UpdateScreen() override;
    HRESULT STDMETHODCALLTYPE PageCommand(BSTR xmlString, VARIANT* paramValue) override;
    HRESULT STDMETHODCALLTYPE ButtonCommand(BSTR xmlString, VARIANT* paramValue) override;
    HRESULT STDMETHODCALLTYPE MenuCommand(BSTR xmlString, VARIANT* paramValue) override;
    HRESULT STDMETHODCALLTYPE DisplayCommand(BSTR xmlString, VARIANT* paramValue) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR paramName, VARIANT paramValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR paramName, VARIANT* paramValue) override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    // The DVD menu size estimate at a frame rate: per page trunc(d * (r * 2048 / 15 +
    // 1212310.1391650098)) with d its duration in seconds, plus trunc((pages * 0.4 + 12) * 2048).
    static long long DvdMenuSize(IBluRayMenuImp* menu, double frameRate);

    CBluRayMenuManager& Manager() { return manager_; }
    // The cursor the set-cursor message chose last: 0 normal, 1 over a button.
    int CursorChoice() const { return cursorChoice_; }
    // How often the control drew its page into its window.
    long long PageDraws() const { return pageDraws_; }

protected:
    ~CBluRayMenu() override;
    const CLSID& ClassId() const override { return CLSID_CBluRayMenu; }
    void OnDraw(HDC dc, const RECT& bounds) override;
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnCreate(HWND window) override;
    void OnDestroy() override;
    DWORD QuickActivateEvents(IUnknown* sink) override;
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    class PointerTarget : public IMenuPointerTarget
    {
    public:
        explicit PointerTarget(CBluRayMenuManager& manager) : manager_(manager) {}
        bool OnMouseMove(int x, int y) override { return manager_.OnMouseMove(x, y); }
        bool OnLeftButtonDown(int x, int y) override { return manager_.OnLeftButtonDown(x, y); }
        bool OnLeftButtonUp(int x, int y) override { return manager_.OnLeftButtonUp(x, y); }
        int GetActiveHotButton() override { return manager_.GetHoveredButton(); }

    private:
        CBluRayMenuManager& manager_;
    };

    HRESULT RunCommand(BSTR xmlString, VARIANT* paramValue);
    // Draws into dc when the control may draw now (auto refresh on, a window of at least 3 x 3
    // pixels that is not minimised).
    void DrawNow(HDC dc, const RECT& bounds);
    // Wires the preview controller to this control's preview manager.
    void ConnectPreviewController();

    Com::ConnectionPoint propertyNotify_;
    Com::ConnectionPoint events_;
    CMenuControlEvents controlEvents_{events_};
    CBluRayMenuManager manager_;
    PointerTarget pointer_{manager_};
    Com::ComPtr<CBluRayMenuPreviewController> previewController_;
    VARIANT_BOOL autoRefresh_ = VARIANT_TRUE;
    int cursorChoice_ = 0;
    long long pageDraws_ = 0;
};

} // namespace BluRayMenu
