#pragma once

// The multi-part recut driver: turns one "Recut Now!" request into a sequence of recut jobs, one
// for the whole timeline or one for each clip of the main source line, names every part's output,
// starts the parts one after another and reports on the sequence as a whole.
//
// Threads: the driver lives on the user-interface thread. The jobs' events arrive on the recut
// component's thread; the driver only posts them to its hidden window there, so every further
// step, and every event the driver raises, happens on the user-interface thread.
//
// Outputs: a part's destination never names one of the project's input files, nor the
// destination of an earlier part of the same sequence; a name the naming rule would give twice
// gets a "_<n>" suffix that makes it unique.

#include "cutlane/RecutterExEventsDispatcher.h"
#include "timeline/model/IRecutterEventsReceiver.h"

#include "platform/com/ComInterfaces.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <vector>

namespace TimeLineEditing {
class Recutter;
class TimeLine;
} // namespace TimeLineEditing

// The messages the job events become on the hidden window.
inline constexpr UINT WM_RECUT_FINISHED = WM_APP + 0x1E;
inline constexpr UINT WM_RECUT_ERROR = WM_APP + 0x1F;
inline constexpr UINT WM_RECUT_PROGRESS = WM_APP + 0x20;
// Posted by Stop: the recut component reports nothing after a stop, so the sequence's end is
// raised from here unless it was raised before.
inline constexpr UINT WM_RECUT_STOPPED = WM_APP + 0x21;

class RecutterEx : public TimeLineEditing::IRecutterEventsReceiver
{
public:
    RecutterEx();
    ~RecutterEx() override;
    RecutterEx(const RecutterEx&) = delete;
    RecutterEx& operator=(const RecutterEx&) = delete;

    // Keeps an independent copy of the format (null: none), so later changes of the caller's
    // object do not reach a running recut.
    void SetFormat(IUnknown* format);
    // Starts a new sequence over a copy of the timeline (the caller keeps its own); true when the
    // first part's job started.
    bool Start(TimeLineEditing::TimeLine* timeline);
    // No further part starts; then the current job is stopped. True when a job exists and its
    // stop succeeded. The sequence then ends (OnAllDone) without a file-done event for the
    // stopped part, whose output the component does not complete.
    bool Stop();
    bool Pause();
    bool Resume();
    bool IsRunning();
    bool IsPaused() const;
    RecutterExEventsDispatcher* GetEventsDispatcher() const { return dispatcher_.get(); }
    const UnicodeString& GetOutputPath() const { return OutputPath; }
    TStringList* GetOutputFiles() const { return outputFiles_.get(); }
    // The current job (tests and the progress frame look at it); null before the first part.
    TimeLineEditing::Recutter* GetCurrentJob() const { return current_.job.get(); }

    bool EachClip = false;
    bool KeepNames = false;
    UnicodeString OutputPath;
    int FileType = 0;
    bool SuppressReencoding = false;

    // The job receiver: runs on the component's thread and only posts to the hidden window.
    void OnProgress(TimeLineEditing::Recutter* job, int percent) override;
    void OnNotify(TimeLineEditing::Recutter* job, int a, int b) override;
    void OnError(TimeLineEditing::Recutter* job, int code) override;
    void OnFinished(TimeLineEditing::Recutter* job) override;

    // The overall percentage of a part at percent, with the parts before it done.
    static int OverallPercent(double partDuration, int percent, double doneDuration, double totalDuration);

private:
    // A job and the part timeline it cuts (the job does not own it).
    struct Part
    {
        std::unique_ptr<TimeLineEditing::Recutter> job;
        std::unique_ptr<TimeLineEditing::TimeLine> timeline;
    };

    void WindowProc(TMessage& message);
    void Reset();
    void SetTimeLine(TimeLineEditing::TimeLine* timeline);
    void UpdateFinished();
    double ComputeTotalDuration();
    void CollectSourceNames();
    bool StartNextPart();
    TimeLineEditing::TimeLine* NextPartTimeLine();
    std::unique_ptr<TimeLineEditing::Recutter> CreateJob(TimeLineEditing::TimeLine* partTimeline);
    void SetJob(Part part);
    void RetireJob(Part& part);
    bool StartJob();
    UnicodeString MakeOutputPath();
    UnicodeString MakeUnique(const UnicodeString& path) const;
    bool IsTaken(const UnicodeString& path) const;
    void CopyChapters(TimeLineEditing::Recutter* job, TimeLineEditing::TimeLine* partTimeline);
    void HandleProgressMessage(int percent);
    void HandleErrorMessage(int code);
    void HandleFinishedMessage();
    void HandleStoppedMessage();
    void RaiseAllDone();

    Part current_;
    Part previous_;
    std::unique_ptr<TimeLineEditing::TimeLine> jobTimeline_;
    std::unique_ptr<RecutterExEventsDispatcher> dispatcher_;
    std::unique_ptr<TStringList> outputFiles_;
    std::unique_ptr<TStringList> sourceNames_;
    // Every input file of the job timeline's main source line: no output may name one.
    std::vector<UnicodeString> inputFiles_;
    UnicodeString lastSourceName_;
    int runCounter_ = 0;
    double position_ = -1.0;
    IUnknown* format_ = nullptr;
    double totalDuration_ = 0.0;
    double doneDuration_ = 0.0;
    bool finished_ = true;
    // OnAllDone was raised for the running sequence: later job messages are stale.
    bool ended_ = true;
    HWND window_ = nullptr;
};
