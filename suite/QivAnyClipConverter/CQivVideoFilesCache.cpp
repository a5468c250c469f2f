#include "suite/QivAnyClipConverter/CQivVideoFilesCache.h"

#include "suite/QivAnyClipConverter/CQivVideoFile.h"
#include "suite/QivAnyClipConverter/CQivVideoFileSetting.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>

namespace {

constexpr char16_t kSource[] = u"QivAnyClipConverter.QivVideoFilesCache";
constexpr char16_t kImageDuration[] = u"SetImageDuration";

std::u16string_view ToText(BSTR text)
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// The most missing files remembered; past it the memory starts again.
constexpr size_t kMaxMissingFiles = 4096;

// How long the worker, woken for a posted event, gathers more before firing them.
constexpr std::chrono::milliseconds kPostBatch{1};

} // namespace

// One thread, with COM initialised once, that runs the parses one after the other, so that each
// ask does not start a thread of its own. Between jobs both sides sleep on condition variables:
// an idle worker, and a caller waiting for its answer, use no processor time. It also fires, in
// the order posted, the events that no caller waits for.
class CQivVideoFilesCache::Worker
{
public:
    ~Worker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Queues job to run on the thread after the ones queued before it, and returns at once. The
    // thread is woken only while it sleeps with nothing to do: one that gathers or fires posts
    // takes this one with them, so a run of posts costs one wake-up and no signal each.
    void Post(std::function<void()> job)
    {
        std::unique_lock lock(mutex_);
        const bool wake = idle_;
        idle_ = false;
        posts_.push_back(std::move(job));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Loop(); });
        }
        lock.unlock();
        if (wake) {
            wake_.notify_one();
        }
    }

    // Runs job on the thread and waits for it; false, without running it, while the thread is
    // busy with another job (another caller's), or when asked from the thread itself (a receiver
    // of its event asking again).
    bool TryRun(const std::function<void()>& job)
    {
        std::unique_lock lock(mutex_);
        if (job_ || std::this_thread::get_id() == thread_.get_id()) {
            return false;
        }
        job_ = &job;
        done_ = false;
        posted_ = true;
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Loop(); });
        }
        // Woken after the unlock, the worker does not wait at once for the mutex this side holds.
        lock.unlock();
        wake_.notify_one();
        lock.lock();
        finished_.wait(lock, [&] { return done_; });
        job_ = nullptr;
        return true;
    }

private:
    void Loop()
    {
        CoInitializeEx(nullptr, 0);
        for (;;) {
            std::unique_lock lock(mutex_);
            idle_ = true;
            wake_.wait(lock, [&] { return stopping_ || posted_ || !posts_.empty(); });
            idle_ = false;
            if (!stopping_ && !posted_) {
                // Woken for posted events alone: the ones posted in the next moment join them
                // without waking the thread again, so a run of asks costs a few wake-ups.
                wake_.wait_for(lock, kPostBatch, [&] { return stopping_ || posted_; });
            }
            // The posted jobs go first, so that their events come before those of a parse asked
            // for after them; the ones left at the stop are still fired.
            while (!posts_.empty()) {
                std::deque<std::function<void()>> posts;
                posts.swap(posts_);
                lock.unlock();
                for (const std::function<void()>& post : posts) {
                    post();
                }
                lock.lock();
            }
            if (stopping_) {
                break;
            }
            if (!posted_) {
                continue;
            }
            posted_ = false;
            const std::function<void()>* job = job_;
            lock.unlock();
            (*job)();
            lock.lock();
            done_ = true;
            lock.unlock();
            finished_.notify_all();
        }
        CoUninitialize();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void()>* job_ = nullptr;
    std::deque<std::function<void()>> posts_;
    // Set and read under the mutex.
    bool posted_ = false;
    bool done_ = false;
    bool stopping_ = false;
    // The thread sleeps for want of work, and no post has woken it yet.
    bool idle_ = false;
    std::thread thread_;
};

CQivVideoFilesCache::CQivVideoFilesCache()
    : events_(this, DIID__IQivVideoFilesCacheEvents), worker_(std::make_unique<Worker>())
{
    AddConnectionPoint(&events_);
}

CQivVideoFilesCache::~CQivVideoFilesCache()
{
    // File objects still out keep their parsed data; only the cache's bookkeeping goes.
}

void* CQivVideoFilesCache::FindInterface(REFIID riid)
{
    if (riid == __uuidof(IQivVideoFilesCache)) {
        return static_cast<IQivVideoFilesCache*>(static_cast<IQivVideoFilesCache3*>(this));
    }
    return nullptr;
}

