#include "components/bdmenu/CShowPreviewManager.h"

#include "components/bdmenu/CreatorPreviewFile.h"
#include "components/shared/CXmlNode.h"
#include "components/shared/MediaTransform.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace BluRayMenu {

namespace {

// COM for the manager's own threads, for as long as the thread runs.
class ThreadCom
{
public:
    ThreadCom() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ThreadCom()
    {
        if (SUCCEEDED(hr_)) {
            CoUninitialize();
        }
    }
    ThreadCom(const ThreadCom&) = delete;
    ThreadCom& operator=(const ThreadCom&) = delete;

private:
    HRESULT hr_;
};

bool IsFolder(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::u16string Number(int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

std::u16string InFolder(const std::u16string& folder, const std::u16string& name)
{
    if (!folder.empty() && folder.back() == u'/') {
        return folder + name;
    }
    return folder + u"/" + name;
}

Com::ComPtr<IVideoFile3Reader> OpenReader(const std::u16string& path)
{
    Com::ComPtr<IVideoFile3Reader> reader;
    if (FAILED(CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IVideoFile3Reader),
                                reader.PutVoid())) ||
        !reader) {
        return {};
    }
    const HRESULT hr = reader->OpenFile(Com::Bstr(path).Get());
    return SUCCEEDED(hr) ? reader : Com::ComPtr<IVideoFile3Reader>();
}

} // namespace

CShowPreviewManager::CShowPreviewManager()
{
    PreviewFrameMessage();
}

CShowPreviewManager::~CShowPreviewManager()
{
    CollectJobs();
    StopRealTimeThread();
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        for (auto& record : elementPreviews_) {
            if (record->reader) {
                record->reader->CloseFile();
            }
        }
        elementPreviews_.clear();
        for (auto& [page, record] : pagePreviews_) {
            if (record->reader) {
                record->reader->CloseFile();
            }
        }
        pagePreviews_.clear();
    }
    playerHost_.Close();
}

UINT CShowPreviewManager::PreviewFrameMessage()
{
    static const UINT message = RegisterWindowMessageW(u"BluRayMenuPreviewFrame");
    return message;
}

void CShowPreviewManager::Connect(bool ready, HWND window, IBluRayMenuImp* menu, IVisualDisplayImp* display,
                                  ICacheManager* cache)
{
    menu_ = menu;
    display_ = display;
    cache_ = cache;
    OnWindowCreated(window);
    ready_.store(ready && menu && display);
}

void CShowPreviewManager::OnWindowCreated(HWND window)
{
    window_.store(window);
    playerHost_.parentWindow = window;
    RECT client{};
    if (window && GetClientRect(window, &client)) {
        SetClientSize(client.right - client.left, client.bottom - client.top);
    }
}

void CShowPreviewManager::OnWindowDestroyed()
{
    CollectJobs();
    state_.store(1);
    StopRealTimeThread();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ClearRecords();
    pendingClear_.store(0);
    pendingSeek_.store(0);
    pendingDelete_.store(0);
    window_.store(nullptr);
}

void CShowPreviewManager::SetClientSize(int width, int height)
{
    clientWidth_.store(std::max(0, width));
    clientHeight_.store(std::max(0, height));
}

void CShowPreviewManager::SetPresenter(std::function<void()> presenter)
{
    std::lock_guard<std::mutex> guard(surfaceLock_);
    presenter_ = std::move(presenter);
}

void CShowPreviewManager::PaintSurface(HDC dc)
{
    std::lock_guard<std::mutex> guard(surfaceLock_);
    if (dc && surface_) {
        Gdiplus::Graphics graphics(dc);
        graphics.DrawImage(surface_.get(), 0, 0);
    }
}

std::unique_ptr<Gdiplus::Bitmap> CShowPreviewManager::SurfaceCopy()
{
    std::lock_guard<std::mutex> guard(surfaceLock_);
    if (!surface_) {
        return nullptr;
    }
    return std::unique_ptr<Gdiplus::Bitmap>(static_cast<Gdiplus::Bitmap*>(surface_->Clone()));
}

void CShowPreviewManager::SetAudio(int mute, int volume, int balance)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    playerHost_.audioMute = mute;
    playerHost_.audioVolume = volume;
    playerHost_.audioBalance = balance;
}

// ---- threads ----

