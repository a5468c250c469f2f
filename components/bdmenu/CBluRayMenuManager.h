#pragma once

// The engine behind the menu editor control: owns the element factory, the menu, the on-screen
// display, the page cache, the page preview manager and the menu finalizer; runs the control's
// command texts under its lock, draws the active page, forwards pointer events to it, and runs
// the two long jobs of the control (loading a menu XML text, building the menu into a disc
// folder) on its own worker thread or inline. Load and build notifications leave through its
// event dispatcher (`Events()`), to which the control connects itself.
//
// Threads: the control's thread calls everything here; one worker runs the threaded jobs. The
// command lock is held by a command for its whole run, by the worker for its whole job and by an
// inline build; while the worker runs a job, commands, display commands and pointer events answer
// 0 at once instead of waiting. A second lock guards the menu model against being read while it
// changes: commands and jobs hold it, drawing, the hovered-button query and pointer events only
// try it, and draw the last picture (or answer "none") while a job holds it.
//
// Pausing is cooperative: a paused worker stops at the build's checkpoints, between pages, where
// it holds neither lock nor the page cache's, so the control keeps drawing meanwhile.

#include "components/bdmenu/BluRayMenuInterfaces.h"
#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CBuilderDispatch.h"
#include "components/bdmenu/CMenuFinalizer.h"
#include "components/bdmenu/CShowPreviewManager.h"
#include "components/bdmenu/CVisualDisplay.h"
#include "components/bdmenu/CacheManager.h"
#include "components/shared/CBaseThread.h"

#include "platform/com/OleAuto.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace BluRayMenu {

class CBluRayMenuManager : public IEventHandlers, public CBaseThread
{
public:
    CBluRayMenuManager();
    // Stops a running job, then frees the previews, the cache's hold on the menu, the menu and
    // the display.
    ~CBluRayMenuManager() override;
    CBluRayMenuManager(const CBluRayMenuManager&) = delete;
    CBluRayMenuManager& operator=(const CBluRayMenuManager&) = delete;

    // The control's `PageCommand`, `ButtonCommand`, `MenuCommand` and synchronous `OpenXml`:
    // false at once while a job runs, else the command dispatcher's answer.
    bool RunCommand(const std::u16string& text, VARIANT* paramValue);
    // `DisplayCommand`: false while a job runs; takes no lock.
    bool RunDisplayCommand(const std::u16string& text, VARIANT* paramValue);
    // Draws the active page into the window area and presents it; answers the display's status.
    // While a job changes the menu, the last picture is presented again.
    int Draw(HDC dc, const RECT& rect);
    // The active page's button under the pointer; -1 without an active page or while a job
    // changes the menu.
    int GetHoveredButton();

    // Pointer events in window pixels, forwarded to the active page in menu pixels; false while
    // a job runs or without an active page.
    bool OnMouseMove(int x, int y) override;
    bool OnLeftButtonDown(int x, int y) override;
    bool OnLeftButtonUp(int x, int y) override;

    // The control's options "EnableDebugingMode" and "EnableBuildM2TSThreadScheme".
    void SetDebugMode(bool value) { debugMode_ = value; }
    void SetThreadScheme(int value) { threadScheme_ = value != 0 ? 1 : 0; }

    // The threaded jobs: a running job is stopped first (its end announced with 0). False when
    // jobs are disabled.
    bool StartBuild(const std::u16string& folder);
    bool StartOpen(const std::u16string& menuXml);
    // Builds on the caller's thread, always page after page; a running worker job is stopped
    // first. True unless jobs are disabled (the result goes to the build-end event).
    bool BuildInline(const std::u16string& folder);
    // Stops a running job and waits for its worker to end; called from inside a request the
    // worker waits for (a handler of its event), it tells the worker to stop and returns.
    void Stop() override;
    // A toggle: pauses a running job, or resumes a paused one; takes at least 100 ms.
    void Pause() override;
    // The built menu's size in bytes, estimated from the pages' durations and sounds; 0 without
    // pages. While a job holds the menu, the estimate as of the last command or job.
    long long GetEstimatedSize();

    bool IsBusy() const { return busy_.load() != 0; }
    CBuilderDispatch& Events() { return events_; }
    IBluRayMenuImp* GetMenu() const { return menu_.get(); }
    CVisualDisplay* GetDisplay() const { return display_; }
    IBluRayMenuFactory& GetFactory() { return *factory_; }
    CacheManager& GetCache() { return cache_; }
    CShowPreviewManager& GetPreviewManager() { return preview_; }
    CMenuFinalizer& GetFinalizer() { return finalizer_; }
    const std::u16string& GetBuildFolder() const { return buildFolder_; }

protected:
    DWORD ThreadProc() override;

private:
    enum class JobKind
    {
        Open = 0,
        Build = 1,
    };

    bool StartJob(JobKind kind, const std::u16string& text);
    // Resumes and stops a running worker, then clears the stop flag it may have left. False when
    // the worker could only be told to stop (see EndWorker).
    bool StopRunningJob();
    // Asks the worker to end and waits for it; see the definition. False when it could only tell
    // the worker to stop: called from inside a request the worker waits for, the worker ends
    // after that request returns.
    bool EndWorker();
    bool RunBuild(bool threadScheme);
    void RunOpenJob();
    // The build's checkpoint: a paused worker waits here with both locks released.
    void Checkpoint();
    // Forwards a pointer event to the active page under the model lock.
    bool Forward(int x, int y, bool (IBluRayMenuElement::*handler)(int, int));
    // Under the model lock.
    long long Estimate() const;

    std::atomic<int32_t> jobsEnabled_{1};
    std::atomic<int32_t> threadScheme_{0};
    std::unique_ptr<CBluRayMenuSimpleFactory> factory_;
    std::unique_ptr<IBluRayMenuImp> menu_;
    std::unique_ptr<IVisualDisplayImp> displayOwner_;
    CVisualDisplay* display_ = nullptr; // displayOwner_'s display
    std::u16string buildFolder_;
    CMenuFinalizer finalizer_;
    std::atomic<bool> debugMode_{false};
    std::recursive_mutex lock_;
    // Recursive: the control may draw from inside the notifications of an inline build, on the
    // thread that holds it.
    std::recursive_mutex modelLock_;
    // The estimate as of the last command or job, for queries while a job holds the menu.
    std::atomic<long long> estimate_{0};
    std::atomic<int32_t> busy_{0};
    JobKind jobKind_ = JobKind::Build;
    std::u16string menuXml_;
    CBuilderDispatch events_;
    // The worker's own hold on the two locks, released at a paused checkpoint.
    std::unique_lock<std::recursive_mutex>* workerLock_ = nullptr;
    std::unique_lock<std::recursive_mutex>* workerModelLock_ = nullptr;
    std::atomic<std::thread::id> workerId_{};
    // False from the start of a job's thread until its run has ended.
    std::atomic<bool> workerEnded_{true};
    // Destroyed before the menu they serve.
    CacheManager cache_;
    CShowPreviewManager preview_;
};

} // namespace BluRayMenu