void CQivVideoFilesCache::RunOnWorker(const std::function<void()>& job)
{
    if (worker_->TryRun(job)) {
        return;
    }
    std::thread worker([&] {
        CoInitializeEx(nullptr, 0);
        job();
        CoUninitialize();
    });
    worker.join();
}

bool CQivVideoFilesCache::FireProgress(LONG item, LONG percent)
{
    SHORT cancel = 0;
    VARIANT args[3];
    for (VARIANT& arg : args) {
        VariantInit(&arg);
    }
    // DISPPARAMS order: the last argument first.
    args[0].vt = VT_I2 | VT_BYREF;
    args[0].piVal = &cancel;
    args[1].vt = VT_I4;
    args[1].lVal = percent;
    args[2].vt = VT_I4;
    args[2].lVal = item;
    DISPPARAMS params{};
    params.rgvarg = args;
    params.cArgs = 3;
    events_.FireParams(DISPID_QivVideoFilesCacheOnProgress, &params);
    return cancel == 0;
}

std::shared_ptr<const ProbedFile> CQivVideoFilesCache::Parse(std::u16string_view fileName, HRESULT* hr)
{
    std::shared_ptr<const Missing> remembered;
    long stillDuration = 0;
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(fileName);
        if (found != entries_.end()) {
            found->second.lastUse = ++useClock_;
            *hr = S_OK;
            return found->second.file;
        }
        auto missing = missing_.find(fileName);
        if (missing != missing_.end()) {
            remembered = missing->second;
        }
        stillDuration = imageDurationMs_;
    }
    if (remembered) {
        // A failure remembered for a missing file stands only while the file is still missing.
        if (MediaPathIsMissing(remembered->path)) {
            AnswerMissing(*remembered, hr);
            return nullptr;
        }
        // The file has appeared since: it is parsed as any other.
        std::lock_guard lock(mutex_);
        if (auto missing = missing_.find(fileName); missing != missing_.end()) {
            missing_.erase(missing);
        }
    }
    LONG item = 0;
    {
        std::lock_guard lock(mutex_);
        item = ++parseCount_;
    }
    const std::u16string name(fileName);
    std::string path = Platform::Utf16ToUtf8(name);
    int lookUpError = 0;
    const bool missingBefore = MediaPathIsMissing(path, &lookUpError);

    ProbeResult result;
    if (missingBefore) {
        // Nothing is there to read, so the failure is had here at once with the text an opening
        // would give, as for a file remembered missing: receivers see the parse's first progress
        // call from the worker after it. A file made meanwhile is found at the next ask, which
        // looks again.
        result = UnopenedMediaFile(name, lookUpError);
        if (events_.ConnectionCount() > 0) {
            worker_->Post([this, item] { FireProgress(item, 0); });
        }
    } else {
        // The parse runs on a worker thread so that receivers of the progress events see them as
        // they would from the component's own parser, and can stop it; the caller waits for it.
        RunOnWorker([&] {
            result =
                ProbeMediaFile(name, stillDuration, [&](int percent) { return FireProgress(item, percent); });
        });
    }

    if (!result.file) {
        *hr = result.aborted ? E_ABORT : E_FAIL;
        Com::ComPtr<IErrorInfo> errorInfo;
        if (!result.aborted && missingBefore) {
            errorInfo = Com::FixedErrorInfo(kSource, result.error);
        }
        // Without memory for the error object the file is not remembered: its next ask looks
        // again as a first one.
        if (errorInfo) {
            SetErrorInfo(0, errorInfo.Get());
            auto missing = std::make_shared<Missing>();
            missing->item = item;
            missing->path = std::move(path);
            missing->errorInfo = std::move(errorInfo);
            std::lock_guard lock(mutex_);
            if (missing_.size() >= kMaxMissingFiles) {
                missing_.clear();
            }
            missing_.insert_or_assign(name, std::move(missing));
            return nullptr;
        }
        Com::SetErrorDescription(kSource, result.error);
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[name];
    if (!entry.file) {
        entry.file = result.file;
    }
    entry.lastUse = ++useClock_;
    Trim();
    *hr = S_OK;
    return result.file;
}