void CShowPreviewManager::CollectJobs()
{
    if (jobThreads_.empty()) {
        return;
    }
    elementEvents_.CancelFlag().store(1);
    // Called from inside a request a job waits for (a handler of its event, delivered on this
    // thread): the jobs are cancelled and collected at the next call, when nothing waits here.
    for (const std::thread& job : jobThreads_) {
        if (job.get_id() == std::this_thread::get_id() || ServingRequestOf(job.get_id())) {
            collectPending_ = true;
            return;
        }
    }
    collectPending_ = false;
    for (std::thread& job : jobThreads_) {
        if (job.joinable()) {
            job.join();
        }
    }
    jobThreads_.clear();
    elementEvents_.CancelFlag().store(0);
}

void CShowPreviewManager::StopRealTimeThread()
{
    active_.store(0);
    if (realTimeThread_.joinable()) {
        realTimeThread_.join();
    }
}

void CShowPreviewManager::StartRealTimeThread()
{
    if (realTimeThread_.joinable()) {
        return;
    }
    active_.store(1);
    realTimeThread_ = std::thread([this] { RealTimeLoop(); });
}

bool CShowPreviewManager::Start(const std::u16string& folder, double time, double frameRate)
{
    if (!ready_.load()) {
        return false;
    }
    CollectJobs();
    StopRealTimeThread();
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        ClearRecords();
    }
    Stop();
    if (folder == kRealTimeFolder) {
        realTimeMode_.store(true);
    } else if (!IsFolder(folder)) {
        return false;
    }
    elementEvents_.CancelFlag().store(0);
    folder_ = folder;
    elementDuration_ = time;
    frameRate_ = std::isfinite(frameRate) && frameRate > 0 ? frameRate : 25.0;
    state_.store(2);
    StartRealTimeThread();
    return true;
}

void CShowPreviewManager::Stop()
{
    state_.store(1);
    StopRealTimeThread();
    realTimeMode_.store(false);
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (playerHost_.player) {
        playerHost_.player->Stop();
    }
    // Requests handed to the thread that no longer runs are carried out now.
    MediaTransform transform;
    ServeRequests(transform);
}

void CShowPreviewManager::SetState(int value)
{
    state_.store(value);
    if (value == 0) {
        StartRealTimeThread();
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (state_.load() == 0) {
        shownPage_ = menu_ ? menu_->GetActivePage() : -1;
        OpenPageSound();
        restartClock_.store(1);
    }
    const int state = state_.load();
    if ((state == 2 || state == 1) && playerHost_.player) {
        playerHost_.player->Pause();
        playerHost_.paused = 1;
    }
}

// Under the lock: the shown page's sound to the player host, played when it could be opened.
void CShowPreviewManager::OpenPageSound()
{
    IBluRayMenuPage* page = menu_ ? menu_->GetPage(shownPage_) : nullptr;
    if (!page) {
        return;
    }
    XmlUtils::CXmlNode sound;
    XmlUtils::CXmlNode multiSource;
    if (sound.FromXmlString(page->GetSoundXml()) && sound.GetNode(u"MultiSource", multiSource) &&
        playerHost_.OpenSound(multiSource.GetXml(u""))) {
        playerHost_.StartPlayback();
    }
}

bool CShowPreviewManager::HasPreviews()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return !elementPreviews_.empty() || !pagePreviews_.empty();
}

bool CShowPreviewManager::Seek(double time)
{
    if (!ready_.load() || !HasPreviews()) {
        return false;
    }
    seekTime_.store(time);
    if (active_.load() == 1) {
        pendingSeek_.store(1);
    } else {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        SeekRecords(nullptr);
    }
    return true;
}

void CShowPreviewManager::BuildElement(int page, int element)
{
    CollectCancelledJobs();
    lastJobPage_ = page;
    lastJobElement_ = element;
    jobThreads_.emplace_back([this, page, element] { RunJob(page, element); });
}

void CShowPreviewManager::CollectCancelledJobs()
{
    // A new job must not start under the cancel flag of jobs a stop could not collect.
    if (collectPending_) {
        CollectJobs();
    }
}

void CShowPreviewManager::BuildPage(int page, double time)
{
    CollectCancelledJobs();
    lastJobPage_ = page;
    lastJobElement_ = -1;
    pageDuration_ = time;
    jobThreads_.emplace_back([this, page] { RunJob(page, -1); });
}

