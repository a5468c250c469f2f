/*
 * Owns a COM component that is created on first use and shared between threads under a critical
 * section. IsValid and Lock both trigger the creation, which also tries to connect a sink that is
 * handed the dispatcher. Callers use the component between Lock and Unlock. The destructor undoes
 * the connection first, then releases the sink and the component, and deletes the dispatcher after
 * them.
 */
#include "timeline/model/VideoFilesCache.h"

#include "timeline/model/VideoFilesCacheEvents.h"

#include "platform/com/ComRuntime.h"

namespace TimeLineEditing {

VideoFilesCache* gVideoFilesCache = nullptr;

VideoFilesCache::VideoFilesCache(REFCLSID componentClass) : componentClass_(componentClass)
{
    // Under contention a thread spins up to 4000 times on a multiprocessor machine before it
    // waits.
    InitializeCriticalSectionAndSpinCount(&lock_, 4000);
    dispatcher_ = new VideoFilesCacheEventsDispatcher;
}

void VideoFilesCache::MakeComponent() const
{
    // Made once, under the call's own guard: callers of other threads wait for it.
    std::call_once(made_, [this] { const_cast<VideoFilesCache*>(this)->Make(); });
}

bool VideoFilesCache::IsValid() const
{
    // The question itself may create the component, so the first call can be slow.
    MakeComponent();
    return component_ != nullptr;
}

void VideoFilesCache::Make()
{
    // The first caller may be a worker that never initialised COM: it does so for the creation.
    CoInitialize(nullptr);
    if (FAILED(CoCreateInstance(componentClass_, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFilesCache),
                                reinterpret_cast<void**>(&component_)))) {
        // Not tried again: Make returns normally, which completes the once-guard, so Lock keeps
        // answering null from then on.
        component_ = nullptr;
        CoUninitialize();
        return;
    }
    component_->SetMaxCachedFiles(3);
    IConnectionPointContainer* container = nullptr;
    // From here on a failure costs only the events: component_ stays set and Lock still hands it
    // out.
    if (FAILED(component_->QueryInterface(__uuidof(IConnectionPointContainer),
                                          reinterpret_cast<void**>(&container))) ||
        !container) {
        CoUninitialize();
        return;
    }
    IConnectionPoint* point = nullptr;
    if (FAILED(container->FindConnectionPoint(DIID__IQivVideoFilesCacheEvents, &point)) || !point) {
        container->Release();
        CoUninitialize();
        return;
    }
    sink_ = new VideoFilesCacheEvents(dispatcher_);
    // This reference belongs to sink_ and is given back in the destructor.
    sink_->AddRef();
    if (FAILED(point->Advise(sink_, &cookie_))) {
        // Zero marks "not connected" and makes the destructor skip Unadvise.
        cookie_ = 0;
    }
    point->Release();
    container->Release();
    CoUninitialize();
}

VideoFilesCache::~VideoFilesCache()
{
    // Tests the pointers directly instead of calling IsValid, so a cache that was not used does
    // not create its component just to be destroyed.
    if (component_ && sink_) {
        IConnectionPointContainer* container = nullptr;
        if (SUCCEEDED(component_->QueryInterface(__uuidof(IConnectionPointContainer),
                                                 reinterpret_cast<void**>(&container))) &&
            container) {
            IConnectionPoint* point = nullptr;
            if (SUCCEEDED(container->FindConnectionPoint(DIID__IQivVideoFilesCacheEvents, &point)) && point) {
                if (cookie_ != 0) {
                    point->Unadvise(cookie_);
                }
                point->Release();
            }
            container->Release();
        }
    }
    if (sink_) {
        sink_->Release();
        sink_ = nullptr;
    }
    if (component_) {
        component_->Release();
        component_ = nullptr;
    }
    delete dispatcher_;
    dispatcher_ = nullptr;
    DeleteCriticalSection(&lock_);
}

IQivVideoFilesCache* VideoFilesCache::Lock()
{
    // Creation finishes before lock_ is entered, so the critical section is not held while COM
    // works.
    MakeComponent();
    if (!component_) {
        // The critical section has not been entered here, so a null answer must not be followed by
        // Unlock.
        return nullptr;
    }
    // The same thread may enter again, but every successful Lock needs its own Unlock.
    EnterCriticalSection(&lock_);
    return component_;
}

void VideoFilesCache::Unlock()
{
    LeaveCriticalSection(&lock_);
}

} // namespace TimeLineEditing