void CQivVideoFilesCache::AnswerMissing(const Missing& missing, HRESULT* hr)
{
    // The answer is known, so the caller does not wait: receivers still see the parse's first
    // progress call, with its item, from the worker thread, but it comes after the answer and its
    // flag has nothing left to stop. Without receivers there is nothing to show.
    if (events_.ConnectionCount() > 0) {
        // The cache outlives its worker, which fires what is queued before it stops.
        worker_->Post([this, item = missing.item] { FireProgress(item, 0); });
    }
    *hr = E_FAIL;
    SetErrorInfo(0, missing.errorInfo.Get());
}

void CQivVideoFilesCache::Trim()
{
    for (;;) {
        LONG unused = 0;
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.filesOut == 0) {
                ++unused;
                if (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse) {
                    oldest = it;
                }
            }
        }
        if (unused <= maxCachedFiles_ || oldest == entries_.end()) {
            return;
        }
        entries_.erase(oldest);
    }
}

HRESULT CQivVideoFilesCache::GetFile(BSTR fileName, IUnknown** file)
{
    if (!file) {
        return E_POINTER;
    }
    *file = nullptr;
    const std::u16string_view name = ToText(fileName);
    HRESULT hr = S_OK;
    std::shared_ptr<const ProbedFile> parsed = Parse(name, &hr);
    if (!parsed) {
        return hr;
    }
    auto* object = new CQivVideoFile(parsed);
    IUnknown* identity = static_cast<IUnknown*>(static_cast<IVideoFile3*>(object));
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(name);
        if (found == entries_.end()) {
            found = entries_.emplace(std::u16string(name), Entry{}).first;
        }
        Entry& entry = found->second;
        if (!entry.file) {
            entry.file = parsed;
        }
        ++entry.filesOut;
        entry.lastUse = ++useClock_;
        filesOut_.emplace_back(identity, name);
    }
    *file = identity;
    return S_OK;
}

HRESULT CQivVideoFilesCache::ReleaseFile(IUnknown* file)
{
    if (!file) {
        return E_POINTER;
    }
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(filesOut_.begin(), filesOut_.end(),
                                  [file](const auto& out) { return out.first == file; });
        if (found == filesOut_.end()) {
            return E_INVALIDARG;
        }
        auto entry = entries_.find(found->second);
        if (entry != entries_.end() && entry->second.filesOut > 0) {
            --entry->second.filesOut;
        }
        filesOut_.erase(found);
        Trim();
    }
    file->Release();
    return S_OK;
}

HRESULT CQivVideoFilesCache::SetMaxCachedFiles(LONG count)
{
    if (count < 1) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    maxCachedFiles_ = count;
    Trim();
    return S_OK;
}

HRESULT CQivVideoFilesCache::GetFileSetting(BSTR fileName, IQivVideoFileSetting** setting)
{
    if (!setting) {
        return E_POINTER;
    }
    *setting = nullptr;
    HRESULT hr = S_OK;
    std::shared_ptr<const ProbedFile> parsed = Parse(ToText(fileName), &hr);
    if (!parsed) {
        return hr;
    }
    auto* object = new CQivVideoFileSetting(parsed);
    *setting = static_cast<IQivVideoFileSetting2*>(object);
    return S_OK;
}

HRESULT CQivVideoFilesCache::Clear()
{
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        it = it->second.filesOut == 0 ? entries_.erase(it) : std::next(it);
    }
    missing_.clear();
    return S_OK;
}

HRESULT CQivVideoFilesCache::SetAdditionalParam(BSTR name, VARIANT value)
{
    if (ToText(name) != kImageDuration) {
        return E_INVALIDARG;
    }
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = VariantChangeType(&converted, &value, 0, VT_I4);
    if (FAILED(hr)) {
        return hr;
    }
    if (converted.lVal < 0) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    if (converted.lVal != imageDurationMs_) {
        // Pictures parsed with the old duration must be parsed again.
        for (auto it = entries_.begin(); it != entries_.end();) {
            const bool unused = it->second.filesOut == 0;
            it = unused ? entries_.erase(it) : std::next(it);
        }
    }
    imageDurationMs_ = converted.lVal;
    imageDurationSet_ = true;
    return S_OK;
}

HRESULT CQivVideoFilesCache::GetAdditionalParam(BSTR name, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    VariantInit(value);
    if (ToText(name) != kImageDuration) {
        return S_FALSE;
    }
    std::lock_guard lock(mutex_);
    if (!imageDurationSet_) {
        return S_FALSE;
    }
    value->vt = VT_I4;
    value->lVal = imageDurationMs_;
    return S_OK;
}

HRESULT CQivVideoFilesCache::OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*)
{
    return DISP_E_MEMBERNOTFOUND;
}
