#pragma once

// One recut job: turns one timeline into one output file through the suite's recut component
// (QivCutlane). The job builds the recut job document from the timeline, hands the component
// the global video files cache and the document, and passes the component's progress, notices,
// errors and completion to the receivers of its dispatcher.
//
// Threads: the job is driven from one thread (the user-interface thread) and takes no lock for
// its commands; its events arrive on the component's worker thread (see
// IRecutterEventsReceiver). A job without a component (the class is not registered) still
// works as an object: its commands answer E_FAIL and it never reports an event.

#include "timeline/model/RecutterEventsDispatcher.h"

#include "suite/QivCutlane/QivCutlane.h"

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <memory>
#include <string>

namespace TimeLineEditing {

class ChapterList;
class RecutterEvents;
class TimeLine;

class Recutter
{
public:
    // The timeline is not owned and must outlive the job. componentClass names the recut
    // component (tests name another class to see a missing component).
    explicit Recutter(TimeLine* timeline, REFCLSID componentClass = CLSID_CQivCutlane);
    virtual ~Recutter();
    Recutter(const Recutter&) = delete;
    Recutter& operator=(const Recutter&) = delete;

    TimeLine* GetTimeLine() const { return timeline_; }
    // Keeps a reference to format (may be null) and releases the one held before.
    void SetFormat(IUnknown* format);
    // A new reference for the caller; false when there is none or out is null.
    bool GetFormat(IUnknown** out) const;
    void SetDestination(const WCHAR* path);
    // Frees what *out held and puts a copy there; nothing when out is null.
    void GetDestination(BSTR* out) const;
    void SetFileType(int fileType) { fileType_ = fileType; }
    int GetFileType() const { return fileType_; }
    void SetSuppressReencoding(bool suppress) { suppressReencoding_ = suppress; }
    bool GetSuppressReencoding() const { return suppressReencoding_; }
    int GetThreadPriority() const { return threadPriority_; }
    double GetMaxFileSize() const { return maxFileSize_; }
    // Filled by the driver before Start.
    ChapterList* GetChapters() const { return chapters_.get(); }
    RecutterEventsDispatcher* GetEventsDispatcher() const { return dispatcher_.get(); }
    double GetProgress() const { return progress_; }

    // False without component; else whether the component reports status 1 (working).
    bool IsRunning();
    bool IsSuspended() const { return suspended_; }
    // E_FAIL without component, while the component is not idle, or when the job document
    // cannot be built; else the component's Start result.
    HRESULT Start();
    HRESULT Stop();
    // E_FAIL unless the component is working.
    HRESULT Suspend();
    HRESULT Resume();

private:
    friend class RecutterEvents;

    // Called by the sink on the component's thread.
    void OnComponentProgress(int percent);
    void OnComponentNotify(int a, int b);
    void OnComponentError(int code);
    void OnComponentFinished();

    void ConnectEvents();
    void DisconnectEvents();
    // The component's status through the checked call; -1 when it cannot be had.
    LONG GetStatus();

    TimeLine* timeline_;
    IUnknown* format_ = nullptr;
    std::u16string destination_;
    int threadPriority_ = 0;
    int fileType_ = 0;
    double maxFileSize_ = -1.0;
    std::atomic<double> progress_{0.0};
    bool suspended_ = false;
    bool suppressReencoding_ = false;
    std::unique_ptr<ChapterList> chapters_;
    IQivCutlane* component_ = nullptr;
    RecutterEvents* sink_ = nullptr;
    std::unique_ptr<RecutterEventsDispatcher> dispatcher_;
    DWORD cookie_ = 0;
};

} // namespace TimeLineEditing
