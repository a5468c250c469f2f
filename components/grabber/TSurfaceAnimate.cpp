/*
 * Paints a click animation over and over on a window supplied by the caller, as a COM object
 * usable through its interface or by name. The setters only store what to draw and where; Play
 * starts a periodic timer whose callback enters Tick, which has the main thread work out the
 * progress and call DrawOnWindow. The window and the selection are atomics, while tickMutex_
 * guards the animation's clock and the count of running ticks. StopTimer uses that count to wait
 * until no tick still uses the object, so it comes before a restart and before destruction.
 */
#include "components/grabber/TSurfaceAnimate.h"

#include "components/grabber/SnapwellTypeLibrary.h"

#include "platform/com/ClassInfo.h"
#include "platform/com/DispatchParams.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinMultimedia.h"
#include "platform/win/gdi/WinGdi.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

// Methods and their named arguments share this table. An argument's number is its position in the
// call, the same index OnInvoke reads it by, so numbers such as 0 and 1 occur more than once. The
// spellings are what callers by name must use.
const Com::DispatchName kNames[] = {
    {u"Play", DISPID_SA_Play},
    {u"Pause", DISPID_SA_Pause},
    {u"Stop", DISPID_SA_Stop},
    {u"Refresh", DISPID_SA_Refresh},
    {u"SetOptions", DISPID_SA_SetOptions},
    {u"ID", 0},
    {u"Animation", 1},
    {u"Color", 2},
    {u"MaxSize", 3},
    {u"HotSpotX", 4},
    {u"HotSpotY", 5},
    {u"Select", DISPID_SA_Select},
    {u"Count", DISPID_SA_Count},
    {u"WidowHandle", DISPID_SA_WidowHandle},
    {u"SetAdditionalParam", DISPID_SA_SetAdditionalParam},
    {u"GetAdditionalParam", DISPID_SA_GetAdditionalParam},
    {u"ParamName", 0},
    {u"ParamValue", 1},
};

} // namespace

TSurfaceAnimate::TSurfaceAnimate(IUnknown* outer)
    : AggregatableObject(outer),
      propertyNotify_(static_cast<IConnectionPointContainer*>(this), IID_IPropertyNotifySink),
      events_(static_cast<IConnectionPointContainer*>(this), DIID_ISurfaceAnimateEvents)
{
    gdiPlus_.Init();
    AddConnectionPoint(&propertyNotify_);
    AddConnectionPoint(&events_);
}

TSurfaceAnimate::~TSurfaceAnimate()
{
    // The timer holds a plain pointer to this object and no reference, so it has to end before the
    // members go.
    StopTimer();
}

// Restarts the timer. elapsed_ is kept, so the animation goes on from where it stood, and
// resetting lastTick_ leaves out the time spent stopped. S_FALSE is returned whether or not a
// timer started; Playing tells which.
HRESULT TSurfaceAnimate::Play()
{
    StopTimer();
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) {
        return S_FALSE;
    }
    // Remembered because each timeBeginPeriod needs a timeEndPeriod with the same value, made in
    // StopTimer or below when no timer could be set.
    period_ = std::min(caps.wPeriodMin, caps.wPeriodMax);
    timeBeginPeriod(period_);
    {
        std::lock_guard lock(tickMutex_);
        lastTick_ = timeGetTime();
    }
    timer_ = timeSetEvent(kTickMs, period_, &TimerProc, reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
    if (!timer_) {
        timeEndPeriod(period_);
    }
    return S_FALSE;
}

HRESULT TSurfaceAnimate::Pause()
{
    return S_FALSE;
}

HRESULT TSurfaceAnimate::Stop()
{
    StopTimer();
    return S_FALSE;
}

