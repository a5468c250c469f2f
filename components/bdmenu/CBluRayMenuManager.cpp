#include "components/bdmenu/CBluRayMenuManager.h"

#include "components/bdmenu/ElementPictureTasks.h"
#include "components/bdmenu/MenuBuildRun.h"
#include "components/bdmenu/MenuCommandDispatch.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/Classes.h"
#include "platform/win/WinKernel.h"

#include <exception>

namespace BluRayMenu {

namespace {

// The affinity of the worker: the first two processors.
constexpr DWORD_PTR kWorkerAffinity = 3;

} // namespace

CBluRayMenuManager::CBluRayMenuManager()
{
    SetAffinityMask(kWorkerAffinity);
    cache_.SetCapacity(10);
    cache_.SetEnabled(1);
    factory_ = std::make_unique<CBluRayMenuSimpleFactory>();
    menu_ = factory_->CreateMenu();
    displayOwner_ = factory_->CreateDisplay();
    display_ = dynamic_cast<CVisualDisplay*>(displayOwner_.get());
    menu_->SetDisplay(displayOwner_.get());
    cache_.SetMenu(menu_.get());
    cache_.SetEnabled(1);
    // The element pictures are drawn by the picture tasks unless a renderer is set already.
    InstallElementPictureServices();
}

CBluRayMenuManager::~CBluRayMenuManager()
{
    if (jobsEnabled_.load() && IsRunning()) {
        StopRunningJob();
    }
    CBaseThread::Stop();
    preview_.Connect(false, nullptr, nullptr, nullptr, nullptr);
    cache_.SetMenu(nullptr);
    if (menu_) {
        menu_->SetDisplay(nullptr);
    }
}

bool CBluRayMenuManager::RunCommand(const std::u16string& text, VARIANT* paramValue)
{
    if (busy_.load()) {
        return false;
    }
    Com::Variant unused;
    try {
        std::lock_guard<std::recursive_mutex> lock(lock_);
        std::lock_guard<std::recursive_mutex> model(modelLock_);
        // A caller that wants no answer gets none; the dispatcher always needs somewhere to put it.
        const bool done = DispatchMenuCommand(text, menu_.get(), factory_.get(), &cache_, &preview_,
                                              paramValue ? paramValue : &unused);
        estimate_.store(Estimate());
        return done;
    } catch (...) {
        // A command that fails half-way (a page cache that cannot grow) answers false.
        return false;
    }
}

bool CBluRayMenuManager::RunDisplayCommand(const std::u16string& text, VARIANT* paramValue)
{
    if (busy_.load()) {
        return false;
    }
    return DispatchDisplayCommand(text, display_, paramValue);
}

int CBluRayMenuManager::Draw(HDC dc, const RECT& rect)
{
    if (!display_) {
        return Gdiplus::InvalidParameter;
    }
    std::unique_lock<std::recursive_mutex> model(modelLock_, std::try_to_lock);
    if (!model.owns_lock()) {
        // A job changes the menu: the picture drawn last is shown again.
        display_->SetWindow(dc, rect.left, rect.top, rect.right, rect.bottom);
        return display_->Present(-1, false);
    }
    display_->SetTarget(dc, rect.left, rect.top, rect.right, rect.bottom, menu_.get());
    try {
        const int active = menu_->GetActivePage();
        if (IBluRayMenuPage* page = menu_->GetPage(active)) {
            cache_.MakeResident(active);
            if (Gdiplus::Graphics* surface = display_->GetSurface()) {
                page->Draw(surface, 0);
            }
        }
    } catch (...) {
        // A page that cannot be made resident shows black.
    }
    return display_->Present(-1, false);
}

int CBluRayMenuManager::GetHoveredButton()
{
    std::unique_lock<std::recursive_mutex> model(modelLock_, std::try_to_lock);
    if (!model.owns_lock()) {
        return -1;
    }
    IBluRayMenuPage* page = menu_->GetPage(menu_->GetActivePage());
    return page ? page->GetHotButton() : -1;
}

bool CBluRayMenuManager::Forward(int x, int y, bool (IBluRayMenuElement::*handler)(int, int))
{
    if (busy_.load()) {
        return false;
    }
    std::unique_lock<std::recursive_mutex> model(modelLock_, std::try_to_lock);
    if (!model.owns_lock()) {
        return false;
    }
    int menuX = x;
    int menuY = y;
    if (display_) {
        display_->WindowToMenu(x, y, menuX, menuY);
    }
    IBluRayMenuPage* page = menu_->GetPage(menu_->GetActivePage());
    return page ? (page->*handler)(menuX, menuY) : false;
}

bool CBluRayMenuManager::OnMouseMove(int x, int y)
{
    return Forward(x, y, &IBluRayMenuElement::OnMouseMove);
}

bool CBluRayMenuManager::OnLeftButtonDown(int x, int y)
{
    return Forward(x, y, &IBluRayMenuElement::OnLeftButtonDown);
}

bool CBluRayMenuManager::OnLeftButtonUp(int x, int y)
{
    return Forward(x, y, &IBluRayMenuElement::OnLeftButtonUp);
}

bool CBluRayMenuManager::StopRunningJob()
{
    CBaseThread::Resume();
    BuildStopFlag().store(1);
    if (!EndWorker()) {
        // The job sees the flag once the request it waits in returns, and clears it as it ends.
        return false;
    }
    // The job clears the flag as it ends; one that ended on its own just before would leave it
    // set for the next job.
    BuildStopFlag().store(0);
    return true;
}

bool CBluRayMenuManager::EndWorker()
{
    // Called from inside a request the worker waits for (a host's handler of one of its events,
    // delivered on this thread, that stops the job): the worker cannot end before the handler
    // returns, so it is told to stop and left to end on its own.
    const std::thread::id worker = workerId_.load();
    if (worker != std::this_thread::get_id() && ServingRequestOf(worker)) {
        SetNotRunning();
        return false;
    }
    // A host receives the worker's events on the user-interface thread: the worker waits in a
    // Synchronize request for each of them. Waiting there for the worker's end, the requests keep
    // running (as TThread::WaitFor does), or a stop during a load or build would never end.
    if (TThread::IsMainThread() && std::this_thread::get_id() != workerId_.load()) {
        SetNotRunning();
        while (!workerEnded_.load()) {
            CheckSynchronize(10);
        }
    }
    CBaseThread::Stop();
    return true;
}

bool CBluRayMenuManager::StartJob(JobKind kind, const std::u16string& text)
{
    if (!jobsEnabled_.load()) {
        return false;
    }
    // A job started from inside a request of the running one (its event handler) cannot wait for
    // that job's end: it is refused.
    if (IsRunning() && !StopRunningJob()) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(lock_);
    jobKind_ = kind;
    if (kind == JobKind::Build) {
        buildFolder_ = text;
    } else {
        menuXml_ = text;
    }
    // Busy from here on, so that a command right after the start is refused as during the job.
    busy_.store(1);
    workerEnded_.store(false);
    bool launched = false;
    // The worker keeps the normal priority.
    StartThread(THREAD_PRIORITY_NORMAL, launched);
    if (!launched) {
        busy_.store(0);
        workerEnded_.store(true);
    }
    return true;
}

bool CBluRayMenuManager::StartBuild(const std::u16string& folder)
{
    return StartJob(JobKind::Build, folder);
}

bool CBluRayMenuManager::StartOpen(const std::u16string& menuXml)
{
    return StartJob(JobKind::Open, menuXml);
}

void CBluRayMenuManager::Checkpoint()
{
    if (std::this_thread::get_id() != workerId_.load() || !IsPaused() || !workerLock_ || !workerModelLock_) {
        return;
    }
    // Paused here, between pages: the control draws and answers meanwhile (its commands are
    // still refused, the job being busy).
    workerModelLock_->unlock();
    workerLock_->unlock();
    WaitWhilePaused();
    workerLock_->lock();
    workerModelLock_->lock();
}

bool CBluRayMenuManager::RunBuild(bool threadScheme)
{
    MenuBuildOptions options;
    options.folder = buildFolder_;
    options.cache = &cache_;
    options.debugMode = debugMode_.load();
    // The dumps go into the build folder: the design's fixed Windows folder does not exist here.
    options.threadScheme = threadScheme;
    options.progress = [this](int operation, int page, int percent) {
        events_.Build().Progress(operation, page, percent);
    };
    options.checkpoint = [this] { Checkpoint(); };
    return BuildMenu(menu_.get(), options);
}

void CBluRayMenuManager::RunOpenJob()
{
    events_.Begin(1);
    Com::Variant answer;
    const bool opened = DispatchMenuCommand(u"<set property=\"menuxml\" >" + menuXml_ + u"</set>",
                                            menu_.get(), factory_.get(), &cache_, &preview_, &answer);
    events_.End(opened ? 1 : 0);
}

DWORD CBluRayMenuManager::ThreadProc()
{
    busy_.store(1);
    workerId_.store(std::this_thread::get_id());
    {
        std::unique_lock<std::recursive_mutex> lock(lock_);
        std::unique_lock<std::recursive_mutex> model(modelLock_);
        workerLock_ = &lock;
        workerModelLock_ = &model;
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const JobKind kind = jobKind_;
        bool announced = false;
        try {
            if (kind == JobKind::Open) {
                RunOpenJob();
            } else {
                events_.Build().Begin(1);
                announced = true;
                const bool built = RunBuild(threadScheme_.load() != 0);
                announced = false;
                events_.Build().End(built ? 1 : 0);
            }
        } catch (...) {
            // No exception leaves the worker: the job ends as failed.
            if (kind == JobKind::Open) {
                events_.End(0);
            } else if (announced) {
                events_.Build().End(0);
            }
        }
        BuildStopFlag().store(0);
        estimate_.store(Estimate());
        CoUninitialize();
        workerLock_ = nullptr;
        workerModelLock_ = nullptr;
    }
    workerId_.store(std::thread::id());
    busy_.store(0);
    SetNotRunning();
    workerEnded_.store(true);
    return 0;
}

bool CBluRayMenuManager::BuildInline(const std::u16string& folder)
{
    if (!jobsEnabled_.load()) {
        return false;
    }
    if (IsRunning()) {
        StopRunningJob();
    }
    std::lock_guard<std::recursive_mutex> lock(lock_);
    std::lock_guard<std::recursive_mutex> model(modelLock_);
    buildFolder_ = folder;
    events_.Build().Begin(1);
    bool built = false;
    try {
        built = RunBuild(false);
    } catch (...) {
        built = false;
    }
    events_.Build().End(built ? 1 : 0);
    BuildStopFlag().store(0);
    estimate_.store(Estimate());
    return true;
}

void CBluRayMenuManager::Stop()
{
    if (jobsEnabled_.load() && IsRunning()) {
        StopRunningJob();
    }
}

void CBluRayMenuManager::Pause()
{
    if (jobsEnabled_.load() && IsRunning()) {
        if (IsPaused()) {
            CBaseThread::Resume();
        } else {
            CBaseThread::Pause();
        }
    }
    Sleep(100);
}

long long CBluRayMenuManager::GetEstimatedSize()
{
    std::unique_lock<std::recursive_mutex> model(modelLock_, std::try_to_lock);
    if (!model.owns_lock()) {
        return estimate_.load();
    }
    const long long estimate = Estimate();
    estimate_.store(estimate);
    return estimate;
}

long long CBluRayMenuManager::Estimate() const
{
    if (!menu_ || menu_->GetPageCount() <= 0) {
        return 0;
    }
    const double rate = menu_->GetFrameRate() * 192 / 15 + 1226086.956521739;
    long long size = 0;
    for (int i = 0; i < menu_->GetPageCount(); ++i) {
        IBluRayMenuPage* page = menu_->GetPage(i);
        if (!page) {
            continue;
        }
        const double duration = page->GetDuration();
        size += static_cast<long long>(duration * rate);
        if (!page->GetSoundXml().empty()) {
            size += static_cast<long long>(duration * 60 * 25043.478260869564);
        }
    }
    return size;
}

} // namespace BluRayMenu