void CShowPreviewManager::RunJob(int pageIndex, int element)
{
    ThreadCom com;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    IBluRayMenuPage* page = menu_ ? menu_->GetPage(pageIndex) : nullptr;
    if (!page) {
        return;
    }
    auto record = std::make_unique<PreviewRecord>();
    record->page = pageIndex;
    record->element = element;
    CreatorPreviewFile writer;
    writer.SetEvents(&elementEvents_);
    if (element == -1) {
        record->path = InFolder(folder_, u"_page_" + Number(pageIndex) + u"_.avi");
        if (!writer.WritePagePreview(record->path, pageDuration_, frameRate_, menu_, pageIndex,
                                     &elementEvents_.CancelFlag())) {
            return;
        }
        record->width = menu_->GetWidth();
        record->height = menu_->GetHeight();
    } else {
        IBluRayMenuButton* button = page->GetButton(element);
        if (!button) {
            return;
        }
        record->path = InFolder(folder_, u"_video_" + Number(pageIndex) + u"_" + Number(element) + u"_.avi");
        if (!writer.WriteElementPreview(record->path, elementDuration_, frameRate_, pageIndex, element,
                                        button, &elementEvents_.CancelFlag())) {
            return;
        }
        record->x = button->GetLeft();
        record->y = button->GetTop();
        record->width = button->GetRight() - button->GetLeft();
        record->height = button->GetBottom() - button->GetTop();
    }
    MediaTransform transform;
    AddRecord(std::move(record), transform);
}

bool CShowPreviewManager::AddRecord(std::unique_ptr<PreviewRecord> record, MediaTransform& transform)
{
    record->reader = OpenReader(record->path);
    if (!record->reader) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    PreviewRecord* added = record.get();
    if (record->element == -1) {
        auto found = pagePreviews_.find(record->page);
        if (found != pagePreviews_.end()) {
            // The previous record goes; its file is the one just written over, or the user's.
            if (found->second->reader) {
                found->second->reader->CloseFile();
            }
            found->second = std::move(record);
        } else {
            pagePreviews_.emplace(added->page, std::move(record));
        }
    } else {
        // The newer record of an element replaces the older one.
        for (auto it = elementPreviews_.begin(); it != elementPreviews_.end();) {
            if ((*it)->page == added->page && (*it)->element == added->element) {
                std::unique_ptr<PreviewRecord> older = std::move(*it);
                it = elementPreviews_.erase(it);
                if (older->path != added->path) {
                    FreeRecord(std::move(older));
                } else if (older->reader) {
                    older->reader->CloseFile();
                }
            } else {
                ++it;
            }
        }
        elementPreviews_.push_back(std::move(record));
    }
    if (state_.load() == 2) {
        added->reader->Seek(seekTime_.load());
        ReadRecordFrame(*added, transform);
    }
    return true;
}

// ---- records (under the lock) ----

void CShowPreviewManager::FreeRecord(std::unique_ptr<PreviewRecord> record)
{
    if (!record) {
        return;
    }
    if (record->reader) {
        record->reader->CloseFile();
        record->reader = nullptr;
    }
    if (!record->userFile) {
        DeleteFileW(record->path.c_str());
    }
}

void CShowPreviewManager::ClearRecords()
{
    for (auto& record : elementPreviews_) {
        FreeRecord(std::move(record));
    }
    elementPreviews_.clear();
    for (auto& [page, record] : pagePreviews_) {
        FreeRecord(std::move(record));
    }
    pagePreviews_.clear();
}

void CShowPreviewManager::RemoveElementRecords(int page, int element)
{
    for (auto it = elementPreviews_.begin(); it != elementPreviews_.end();) {
        if ((*it)->page == page && (element == -2 || (*it)->element == element)) {
            std::unique_ptr<PreviewRecord> record = std::move(*it);
            it = elementPreviews_.erase(it);
            FreeRecord(std::move(record));
        } else {
            ++it;
        }
    }
}

void CShowPreviewManager::RemovePageRecord(int page)
{
    auto found = pagePreviews_.find(page);
    if (found != pagePreviews_.end()) {
        std::unique_ptr<PreviewRecord> record = std::move(found->second);
        pagePreviews_.erase(found);
        FreeRecord(std::move(record));
    }
}

void CShowPreviewManager::RunDelete(int page, int element)
{
    if (element == -1) {
        RemovePageRecord(page);
    } else if (element == -2) {
        RemoveElementRecords(page, -2);
        RemovePageRecord(page);
    } else {
        RemoveElementRecords(page, element);
    }
}

