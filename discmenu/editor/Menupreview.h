#pragma once

// Scheduling the page previews of the menu viewer. The previews themselves are built by the
// Discscape menu control's preview controller on its own threads when asked with BuildPage; the
// manager keeps one state record per page, orders the pages by a priority that puts the page on
// screen first, starts at most as many page builds at once as the machine has processors, retries
// failed pages when the queue is rebuilt, brings the controller's build events to the
// user-interface thread and announces them to its receivers. MultiTaskTimer is a small table of
// stopwatches for the viewer. User-interface thread, except the controller's event handlers,
// which only post.

#include "discmenu/editor/Menuviewerbase.h"
#include "discmenu/editor/TCBluRayMenu.h"
#include "discmenu/model/SafeNotifier.h"
#include "timeline/model/EventsDispatcher.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace MenuBase {
class Menu;
}

namespace MenuPreview {

// What the manager asks of its viewer: the menu shown, or null.
class IPreviewMenuSource
{
public:
    virtual MenuBase::Menu* GetPreviewMenu() = 0;

protected:
    ~IPreviewMenuSource() = default;
};

struct PreviewPageState
{
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kBuilding = 1;
    static constexpr int32_t kFailed = 2;
    static constexpr int32_t kReady = 3;

    int32_t state = kIdle;
    double time = 0;      // the preview's length, ms
    int32_t priority = 0; // lower builds first
    int32_t progress = 0; // percent of the page's build
};

// Delivers each event to every receiver in order; a receiver may remove itself meanwhile.
class PreviewManagerEventsDispatcher
    : public TimeLineEditing::EventsDispatcher<MenuViewerBase::IPreviewEventsReceiver>,
      public MenuViewerBase::IPreviewEventsReceiver
{
public:
    void OnPreviewPageStarted(int page) override;
    void OnPreviewPageReady(int page) override;
    void OnPreviewPageProgress(int page, int percent, int overall) override;
    void OnPreviewPageFailed(int page, int reason) override;
    void OnPreviewPlaybackStarted() override;
    void OnPreviewPlaybackStopped() override;
};

class PreviewManager : public EditorBase::INotifyReceiver
{
public:
    // processors 0: the number the system reports.
    PreviewManager(IPreviewMenuSource* viewer, TCBluRayMenu* menuControl, int processors = 0);
    PreviewManager(const PreviewManager&) = delete;
    PreviewManager& operator=(const PreviewManager&) = delete;

    void OnNotify(int code, INT_PTR param) override;
    virtual void Schedule();
    // 0 for the page on screen, otherwise page + 1.
    virtual int GetPriority(int page);
    virtual bool IsPageReady(int page);
    virtual bool IsPageIdle(int page);
    virtual ~PreviewManager();
    virtual void Refresh(bool rebuildAll);
    virtual void StopAll();
    virtual void SetCurrentPage(int page);

    // Below 0: every record and preview dropped; otherwise the page is built again after the
    // next Refresh.
    void DeletePage(int page);
    bool IsMultiProcessor() const { return processorCount > 1; }

    PreviewManagerEventsDispatcher* Dispatcher() const { return dispatcher.get(); }
    TCBluRayMenuPreviewController* Controller() const { return controller.get(); }
    int CurrentPage() const { return currentPage; }
    int RunningBuilds() const { return runningBuilds; }
    const std::vector<PreviewPageState>& Pages() const { return pages; }
    const std::vector<int32_t>& Queue() const { return queue; }

    // The controller's event, as posted to the user-interface thread.
    struct BuildEvent
    {
        int value = 0; // success (begin, end) or percent (progress)
        int page = 0;
        int element = 0;
    };

private:
    void RebuildQueue();
    void SortQueue();
    int OverallProgress(int page, int percent);
    // The page's preview length in ms: its duration x 1000, 10 000 when it cannot be read.
    double PageTime(int page) const;
    void BuildEnded(int page);

    std::unique_ptr<PreviewManagerEventsDispatcher> dispatcher;
    IPreviewMenuSource* viewer = nullptr;
    TCBluRayMenu* menuControl = nullptr;
    std::unique_ptr<TCBluRayMenuPreviewController> controller;
    std::vector<PreviewPageState> pages;
    std::vector<int32_t> queue;
    int32_t currentPage = -1;
    int32_t pageCount = 0;
    int32_t readyAtRefresh = 0;
    int32_t processorCount = 0;
    int32_t buildLimit = 0;
    int32_t runningBuilds = 0;
    bool stopping = false;
    std::unique_ptr<EditorBase::SafeNotifier> notifier;
    // The controller's events posted and not yet delivered.
    std::mutex pendingLock;
    std::vector<std::unique_ptr<BuildEvent>> pending;
};

// A table of stopwatches on the system's millisecond tick counter.
class MultiTaskTimer
{
public:
    // A larger table replaces the old one, zero-filled; the size becomes n in every case.
    void Resize(int n);
    void StartTimer(int i);
    // Seconds since StartTimer(i), clearing the entry (the tick difference survives one wrap of
    // the counter); 0 outside the table.
    double StopTimer(int i);
    int Size() const { return size; }

private:
    std::vector<uint32_t> starts;
    int size = 0;
};

} // namespace MenuPreview
