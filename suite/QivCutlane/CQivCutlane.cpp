#include "suite/QivCutlane/CQivCutlane.h"

#include "suite/QivCutlane/CQivCutlaneRecorder.h"
#include "suite/QivCutlane/CacheSourceResolver.h"

#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/WinKernel.h"

#include <array>

namespace {

constexpr DISPID kStatus = 1;
constexpr DISPID kVideoFilesCache = 2;
constexpr DISPID kStart = 3;
constexpr DISPID kStop = 4;
constexpr DISPID kSuspend = 5;
constexpr DISPID kResume = 6;

constexpr std::array<Com::DispatchName, 6> kNames{{
    {u"Status", kStatus},
    {u"VideoFilesCache", kVideoFilesCache},
    {u"Start", kStart},
    {u"Stop", kStop},
    {u"Suspend", kSuspend},
    {u"Resume", kResume},
}};

HRESULT CopyOut(const std::u16string& text, BSTR* out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace

CQivCutlane::CQivCutlane() : events_(this, DIID__IQivCutlaneEvents)
{
    AddConnectionPoint(&events_);
    CQivCutlaneRecorder::Register(this);
    worker_ = std::thread([this] { Run(); });
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return workerId_ != 0; });
    lock.unlock();
    Qiv::RenderEngine::Callbacks callbacks;
    callbacks.progress = [this](int percent) { Queue({DISPID_QivCutlaneOnProgress, percent, 0}); };
    callbacks.error = [this](int code, const std::u16string&) { Queue({DISPID_QivCutlaneOnError, code, 0}); };
    callbacks.finished = [this] { Queue({DISPID_QivCutlaneOnFinished, 0, 0}); };
    engine_ = std::make_unique<Qiv::RenderEngine>(std::move(callbacks));
}

CQivCutlane::~CQivCutlane()
{
    CQivCutlaneRecorder::Unregister(this);
    // The engine calls back into the queue: stop it (and wait for its worker) first.
    engine_.reset();
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // The last reference may be dropped by a sink inside an event, on the worker itself.
    if (worker_.get_id() == std::this_thread::get_id()) {
        worker_.detach();
    } else {
        worker_.join();
    }
}

std::span<const Com::DispatchName> CQivCutlane::DispatchNames() const
{
    return kNames;
}