void TSurfaceAnimate::StopTimer()
{
    if (!timer_) {
        return;
    }
    // Ticks that begin from now on return at once; one already running may wait for the
    // window's thread, which this thread may be, so the wait serves it.
    std::unique_lock lock(tickMutex_);
    stopping_ = true;
    while (ticking_ > 0) {
        if (TThread::IsMainThread()) {
            // CheckSynchronize runs the drawing a tick is waiting for, and that code locks
            // tickMutex_ itself. Keeping the mutex here would lock this thread against itself.
            lock.unlock();
            CheckSynchronize(5);
            lock.lock();
        } else {
            tickDone_.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    // Released for the timer calls, so a tick that begins meanwhile can take the mutex, see
    // stopping_ and return.
    lock.unlock();
    timeKillEvent(timer_);
    timeEndPeriod(period_);
    timer_ = 0;
    lock.lock();
    // Cleared only after the timer was killed; left set, it would make every tick of the next Play
    // return at once.
    stopping_ = false;
}

void TSurfaceAnimate::TimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    reinterpret_cast<TSurfaceAnimate*>(user)->Tick();
}

void TSurfaceAnimate::Tick()
{
    {
        std::lock_guard lock(tickMutex_);
        // The check and the count happen under one lock: either this tick sees the stop, or
        // StopTimer sees the tick and waits for it.
        if (stopping_) {
            return;
        }
        ++ticking_;
    }
    // The window and its DC belong to the window's thread: the tick's drawing runs there. No
    // exception leaves the timer's thread.
    try {
        // Blocks the timer's thread until the main thread has run the drawing, so capturing this
        // is valid for the whole call.
        TThread::Synchronize(nullptr, [this] {
            DWORD progressMs = 0;
            DWORD now = 0;
            {
                std::lock_guard lock(tickMutex_);
                now = timeGetTime();
                // The unsigned difference stays right when timeGetTime wraps: from 0xFFFFFFF0 to
                // 0x10 is 32 ms. With elapsed_ at 300, a tick 50 ms later gives 350, which is
                // still drawn as the end state; the next gives 400 and starts again at 0.
                progressMs = elapsed_ + (now - lastTick_);
                if (progressMs > kAnimationMs) {
                    progressMs = 0;
                }
            }
            HWND window = window_.load();
            RECT client{};
            if (!window || !IsWindow(window) || IsIconic(window) || !GetClientRect(window, &client) ||
                std::abs(client.right - client.left) < 3 || std::abs(client.bottom - client.top) < 3) {
                // Leaves the clock untouched, so the time without a drawable window counts at the
                // next drawn tick. Minimised for a second at 100 ms, the animation reaches 1100,
                // above 350, and starts over.
                return;
            }
            {
                std::lock_guard lock(tickMutex_);
                elapsed_ = progressMs;
            }
            DrawOnWindow(static_cast<float>(progressMs) / static_cast<float>(kAnimationMs));
            std::lock_guard lock(tickMutex_);
            // The time read before drawing is stored, so the time the drawing took counts towards
            // the next step.
            lastTick_ = now;
        });
    } catch (...) {
    }
    // Reached after an exception too; a tick left in the count would keep StopTimer waiting for
    // ever. Notifying under the lock keeps StopTimer from returning, and the object from being
    // destroyed, while tickDone_ is still in use.
    std::lock_guard lock(tickMutex_);
    --ticking_;
    tickDone_.notify_all();
}

bool TSurfaceAnimate::DrawOnWindow(float progress)
{
    HWND window = window_.load();
    RECT client{};
    // Checked here as well as in Tick, because Refresh comes here directly.
    if (!window || !IsWindow(window) || IsIconic(window) || !GetClientRect(window, &client)) {
        return false;
    }
    const int w = std::abs(client.right - client.left), h = std::abs(client.bottom - client.top);
    if (w < 3 || h < 3) {
        return false;
    }
    const int index = selected_.load() - ClickAnimator::kFirstId;
    if (!animator_.Draws(index)) {
        return false; // the window keeps what it shows
    }
    HDC dc = GetDC(window);
    if (!dc) {
        return false;
    }
    {
        // The inner block destroys the Graphics before ReleaseDC gives up the DC it draws on.
        Gdiplus::Graphics graphics(dc);
        if (graphics.GetLastStatus() == Gdiplus::Ok) {
            const Gdiplus::GraphicsContainer container = graphics.BeginContainer();
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            graphics.Clear(Gdiplus::Color(0xFFFFFFFFu));
            // Centred in the client area: a window of 120 by 80 gives the centre 60, 40 and a size
            // of min(100, 60) = 60, which leaves 10 pixels on each side of the shorter direction.
            animator_.Draw(index, graphics, progress, w * 0.5f, h * 0.5f,
                           static_cast<float>(std::min(w - 20, h - 20)));
            graphics.EndContainer(container);
        }
    }
    ReleaseDC(window, dc);
    return true;
}

HRESULT TSurfaceAnimate::Refresh()
{
    // Draws the end state at once on the calling thread, without moving the animation's clock.
    // S_OK is returned even when nothing could be drawn.
    DrawOnWindow(1.0f);
    return S_OK;
}

HRESULT TSurfaceAnimate::SetOptions(LONG ID, LONG Animation, LONG Color, DOUBLE MaxSize, LONG HotSpotX,
                                    LONG HotSpotY)
{
    animator_.SetOptions(ID, Animation, Color, MaxSize, HotSpotX, HotSpotY);
    return S_OK;
}

HRESULT TSurfaceAnimate::put_Select(LONG ID)
{
    // Any value is accepted; DrawOnWindow tests it at each drawing and leaves the window alone if
    // the animator draws nothing for it.
    selected_ = ID;
    return S_OK;
}

HRESULT TSurfaceAnimate::get_Count(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 3;
    return S_OK;
}

HRESULT TSurfaceAnimate::put_WidowHandle(LONGLONG newVal)
{
    // Window handles have 32 significant bits even in 64-bit programs, so the upper half is
    // dropped: 0xFFFFFFFF00010204 becomes 0x00010204.
    window_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(newVal)));
    return S_OK;
}

