#pragma once

// Watches a running capture once per second and tells its owner when the capture must be split
// into a new file or stopped, by duration or by size; otherwise it asks for a refresh. The owner
// fills the limits before a capture, supplies the size of the file being written and acts on the
// codes in its OnOperate handler. Everything runs on the user-interface thread.

#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/System.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <functional>
#include <memory>

// The codes handed to the owner; the same numbers are the bits of `Operations`.
enum TSchedulerOperationType : uint8_t
{
    sotUpdate = 0,
    sotSplitTime = 1,
    sotSplitSize = 2,
    sotStopTime = 3,
    sotStopSize = 4,
};

using TSchedulerOperations = TSet<TSchedulerOperationType>;
using TSchedulerOperateEvent = std::function<void(TSchedulerOperationType OperationType)>;
// Fills in the size of the file being written; left at -1 the scheduler reads FileName itself.
using TSchedulerFileSizeEvent = std::function<void(TObject* Sender, int64_t& Size)>;

// The time of day of a date-time in whole milliseconds (0 to 86,399,999): whole days are
// ignored, as the scheduler compares its times.
int64_t SchedulerTimeOfDayMs(TDateTime value);

class TScheduler : public TObject
{
public:
    TScheduler();
    ~TScheduler() override;

    // Restarts the clock of the current part and starts ticking.
    void Start();
    // Stops ticking; the fields stay.
    void Stop();
    // Empties the file name, the limits, the offsets and the operations.
    void ResetSettings();
    // One check; the first due code (stop before split, time before size) is reported.
    void OnTimerTick(TObject* Sender);
    // The owner's size of the file being written, else the size of FileName on disk (0 when
    // it is missing).
    int64_t QueryFileSize();
    bool IsRunning() const;

    TDateTime FStartTime = 0;
    TDateTime FOnOperateNow = 0;
    TSchedulerOperations Operations;
    UnicodeString FileName;
    // Durations are date-times below one day; sizes are bytes.
    TDateTime SplitTime = 0;
    int64_t SplitSize = 0;
    TDateTime StopTime = 0;
    int64_t StopSize = 0;
    int64_t CapturedSizeOffset = 0;
    TDateTime CapturedTimeOffset = 0;
    TSchedulerOperateEvent OnOperate;
    TSchedulerFileSizeEvent OnGetFileSize;

    // The clock (the class library's Now unless replaced) and the receiver of the diagnostic
    // lines (the platform's debugger output, OutputDebugStringW, unless replaced).
    std::function<TDateTime()> Clock;
    std::function<void(const UnicodeString& line)> DebugOutput;
    // A diagnostic line to DebugOutput, else to the debugger output.
    void Debug(const UnicodeString& line);

private:
    std::unique_ptr<TTimer> timer_;
};