HRESULT CQivCutlane::OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT* result, UINT*)
{
    switch (member) {
    case kStatus: {
        LONG status = 0;
        HRESULT hr = get_Status(&status);
        if (SUCCEEDED(hr) && result) {
            VariantClear(result);
            result->vt = VT_I4;
            result->lVal = status;
        }
        return hr;
    }
    case kVideoFilesCache:
        if (params.cArgs != 1) {
            return DISP_E_BADPARAMCOUNT;
        }
        if (params.rgvarg[0].vt != VT_UNKNOWN && params.rgvarg[0].vt != VT_DISPATCH) {
            return DISP_E_TYPEMISMATCH;
        }
        return set_VideoFilesCache(params.rgvarg[0].punkVal);
    case kStart:
        if (params.cArgs != 1) {
            return DISP_E_BADPARAMCOUNT;
        }
        if (params.rgvarg[0].vt != VT_BSTR) {
            return DISP_E_TYPEMISMATCH;
        }
        return Start(params.rgvarg[0].bstrVal);
    case kStop:
        return Stop();
    case kSuspend:
        return Suspend();
    case kResume:
        return Resume();
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT CQivCutlane::get_Status(LONG* status)
{
    if (!status) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *status = status_;
    return S_OK;
}

HRESULT CQivCutlane::set_VideoFilesCache(IUnknown* cache)
{
    std::lock_guard lock(mutex_);
    cache_ = Com::ComPtr<IUnknown>(cache);
    return S_OK;
}

HRESULT CQivCutlane::Start(BSTR xml)
{
    std::u16string job;
    {
        std::lock_guard lock(mutex_);
        calls_ += u"Start;";
        if (!xml || SysStringLen(xml) == 0) {
            return E_INVALIDARG;
        }
        job.assign(xml, SysStringLen(xml));
        jobs_.push_back(job);
        if (status_ != 0) {
            return E_FAIL;
        }
        status_ = 1;
        if (CQivCutlaneRecorder::IsRecording()) {
            return S_OK;
        }
    }
    Com::ComPtr<IUnknown> cache;
    {
        std::lock_guard lock(mutex_);
        cache = cache_;
    }
    // Outside the lock: the engine may join its previous worker, which queues under the lock.
    engine_->SetSourceResolver(Qiv::ResolveThroughCache(cache));
    if (!engine_->Start(job)) {
        std::lock_guard lock(mutex_);
        status_ = 0;
        Com::SetErrorDescription(u"QivCutlane", u"The recut component is still rendering a job.");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CQivCutlane::Stop()
{
    {
        std::lock_guard lock(mutex_);
        calls_ += u"Stop;";
    }
    bool rendering = engine_->IsRunning();
    engine_->Stop(); // waits for the engine's worker, which takes the lock to queue
    std::lock_guard lock(mutex_);
    if (rendering) {
        queue_.clear(); // what the stopped job reported is no longer news
    }
    status_ = 0;
    return S_OK;
}

HRESULT CQivCutlane::Suspend()
{
    {
        std::lock_guard lock(mutex_);
        calls_ += u"Suspend;";
        if (CQivCutlaneRecorder::IsRecording() || !engine_->IsRunning()) {
            return status_ == 1 ? S_OK : E_FAIL;
        }
    }
    return engine_->Suspend() ? S_OK : E_FAIL;
}

HRESULT CQivCutlane::Resume()
{
    {
        std::lock_guard lock(mutex_);
        calls_ += u"Resume;";
        if (CQivCutlaneRecorder::IsRecording() || !engine_->IsRunning()) {
            return S_OK;
        }
    }
    return engine_->Resume() ? S_OK : E_FAIL;
}

HRESULT CQivCutlane::GetJobCount(LONG* count)
{
    if (!count) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *count = static_cast<LONG>(jobs_.size());
    return S_OK;
}

HRESULT CQivCutlane::GetJob(LONG index, BSTR* xml)
{
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= jobs_.size()) {
        if (xml) {
            *xml = nullptr;
        }
        return E_INVALIDARG;
    }
    return CopyOut(jobs_[static_cast<size_t>(index)], xml);
}

HRESULT CQivCutlane::GetVideoFilesCache(IUnknown** cache)
{
    if (!cache) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *cache = cache_.Get();
    if (!*cache) {
        return S_FALSE;
    }
    (*cache)->AddRef();
    return S_OK;
}

HRESULT CQivCutlane::GetCalls(BSTR* calls)
{
    std::lock_guard lock(mutex_);
    return CopyOut(calls_, calls);
}

HRESULT CQivCutlane::QueueProgress(LONG percent)
{
    return Queue({DISPID_QivCutlaneOnProgress, percent, 0});
}
HRESULT CQivCutlane::QueueNotify(LONG a, LONG b)
{
    return Queue({DISPID_QivCutlaneOnNotify, a, b});
}
HRESULT CQivCutlane::QueueError(LONG code)
{
    return Queue({DISPID_QivCutlaneOnError, code, 0});
}
HRESULT CQivCutlane::QueueFinished()
{
    return Queue({DISPID_QivCutlaneOnFinished, 0, 0});
}

HRESULT CQivCutlane::Queue(Event event)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(event);
    }
    wake_.notify_all();
    return S_OK;
}

HRESULT CQivCutlane::Flush()
{
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() == worker_.get_id()) {
        return E_FAIL; // a sink waiting for its own delivery would never return
    }
    drained_.wait(lock, [this] { return queue_.empty() && !delivering_; });
    return S_OK;
}

HRESULT CQivCutlane::GetWorkerThreadId(DWORD* id)
{
    if (!id) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *id = workerId_;
    return S_OK;
}

void CQivCutlane::Run()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_lock lock(mutex_);
    workerId_ = GetCurrentThreadId();
    wake_.notify_all();
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
        if (queue_.empty()) {
            break; // quitting with nothing left to deliver
        }
        if (quit_) {
            queue_.clear(); // the object is going: nobody is left to tell
            break;
        }
        Event event = queue_.front();
        queue_.pop_front();
        delivering_ = true;
        // A sink may drop the last outside reference inside the event: hold the object for the
        // delivery so that the connection point and this state stay alive until it returns.
        AddRef();
        lock.unlock();
        Deliver(event);
        lock.lock();
        // Idle only once the final event was delivered, so that whoever polls the status does not
        // unregister receivers while they are still being called.
        if (event.id == DISPID_QivCutlaneOnError || event.id == DISPID_QivCutlaneOnFinished) {
            status_ = 0;
        }
        delivering_ = false;
        drained_.notify_all();
        lock.unlock();
        if (Release() == 0) {
            // The object is gone (its destructor detached this thread): touch nothing of it.
            CoUninitialize();
            return;
        }
        lock.lock();
    }
    drained_.notify_all();
    lock.unlock();
    CoUninitialize();
}

void CQivCutlane::Deliver(const Event& event)
{
    // Fire lays the arguments out as DISPPARAMS does: the last one first.
    switch (event.id) {
    case DISPID_QivCutlaneOnProgress:
    case DISPID_QivCutlaneOnError:
        events_.Fire(event.id, event.a);
        break;
    case DISPID_QivCutlaneOnNotify:
        events_.Fire(event.id, event.a, event.b);
        break;
    default:
        events_.Fire(event.id);
        break;
    }
}