void CShowPreviewManager::SeekRecords(MediaTransform* transform)
{
    const double time = seekTime_.load();
    for (auto& record : elementPreviews_) {
        if (record->reader) {
            record->reader->Seek(time);
            if (transform && state_.load() == 2) {
                ReadRecordFrame(*record, *transform);
            }
        }
    }
}

void CShowPreviewManager::ServeRequests(MediaTransform& transform)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (pendingClear_.exchange(0)) {
        ClearRecords();
    }
    if (pendingSeek_.exchange(0)) {
        SeekRecords(&transform);
    }
    if (pendingDelete_.exchange(0)) {
        RunDelete(deletePage_, deleteElement_);
    }
}

void CShowPreviewManager::DeleteElement(int page, int element)
{
    if (!ready_.load() || !HasPreviews()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (active_.load() == 1) {
        // A later request replaces one the thread has not served yet.
        deletePage_ = page;
        deleteElement_ = element;
        pendingDelete_.store(1);
    } else {
        RunDelete(page, element);
    }
}

void CShowPreviewManager::DeletePage(int page)
{
    DeleteElement(page, -2);
}

void CShowPreviewManager::DeleteAll()
{
    CollectJobs();
    if (active_.load() != 1) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        ClearRecords();
    } else if (HasPreviews()) {
        pendingClear_.store(1);
    }
}

void CShowPreviewManager::StopBuildElement()
{
    CollectJobs();
}

std::unique_lock<std::recursive_mutex> CShowPreviewManager::LockForModelChange()
{
    CollectJobs();
    return std::unique_lock<std::recursive_mutex>(lock_);
}

bool CShowPreviewManager::AddButtonPreview(IBluRayMenuButton* button, int page, int index)
{
    if (!ready_.load() || !button) {
        return false;
    }
    const std::u16string file = button->GetPreviewFile();
    if (file.empty() || !IsFile(file)) {
        return false;
    }
    auto record = std::make_unique<PreviewRecord>();
    record->path = file;
    record->page = page;
    record->element = index;
    record->x = button->GetLeft();
    record->y = button->GetTop();
    record->width = button->GetRight() - button->GetLeft();
    record->height = button->GetBottom() - button->GetTop();
    record->userFile = true;
    MediaTransform transform;
    return AddRecord(std::move(record), transform);
}

void CShowPreviewManager::RemoveButtonPreview(int page, int index)
{
    if (!ready_.load()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    RemoveElementRecords(page, index);
}

std::vector<CShowPreviewManager::RecordInfo> CShowPreviewManager::Records()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::vector<RecordInfo> records;
    for (const auto& record : elementPreviews_) {
        records.push_back({record->page, record->element, record->path});
    }
    for (const auto& [page, record] : pagePreviews_) {
        records.push_back({record->page, record->element, record->path});
    }
    return records;
}

// ---- drawing ----

bool CShowPreviewManager::ReadRecordFrame(PreviewRecord& record, MediaTransform& transform)
{
    if (!record.reader) {
        return false;
    }
    Com::ComPtr<IUnknown> frame;
    HRESULT hr = record.reader->ReadVideo(frame.Put());
    if (hr != S_OK || !frame) {
        // The end: the preview starts over.
        record.reader->Seek(0);
        frame = nullptr;
        hr = record.reader->ReadVideo(frame.Put());
        if (hr != S_OK || !frame) {
            return false;
        }
    }
    DOUBLE current = 0;
    DOUBLE duration = 0;
    record.reader->get_videoCurrentTime(&current);
    record.reader->get_videoDuration(&duration);
    if (current >= duration) {
        record.reader->Seek(0);
    }
    if (record.frameBitmap && transform.ToExistingBitmap(frame.Get(), record.frameBitmap.get())) {
        return true;
    }
    Gdiplus::Bitmap* made = nullptr;
    if (!transform.ToBitmap(frame.Get(), &made) || !made) {
        return false;
    }
    record.frameBitmap.reset(made);
    return true;
}

void CShowPreviewManager::DrawRecord(Gdiplus::Graphics& graphics, PreviewRecord& record,
                                     MediaTransform& transform)
{
    if (state_.load() != 2) {
        ReadRecordFrame(record, transform);
    }
    if (!record.frameBitmap) {
        return;
    }
    if (record.element == -1) {
        graphics.DrawImage(record.frameBitmap.get(), record.x, record.y, record.width, record.height);
    } else {
        graphics.DrawImage(record.frameBitmap.get(), record.x, record.y);
    }
}

