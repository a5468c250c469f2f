#pragma once

// The click-animation surface: plays the selected click animation (rings, cross or circle) in a
// loop inside a window given by its handle, so a settings dialog can preview how clicks will look
// in a recording. A multimedia timer ticks every 50 ms; each tick draws the animation's state on
// the window's DC on a white ground. Nothing is ever fired on the two connection points.
//
// Ticks reach the window on its own thread (the window calls of the platform belong there), and
// the timer thread waits for them. Stop and destruction therefore let a tick that is already
// running finish, serving it from the user-interface thread while they wait, before the timer and
// anything a tick reads go.

#include "components/grabber/ClickAnimator.h"
#include "components/grabber/Snapwell.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComAggregation.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class TSurfaceAnimate : public Com::AggregatableObject<Com::DispatchImpl<ISurfaceAnimate>,
                                                       Com::ConnectionPointContainer, IProvideClassInfo2>
{
public:
    static constexpr DWORD kTickMs = 50;
    static constexpr DWORD kAnimationMs = 350;

    explicit TSurfaceAnimate(IUnknown* outer = nullptr);
    ~TSurfaceAnimate() override;

    HRESULT STDMETHODCALLTYPE Play() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Refresh() override;
    HRESULT STDMETHODCALLTYPE SetOptions(LONG ID, LONG Animation, LONG Color, DOUBLE MaxSize, LONG HotSpotX,
                                         LONG HotSpotY) override;
    HRESULT STDMETHODCALLTYPE put_Select(LONG ID) override;
    HRESULT STDMETHODCALLTYPE get_Count(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_WidowHandle(LONGLONG newVal) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

    // Whether a timer runs (for tests).
    bool Playing() const { return timer_ != 0; }

protected:
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    static void TimerProc(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void Tick();
    // Draws the selected animation at progress on the window when it can be drawn on; the
    // window's thread only.
    bool DrawOnWindow(float progress);
    void StopTimer();

    CGdiPlusInit gdiPlus_;
    ClickAnimator animator_;
    std::atomic<int32_t> selected_{0};
    std::atomic<HWND> window_{nullptr};
    UINT timer_ = 0;
    UINT period_ = 0;

    // Guards the tick's state and the count of running ticks that Stop waits for.
    std::mutex tickMutex_;
    std::condition_variable tickDone_;
    int ticking_ = 0;
    bool stopping_ = false;
    DWORD lastTick_ = 0;
    DWORD elapsed_ = 0;

    Com::ConnectionPoint propertyNotify_;
    Com::ConnectionPoint events_;
};
