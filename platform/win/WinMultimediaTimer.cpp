// Multimedia timers: a thread per timer, woken at absolute deadlines of the monotonic clock.

#include "platform/win/WinMultimedia.h"

#include "platform/win/WinKernel.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <time.h>

namespace {

constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;

struct MultimediaTimer
{
    UINT id = 0;
    UINT delay = 0;
    bool periodic = false;
    UINT kind = TIME_CALLBACK_FUNCTION;
    LPTIMECALLBACK proc = nullptr;
    DWORD_PTR user = 0;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

struct TimerTable
{
    std::mutex mutex;
    std::map<UINT, std::shared_ptr<MultimediaTimer>> timers;
    UINT nextId = 1;
    std::map<UINT, int> periods; // timeBeginPeriod counts per period
};

TimerTable& Timers()
{
    static auto* table = new TimerTable;
    return *table;
}

void RunTimer(std::shared_ptr<MultimediaTimer> timer)
{
    using Clock = std::chrono::steady_clock;
    auto period = std::chrono::milliseconds(timer->delay);
    auto deadline = Clock::now() + period;
    for (;;) {
        {
            std::unique_lock lock(timer->mutex);
            if (timer->wake.wait_until(lock, deadline, [&] { return timer->stop; })) {
                return;
            }
        }
        if (!timer->periodic) {
            // A one-shot timer is spent before it fires, so whoever sees its callback's work finds
            // it gone (timeKillEvent answers MMSYSERR_INVALPARAM). A timeKillEvent that took it
            // from the table first has killed it: it does not fire, and that call joins it.
            std::lock_guard lock(Timers().mutex);
            auto it = Timers().timers.find(timer->id);
            if (it == Timers().timers.end() || it->second != timer) {
                return;
            }
            it->second->thread.detach();
            Timers().timers.erase(it);
        }
        if (timer->kind == TIME_CALLBACK_FUNCTION) {
            timer->proc(timer->id, 0, timer->user, 0, 0);
        } else if (timer->kind == TIME_CALLBACK_EVENT_SET) {
            SetEvent(reinterpret_cast<HANDLE>(timer->proc));
        } else {
            // A pulse: waiters that wait now are released, the event is left reset.
            SetEvent(reinterpret_cast<HANDLE>(timer->proc));
            ResetEvent(reinterpret_cast<HANDLE>(timer->proc));
        }
        if (!timer->periodic) {
            return;
        }
        deadline += period;
        auto now = Clock::now();
        if (deadline < now) {
            // A callback that overran skips the ticks it missed instead of firing them in a burst.
            deadline = now + period - (now - deadline) % period;
        }
    }
}

} // namespace

DWORD timeGetTime()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return DWORD(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
}

MMRESULT timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc)
{
    if (!ptc || cbtc < sizeof(TIMECAPS)) {
        return TIMERR_NOCANDO;
    }
    ptc->wPeriodMin = kPeriodMin;
    ptc->wPeriodMax = kPeriodMax;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT uPeriod)
{
    if (uPeriod < kPeriodMin || uPeriod > kPeriodMax) {
        return TIMERR_NOCANDO;
    }
    std::lock_guard lock(Timers().mutex);
    ++Timers().periods[uPeriod];
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT uPeriod)
{
    std::lock_guard lock(Timers().mutex);
    auto it = Timers().periods.find(uPeriod);
    if (it == Timers().periods.end()) {
        return TIMERR_NOCANDO;
    }
    if (--it->second == 0) {
        Timers().periods.erase(it);
    }
    return TIMERR_NOERROR;
}

UINT timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent)
{
    (void)uResolution; // every timer runs at the clock's full resolution
    if (uDelay < kPeriodMin || uDelay > kPeriodMax || !lpTimeProc) {
        return 0;
    }
    auto timer = std::make_shared<MultimediaTimer>();
    timer->delay = uDelay;
    timer->periodic = (fuEvent & TIME_PERIODIC) != 0;
    timer->kind = fuEvent & (TIME_CALLBACK_EVENT_SET | TIME_CALLBACK_EVENT_PULSE);
    timer->proc = lpTimeProc;
    timer->user = dwUser;
    std::lock_guard lock(Timers().mutex);
    timer->id = Timers().nextId++;
    if (Timers().nextId == 0) {
        Timers().nextId = 1;
    }
    Timers().timers[timer->id] = timer;
    timer->thread = std::thread(RunTimer, timer);
    return timer->id;
}

MMRESULT timeKillEvent(UINT uTimerID)
{
    std::shared_ptr<MultimediaTimer> timer;
    {
        std::lock_guard lock(Timers().mutex);
        auto it = Timers().timers.find(uTimerID);
        if (it == Timers().timers.end()) {
            return MMSYSERR_INVALPARAM;
        }
        timer = it->second;
        Timers().timers.erase(it);
    }
    {
        std::lock_guard lock(timer->mutex);
        timer->stop = true;
    }
    timer->wake.notify_all();
    if (timer->thread.get_id() == std::this_thread::get_id()) {
        timer->thread.detach();
    } else {
        timer->thread.join();
    }
    return TIMERR_NOERROR;
}
