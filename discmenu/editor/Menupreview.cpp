/*
 * Builds the preview pages of a menu in the background, a limited number at once and the current
 * page first. Refresh and SetCurrentPage fill a queue of page indices, and Schedule starts builds
 * from it while runningBuilds is below buildLimit. The controller's callbacks store a record in
 * pending and post a notification; OnNotify takes the record out, updates the page's state, tells
 * the receivers through the dispatcher and calls Schedule again when a build ends. The lock covers
 * pending alone, so page states and the queue must not be touched from the callbacks. A small
 * tick-count timer for several tasks stands at the end.
 */
#include "discmenu/editor/Menupreview.h"

#include "discmenu/model/MenuDocument.h"

#include "platform/com/ComBstr.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinSystemInfo.h"

#include <algorithm>

namespace MenuPreview {

namespace {

// The code tells OnNotify which controller callback posted the record, since the records of all
// three have the same form.
enum NotifyCode
{
    kBuildBegan = 0,
    kBuildProgress = 1,
    kBuildEnded = 2,
};

// The builder XML holds the visible pages only, and the controller numbers pages as it does: page
// i of the previews is the menu's i-th visible page.
MenuBase::Page* VisiblePage(MenuBase::Menu* menu, int index)
{
    const int page = MenuViewerBase::PageAtVisiblePosition(menu, index);
    return page >= 0 ? menu->GetPages()->GetAt(page) : nullptr;
}

} // namespace

void PreviewManagerEventsDispatcher::OnPreviewPageStarted(int page)
{
    // This handler and the five after it pass their arguments on unchanged, naming the receiver
    // method that Deliver is to call.
    Deliver(&MenuViewerBase::IPreviewEventsReceiver::OnPreviewPageStarted, page);
}

void PreviewManagerEventsDispatcher::OnPreviewPageReady(int page)
{
    Deliver(&MenuViewerBase::IPreviewEventsReceiver::OnPreviewPageReady, page);
}

void PreviewManagerEventsDispatcher::OnPreviewPageProgress(int page, int percent, int overall)
{
    Deliver(&MenuViewerBase::IPreviewEventsReceiver::OnPreviewPageProgress, page, percent, overall);
}

void PreviewManagerEventsDispatcher::OnPreviewPageFailed(int page, int reason)
{
    Deliver(&MenuViewerBase::IPreviewEventsReceiver::OnPreviewPageFailed, page, reason);
}

void PreviewManagerEventsDispatcher::OnPreviewPlaybackStarted()
{
    Deliver(&MenuViewerBase::IPreviewEventsReceiver::OnPreviewPlaybackStarted);
}

void PreviewManagerEventsDispatcher::OnPreviewPlaybackStopped()
{
    Deliver(&MenuViewerBase::IPreviewEventsReceiver::OnPreviewPlaybackStopped);
}

PreviewManager::PreviewManager(IPreviewMenuSource* viewer, TCBluRayMenu* menuControl, int processors)
    : dispatcher(std::make_unique<PreviewManagerEventsDispatcher>()), viewer(viewer), menuControl(menuControl)
{
    // A count of 0 or less asks for one build per processor. The limit is then held at 1 or more,
    // because with a limit of 0 Schedule would never start a page.
    if (processors <= 0) {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        processors = static_cast<int>(info.dwNumberOfProcessors);
    }
    processorCount = buildLimit = std::max(processors, 1);
    notifier = std::make_unique<EditorBase::SafeNotifier>(this);
    controller = std::make_unique<TCBluRayMenuPreviewController>();
    // The control hands out its preview controller as an interface inside a variant. With any
    // other kind of value nothing is connected here, and this is why Schedule and StopAll test
    // DefaultInterface first.
    if (menuControl) {
        Com::Variant value;
        menuControl->GetAdditionalParam(u"GetMenuPreviewController", &value);
        if (value.vt == VT_UNKNOWN && value.punkVal) {
            controller->ConnectTo(value.punkVal);
        }
    }
    // The controller's threads only post; the records are freed after delivery.
    auto post = [this](int code) {
        // The notification carries only the record's address, while pending owns the record. It
        // must be in pending before the notification is posted, or OnNotify could look for it too
        // early and drop the event. The lock is released before posting.
        return [this, code](int value, int page, int element) {
            auto event = std::make_unique<BuildEvent>(BuildEvent{value, page, element});
            const auto param = reinterpret_cast<INT_PTR>(event.get());
            {
                std::lock_guard lock(pendingLock);
                pending.push_back(std::move(event));
            }
            notifier->PostNotification(code, param);
        };
    };
    // Connected last, because the callbacks use the notifier, which has to exist by then.
    controller->OnBuildElementBegin = post(kBuildBegan);
    controller->OnBuildElementProgress = post(kBuildProgress);
    controller->OnBuildElementEnd = post(kBuildEnded);
}

PreviewManager::~PreviewManager()
{
    // The controller is stopped and destroyed before the notifier, since its callbacks post
    // through the notifier and would otherwise use one that is gone.
    if (controller) {
        if (controller->DefaultInterface()) {
            controller->Stop();
            controller->DeleteAll();
        }
        controller->Disconnect();
        controller.reset();
    }
    // Events still on their way are dropped with the notifier; their records go with pending.
    notifier.reset();
}

int PreviewManager::GetPriority(int page)
{
    // The lowest number is built first. With page 2 current, pages 0 to 3 get 1, 2, 0 and 4, so
    // they are built in the order 2, 0, 1, 3.
    return page == currentPage ? 0 : page + 1;
}

bool PreviewManager::IsPageReady(int page)
{
    return page >= 0 && page < static_cast<int>(pages.size()) &&
           pages[page].state == PreviewPageState::kReady;
}

bool PreviewManager::IsPageIdle(int page)
{
    return page >= 0 && page < static_cast<int>(pages.size()) && pages[page].state == PreviewPageState::kIdle;
}

// Sorts by the priorities stored in pages, so these have to be up to date before the call, and
// every index in the queue must exist in pages.
void PreviewManager::SortQueue()
{
    // Selection sort by priority, ascending (the priorities all differ).
    for (size_t i = 0; i + 1 < queue.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < queue.size(); ++j) {
            if (pages[queue[j]].priority < pages[queue[best]].priority) {
                best = j;
            }
        }
        std::swap(queue[i], queue[best]);
    }
}

