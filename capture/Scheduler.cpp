#include "capture/Scheduler.h"

#include "foundation/FileHelpers.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinString.h"
#include "platform/win/WinSystemInfo.h"

#include <cmath>

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;

int64_t TimeStampMs(TDateTime value)
{
    return SchedulerTimeOfDayMs(value);
}

int64_t WholeDays(TDateTime value)
{
    int64_t ms = std::llround(value * kMillisecondsPerDay);
    int64_t day = static_cast<int64_t>(kMillisecondsPerDay);
    int64_t days = ms / day;
    return ms % day < 0 ? days - 1 : days;
}

UnicodeString FloatText(double value)
{
    return UnicodeString(Platform::FormatDouble(value));
}

UnicodeString IntText(int64_t value)
{
    return UnicodeString(Platform::FormatInt(value));
}

} // namespace

// As the class library's time stamp counts it.
int64_t SchedulerTimeOfDayMs(TDateTime value)
{
    int64_t ms = std::llround(value * kMillisecondsPerDay);
    int64_t day = static_cast<int64_t>(kMillisecondsPerDay);
    int64_t rest = ms % day;
    return rest < 0 ? rest + day : rest;
}

TScheduler::TScheduler() : Clock([] { return Now(); }), timer_(std::make_unique<TTimer>(nullptr))
{
    timer_->SetEnabled(false);
    timer_->SetInterval(1000);
    timer_->SetOnTimer([this](TObject* sender) { OnTimerTick(sender); });
}

TScheduler::~TScheduler() = default;

void TScheduler::Start()
{
    FOnOperateNow = Clock();
    FStartTime = FOnOperateNow;
    timer_->SetEnabled(true);
}

void TScheduler::Stop()
{
    timer_->SetEnabled(false);
}

bool TScheduler::IsRunning() const
{
    return timer_->Enabled();
}

void TScheduler::ResetSettings()
{
    FileName = UnicodeString();
    SplitTime = 0;
    SplitSize = 0;
    StopTime = 0;
    StopSize = 0;
    CapturedSizeOffset = 0;
    CapturedTimeOffset = 0;
    Operations.Clear();
}

int64_t TScheduler::QueryFileSize()
{
    int64_t size = -1;
    if (OnGetFileSize) {
        OnGetFileSize(this, size);
    }
    if (size == -1) {
        size = REZOVUZI::FileSize(FileName);
    }
    return size;
}

void TScheduler::Debug(const UnicodeString& line)
{
    if (DebugOutput) {
        DebugOutput(line);
        return;
    }
    // The debugger output, one line each, which the platform writes to the program's log.
    OutputDebugStringW((line + u"\n").c_str());
}

void TScheduler::OnTimerTick(TObject*)
{
    if (!OnOperate) {
        return;
    }
    FOnOperateNow = Clock();
    int64_t size = QueryFileSize();
    TDateTime elapsed = FOnOperateNow - FStartTime;

    if (Operations.Contains(sotStopTime) &&
        TimeStampMs(elapsed + CapturedTimeOffset) >= TimeStampMs(StopTime)) {
        OnOperate(sotStopTime);
        return;
    }
    if (Operations.Contains(sotStopSize) && size + CapturedSizeOffset >= StopSize) {
        OnOperate(sotStopSize);
        return;
    }
    if (Operations.Contains(sotSplitTime) && TimeStampMs(elapsed) >= TimeStampMs(SplitTime)) {
        Debug(u"SplitTime: " + FloatText(SplitTime));
        Debug(u"FOnOperateNow - FStartTime: " + FloatText(elapsed));
        OnOperate(sotSplitTime);
        return;
    }
    if (Operations.Contains(sotSplitSize) && size >= SplitSize) {
        OnOperate(sotSplitSize);
        return;
    }
    if (Operations.Contains(sotUpdate)) {
        Debug(u"Info");
        Debug(u"INFO double SplitTime: " + FloatText(SplitTime));
        Debug(u"INFO double FOnOperateNow - FStartTime: " + FloatText(elapsed));
        Debug(u"INFO Time SplitTime: " + IntText(TimeStampMs(SplitTime)));
        Debug(u"INFO Time FOnOperateNow - FStartTime: " + IntText(TimeStampMs(elapsed)));
        Debug(u"INFO SplitTime: " + IntText(WholeDays(SplitTime)));
        Debug(u"INFO FOnOperateNow - FStartTime: " + IntText(WholeDays(elapsed)));
        OnOperate(sotUpdate);
    }
}