void CShowPreviewManager::DrawFrame(Gdiplus::Graphics& graphics, MediaTransform& transform)
{
    // The model is read under the lock that its changes take (LockForModelChange).
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const int pageIndex = menu_->GetActivePage();
    IBluRayMenuPage* page = menu_->GetPage(pageIndex);
    if (!page) {
        return;
    }
    graphics.SetCompositingQuality(Gdiplus::CompositingQualityHighSpeed);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighSpeed);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    IBluRayMenuButton* selected = page->GetButton(page->GetSelectedButton());
    if (realTimeMode_.load()) {
        double t = clock_.GetSeconds() * 1000.0;
        currentTimeMs_.store(t);
        if (t > page->GetDuration() * 1000.0 || restartClock_.exchange(0)) {
            clock_.Restart();
            t = 0;
        }
        for (int i = 0; i < page->GetButtonCount(); ++i) {
            page->GetButton(i)->Render(&graphics, -(t * 0.001), -1, 1.0);
        }
        if (selected) {
            selected->DrawHighlighted(&graphics, 0);
        }
        return;
    }
    auto pageRecord = pagePreviews_.find(pageIndex);
    if (pageRecord != pagePreviews_.end()) {
        DrawRecord(graphics, *pageRecord->second, transform);
    } else {
        for (int i = 0; i < page->GetButtonCount(); ++i) {
            PreviewRecord* record = nullptr;
            for (auto& candidate : elementPreviews_) {
                if (candidate->page == pageIndex && candidate->element == i) {
                    record = candidate.get();
                    break;
                }
            }
            if (record) {
                DrawRecord(graphics, *record, transform);
            } else {
                page->GetButton(i)->Draw(&graphics, 0);
            }
        }
    }
    if (selected) {
        selected->DrawHighlighted(&graphics, 0);
    }
}

void CShowPreviewManager::Present()
{
    std::function<void()> presenter;
    {
        std::lock_guard<std::mutex> guard(surfaceLock_);
        presenter = presenter_;
    }
    if (presenter) {
        presenter();
    } else if (HWND window = window_.load()) {
        PostMessageW(window, PreviewFrameMessage(), 0, 0);
    }
}

void CShowPreviewManager::RealTimeLoop()
{
    ThreadCom com;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    MediaTransform transform;
    std::unique_ptr<Gdiplus::Bitmap> drawing;
    using Clock = std::chrono::steady_clock;
    Clock::time_point nextFrame = Clock::now();
    while (active_.load() == 1) {
        if (state_.load() == 1) {
            Sleep(10);
            clock_.Restart();
            continue;
        }
        ServeRequests(transform);
        const int activePage = menu_ ? menu_->GetActivePage() : -1;
        if (activePage != shownPage_) {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            shownPage_ = activePage;
            if (playerHost_.player) {
                playerHost_.player->Stop();
            }
            if (state_.load() == 0) {
                OpenPageSound();
            }
            restartClock_.store(1);
        }
        const int width = clientWidth_.load();
        const int height = clientHeight_.load();
        if (state_.load() == 1 || !window_.load() || !menu_ || width < 3 || height < 3) {
            Sleep(1);
            continue;
        }
        // One frame per period of the menu's rate.
        const double rate = menu_->GetFrameRate() > 0 ? menu_->GetFrameRate() : 25.0;
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        do {
            Sleep(1);
        } while (Clock::now() < nextFrame && active_.load() == 1);
        nextFrame = std::max(nextFrame + period, Clock::now() - period);
        if (!drawing || static_cast<int>(drawing->GetWidth()) != width ||
            static_cast<int>(drawing->GetHeight()) != height) {
            drawing = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
        }
        if (cache_) {
            cache_->MakeResident(activePage);
        }
        {
            Gdiplus::Graphics graphics(drawing.get());
            graphics.Clear(Gdiplus::Color(255, 0, 0, 0));
            graphics.ScaleTransform(
                static_cast<Gdiplus::REAL>(width) / static_cast<Gdiplus::REAL>(menu_->GetWidth()),
                static_cast<Gdiplus::REAL>(height) / static_cast<Gdiplus::REAL>(menu_->GetHeight()));
            DrawFrame(graphics, transform);
        }
        {
            std::lock_guard<std::mutex> guard(surfaceLock_);
            std::swap(surface_, drawing);
        }
        ++framesDrawn_;
        Present();
    }
}

} // namespace BluRayMenu