// Every page that is not ready is queued, including failed ones and those being built. Schedule
// passes over the ones that are not idle, so a page under way is not started twice by this.
void PreviewManager::RebuildQueue()
{
    queue.clear();
    readyAtRefresh = 0;
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        pages[i].priority = GetPriority(i);
        if (pages[i].state == PreviewPageState::kReady) {
            ++readyAtRefresh;
        } else {
            queue.push_back(i);
        }
    }
    SortQueue();
}

void PreviewManager::Schedule()
{
    bool retried = false;
    // Failed pages become idle again and may be retried, but only those in the queue are started.
    // A page leaves the queue when its build starts, so after a failure it waits until Refresh or
    // RebuildQueue queues it again.
    for (PreviewPageState& record : pages) {
        if (record.state == PreviewPageState::kFailed) {
            record.state = PreviewPageState::kIdle;
            retried = true;
        }
    }
    if (retried) {
        SortQueue();
    }
    // The index moves on only past a page that is skipped; after an erase the next page has moved
    // into the same place. The slot is counted here, when the build is requested, and not when its
    // begin event arrives, so the limit holds in between.
    for (size_t i = 0; i < queue.size() && runningBuilds < buildLimit;) {
        const int page = queue[i];
        if (page >= 0 && page < static_cast<int>(pages.size()) &&
            pages[page].state == PreviewPageState::kIdle && controller && controller->DefaultInterface()) {
            controller->BuildPage(page, pages[page].time);
            ++runningBuilds;
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

double PreviewManager::PageTime(int page) const
{
    MenuBase::Page* found = VisiblePage(viewer ? viewer->GetPreviewMenu() : nullptr, page);
    // Converts the page's duration by a factor of 1000, so 12.5 becomes 12500. Without a page the
    // time is 10000.
    return found ? found->GetDuration() * 1000.0 : 10000.0;
}

// With rebuildAll the records are made anew and every page is queued. Otherwise ready pages are
// kept and counted, pages being built are left alone, and new, idle and failed ones are queued. A
// menu without visible pages returns early and leaves the records and the queue as they were.
void PreviewManager::Refresh(bool rebuildAll)
{
    MenuBase::Menu* menu = viewer ? viewer->GetPreviewMenu() : nullptr;
    pageCount = menu ? menu->CountVisiblePages() : 0;
    if (pageCount <= 0) {
        return;
    }
    // Corrected before any record is made, because the priority of a fresh record depends on the
    // current page.
    if (currentPage < 0 || currentPage >= pageCount) {
        currentPage = 0;
    }
    readyAtRefresh = 0;
    // Lifts the stop set by StopAll, so that a build that ends starts the next one again.
    stopping = false;
    auto fresh = [this](int page) {
        PreviewPageState record;
        record.state = PreviewPageState::kIdle;
        record.time = PageTime(page);
        record.priority = GetPriority(page);
        return record;
    };
    if (rebuildAll) {
        queue.clear();
        pages.clear();
        for (int page = 0; page < pageCount; ++page) {
            pages.push_back(fresh(page));
            queue.push_back(page);
        }
    } else {
        for (int page = 0; page < pageCount; ++page) {
            if (page >= static_cast<int>(pages.size())) {
                pages.push_back(fresh(page));
                queue.push_back(page);
                continue;
            }
            PreviewPageState& record = pages[page];
            // A failed page is made idle first so that the next test catches it and queues it with
            // a new time.
            if (record.state == PreviewPageState::kFailed) {
                record.state = PreviewPageState::kIdle;
            }
            if (record.state == PreviewPageState::kIdle) {
                record.time = PageTime(page);
                record.progress = 0;
                if (std::find(queue.begin(), queue.end(), page) == queue.end()) {
                    queue.push_back(page);
                }
            } else if (record.state == PreviewPageState::kReady) {
                ++readyAtRefresh;
            }
        }
    }
    SortQueue();
    Schedule();
}

void PreviewManager::StopAll()
{
    if (controller && controller->DefaultInterface()) {
        // Set before the builds are stopped, so that their end events free the slots without
        // starting other pages.
        stopping = true;
        controller->StopBuildElement(-1, -1);
    }
    queue.clear();
}

void PreviewManager::SetCurrentPage(int page)
{
    if (page != currentPage) {
        currentPage = page;
        for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
            pages[i].priority = GetPriority(i);
        }
    }
    // A page that is ready or already being built needs no new order. For the rest the queue is
    // rebuilt with this page in front.
    if (page >= 0 && page < static_cast<int>(pages.size()) && pages[page].state != PreviewPageState::kReady &&
        pages[page].state != PreviewPageState::kBuilding) {
        RebuildQueue();
        if (runningBuilds < buildLimit) {
            Schedule();
        } else if (controller && controller->DefaultInterface()) {
            // All slots are taken, so running builds are stopped to make room. Unlike in StopAll,
            // stopping is not set, so an end event that follows frees a slot and calls Schedule,
            // which looks at the current page first.
            controller->StopBuildElement(-1, -1);
        }
    }
}

void PreviewManager::DeletePage(int page)
{
    // A negative page means all of them. The queue is cleared together with pages because it holds
    // indices into it.
    if (page < 0) {
        queue.clear();
        pages.clear();
        if (controller && controller->DefaultInterface()) {
            controller->Stop();
            controller->DeleteAll();
        }
        return;
    }
    if (page < pageCount && page < static_cast<int>(pages.size())) {
        // The page becomes idle but is not queued here; the next Refresh does that.
        pages[page].state = PreviewPageState::kIdle;
        pages[page].progress = 0;
        if (controller) {
            controller->DeletePage(page);
        }
    }
}

// Pages that were ready at the last refresh are left out, so the figure runs from 0 to 100 over
// the remaining work. With four pages at 100, 50, 0 and 100, the first ready beforehand, it is
// (250 - 100) / 3 = 50. A page finished since then still counts with its 100.
int PreviewManager::OverallProgress(int page, int percent)
{
    if (pageCount <= 0) {
        return 100;
    }
    if (page >= 0 && page < static_cast<int>(pages.size())) {
        pages[page].progress = percent;
    }
    int sum = 0;
    for (const PreviewPageState& record : pages) {
        sum += record.progress;
    }
    const int waiting = pageCount - readyAtRefresh;
    return waiting > 0 ? (sum - readyAtRefresh * 100) / waiting : 100;
}

void PreviewManager::BuildEnded(int)
{
    // Kept from going below 0, since a negative count would let Schedule start more builds than
    // the limit allows.
    runningBuilds = std::max(runningBuilds - 1, 0);
}

void PreviewManager::OnNotify(int code, INT_PTR param)
{
    std::unique_ptr<BuildEvent> event;
    {
        std::lock_guard lock(pendingLock);
        // The parameter is only compared as a number until a record with that address is found, so
        // a notification without a record is dropped. The record is moved out under the lock and
        // handled after it, leaving the callbacks free to add more meanwhile.
        auto it = std::find_if(pending.begin(), pending.end(), [param](const auto& e) {
            return reinterpret_cast<INT_PTR>(e.get()) == param;
        });
        if (it != pending.end()) {
            event = std::move(*it);
            pending.erase(it);
        }
    }
    if (!dispatcher || !event) {
        return;
    }
    const int page = event->page;
    const bool known = page >= 0 && page < static_cast<int>(pages.size());
    switch (code) {
    case kBuildBegan:
    case kBuildEnded:
        // An event can name a page that no longer has a record, for instance after DeletePage
        // cleared them all. The receivers hear of a failure with reason 1 and the slot is given
        // back.
        if (!known) {
            dispatcher->OnPreviewPageFailed(page, 1);
            BuildEnded(page);
            return;
        }
        if (code == kBuildBegan) {
            if (event->value == 1) {
                pages[page].state = PreviewPageState::kBuilding;
                pages[page].progress = 0;
                dispatcher->OnPreviewPageStarted(page);
            } else {
                // A begin event with a value other than 1 means that the build did not start, so
                // the slot taken in Schedule is freed here. Receivers get reason 2 for this and
                // reason 3 for a build that fails at its end.
                pages[page].state = PreviewPageState::kFailed;
                pages[page].progress = 0;
                BuildEnded(page);
                dispatcher->OnPreviewPageFailed(page, 2);
                if (!stopping) {
                    Schedule();
                }
            }
            return;
        }
        if (event->value == 1) {
            // State, progress and slot are updated before the receivers are called, so one that
            // asks IsPageReady from its handler already gets true.
            pages[page].state = PreviewPageState::kReady;
            pages[page].progress = 100;
            BuildEnded(page);
            dispatcher->OnPreviewPageReady(page);
        } else {
            pages[page].state = PreviewPageState::kFailed;
            pages[page].progress = 0;
            BuildEnded(page);
            dispatcher->OnPreviewPageFailed(page, 3);
        }
        if (!stopping) {
            Schedule();
        }
        return;
    case kBuildProgress:
        // An unknown page needs no test here, because OverallProgress checks the index itself
        // before storing the percentage.
        dispatcher->OnPreviewPageProgress(page, event->value, OverallProgress(page, event->value));
        return;
    default:
        return;
    }
}

void MultiTaskTimer::Resize(int n)
{
    // Growing clears every start time, including those of timers that are running. Shrinking keeps
    // the array and only lowers the bound that the other two methods check.
    if (n > size) {
        starts.assign(static_cast<size_t>(n), 0);
    }
    size = n;
}

void MultiTaskTimer::StartTimer(int i)
{
    if (i >= 0 && i < size && i < static_cast<int>(starts.size())) {
        starts[i] = GetTickCount();
    }
}

double MultiTaskTimer::StopTimer(int i)
{
    if (i < 0 || i >= size || i >= static_cast<int>(starts.size())) {
        return 0;
    }
    // The unsigned subtraction stays right when the tick count wraps at 32 bits: a start of
    // 0xFFFFFF00 and a stop at 0x100 give 512 milliseconds, returned as 0.512 seconds.
    const uint32_t elapsed = static_cast<uint32_t>(GetTickCount()) - starts[i];
    starts[i] = 0;
    return elapsed * 0.001;
}

} // namespace MenuPreview