HRESULT TSurfaceAnimate::SetAdditionalParam(BSTR, VARIANT)
{
    return S_OK;
}

HRESULT TSurfaceAnimate::GetAdditionalParam(BSTR, VARIANT*)
{
    return S_OK;
}

HRESULT TSurfaceAnimate::GetTypeInfoCount(UINT* count)
{
    return SnapwellTypeInfoCount(count);
}

HRESULT TSurfaceAnimate::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    return SnapwellTypeInfo(index, IID_ISurfaceAnimate, info);
}

HRESULT TSurfaceAnimate::GetClassInfo(ITypeInfo** info)
{
    return SnapwellClassInfo(CLSID_SurfaceAnimate, info);
}

HRESULT TSurfaceAnimate::GetGUID(DWORD kind, GUID* guid)
{
    // Names the same event interface that events_ is the connection point for, so a client can
    // learn what to connect to.
    return Com::DefaultSourceGuid(kind, guid, DIID_ISurfaceAnimateEvents, E_INVALIDARG);
}

std::span<const Com::DispatchName> TSurfaceAnimate::DispatchNames() const
{
    return kNames;
}

HRESULT TSurfaceAnimate::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Com::DispatchParams args(&params);
    switch (member) {
    case DISPID_SA_Play:
        return Play();
    case DISPID_SA_Pause:
        return Pause();
    case DISPID_SA_Stop:
        return Stop();
    case DISPID_SA_Refresh:
        return Refresh();
    case DISPID_SA_SetOptions: {
        LONG id = 0, animation = 0, color = 0, hotX = 0, hotY = 0;
        double maxSize = 0;
        HRESULT hr = args.GetLong(0, &id);
        // Each argument is read only if those before it converted, and SetOptions is called only
        // with all six, so a bad argument changes no option.
        if (SUCCEEDED(hr)) {
            hr = args.GetLong(1, &animation);
        }
        if (SUCCEEDED(hr)) {
            hr = args.GetLong(2, &color);
        }
        if (SUCCEEDED(hr)) {
            hr = args.GetDouble(3, &maxSize);
        }
        if (SUCCEEDED(hr)) {
            hr = args.GetLong(4, &hotX);
        }
        if (SUCCEEDED(hr)) {
            hr = args.GetLong(5, &hotY);
        }
        return FAILED(hr) ? hr : SetOptions(id, animation, color, maxSize, hotX, hotY);
    }
    case DISPID_SA_Select: {
        LONG id = 0;
        HRESULT hr = args.GetLong(0, &id);
        return FAILED(hr) ? hr : put_Select(id);
    }
    case DISPID_SA_Count: {
        LONG count = 0;
        HRESULT hr = get_Count(&count);
        // A caller that does not want the value may pass no result.
        if (result) {
            result->vt = VT_I4;
            result->lVal = count;
        }
        return hr;
    }
    case DISPID_SA_WidowHandle: {
        LONGLONG handle = 0;
        HRESULT hr = args.GetLongLong(0, &handle);
        return FAILED(hr) ? hr : put_WidowHandle(handle);
    }
    case DISPID_SA_SetAdditionalParam:
    case DISPID_SA_GetAdditionalParam:
        return S_OK;
    default:
        (void)flags;
        return DISP_E_MEMBERNOTFOUND;
    }
}
