#pragma once

// The menu preview controller: a thin COM layer over the menu control's preview manager. Each
// method maps to one operation of the manager; the manager's preview-file job notifications
// become the three BuildElement events, fired on the job's thread into the connected sinks. A
// controller does nothing until a menu control connects it to its preview manager
// ("GetMenuPreviewController"); until then every method answers `Success` 0.
//
// Late binding is refused: callers use the interface's methods directly.

#include "components/bdmenu/CShowPreviewManager.h"
#include "components/bdmenu/Discscape.h"
#include "components/bdmenu/MenuEvents.h"

#include "platform/com/ComAggregation.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"

#include <atomic>

namespace BluRayMenu {

class CBluRayMenuPreviewController
    : public Com::AggregatableObject<IBluRayMenuPreviewController, Com::ConnectionPointContainer,
                                     IProvideClassInfo2>,
      public IEventsBuildElement
{
public:
    explicit CBluRayMenuPreviewController(IUnknown* outer = nullptr);

    // The menu control's side: points the controller at a preview manager (null disconnects).
    void Connect(CShowPreviewManager* manager) { manager_.store(manager); }
    CShowPreviewManager* Manager() const { return manager_.load(); }

    // ---- IDispatch: no late binding ----
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override;

    // ---- IMenuPreviewController ----
    HRESULT STDMETHODCALLTYPE Start(BSTR folder, DOUBLE time, DOUBLE framerate,
                                    VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE Stop(VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE Play(VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE Pause(LONG value, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE time, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE BuildElement(LONG pageIndex, LONG elementIndex, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE DeleteElement(LONG pageIndex, LONG elementIndex,
                                            VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE StopBuildElement(LONG pageIndex, LONG elementIndex,
                                               VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE DeleteAll(VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE BuildPage(LONG pageIndex, DOUBLE time, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE DeletePage(LONG pageIndex, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE get_IsStarted(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_IsPlayed(VARIANT_BOOL* value) override;
    // "SetAudioVolume", "SetAudioMute", "SetAudioVolumeBalance": the value converted to a 32-bit
    // integer (a value that does not convert changes nothing); "WINDOW_PLAYER_HWND" is accepted
    // and changes nothing.
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR paramName, VARIANT paramValue) override;
    // "TIME_CURRENT" (VT_R8) and the XML query `<previewsize time="..."/>` (VT_I8).
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR paramName, VARIANT* paramValue) override;

    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

    // ---- the preview manager's job notifications ----
    void Begin(int result, int page, int element) override;
    void Progress(int percent, int page, int element) override;
    void End(int result, int page, int element) override;

    // The preview size estimate for a preview of `seconds`: the bitrate of the preview writer's
    // video format 4 times the time; 0 when the writer cannot be made.
    static long long PreviewSize(double seconds);

protected:
    ~CBluRayMenuPreviewController() override;

private:
    Com::ConnectionPoint events_;
    std::atomic<CShowPreviewManager*> manager_{nullptr};
};

} // namespace BluRayMenu
