#include "components/bdmenu/AsyncResourceLoader.h"

#include "platform/com/ComRuntime.h"

namespace BluRayMenu {

namespace {

// Creates an in-process cache of componentClass as interface iid; null when that fails. A
// rendering thread may be the first to ask and may not have initialised COM: it does so for the
// creation.
template <class Interface> Interface* MakeCache(REFCLSID componentClass)
{
    const HRESULT initialised = CoInitialize(nullptr);
    Interface* cache = nullptr;
    if (FAILED(CoCreateInstance(componentClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface),
                                reinterpret_cast<void**>(&cache)))) {
        cache = nullptr;
    }
    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }
    return cache;
}

} // namespace

AsyncResourceLoader::AsyncResourceLoader()
{
    stopFlag_ = 0;
}

AsyncResourceLoader::~AsyncResourceLoader()
{
    stopFlag_ = 0;
    ReleaseOwnCaches();
}

AsyncResourceLoader& AsyncResourceLoader::Instance()
{
    static AsyncResourceLoader* loader = new AsyncResourceLoader();
    return *loader;
}

template <class Interface> Interface* AsyncResourceLoader::CacheSlot<Interface>::Get(REFCLSID componentClass)
{
    if (!settled) {
        settled = true;
        cache = MakeCache<Interface>(componentClass);
    }
    return cache;
}

template <class Interface> void AsyncResourceLoader::CacheSlot<Interface>::Set(Interface* clients)
{
    if (!fromClient && cache) {
        cache->Release();
    }
    cache = clients;
    fromClient = true;
    settled = true;
}

template <class Interface> void AsyncResourceLoader::CacheSlot<Interface>::ReleaseOwn()
{
    // A cache not made yet is not made any more: after this the loader has none of its own.
    if (fromClient) {
        return;
    }
    settled = true;
    if (cache) {
        cache->Clear();
        cache->Release();
        cache = nullptr;
    }
}

IQivVideoFilesCache* AsyncResourceLoader::GetVideoFilesCache()
{
    std::lock_guard<std::mutex> hold(cachesLock_);
    return video_.Get(CLSID_CQivVideoFilesCache);
}

IQivImageFilesCache* AsyncResourceLoader::GetImageFilesCache()
{
    std::lock_guard<std::mutex> hold(cachesLock_);
    return image_.Get(CLSID_CQivImageFilesCache);
}

void AsyncResourceLoader::SetVideoFilesCache(IQivVideoFilesCache* cache)
{
    std::lock_guard<std::mutex> hold(cachesLock_);
    video_.Set(cache);
}

void AsyncResourceLoader::SetImageFilesCache(IQivImageFilesCache* cache)
{
    std::lock_guard<std::mutex> hold(cachesLock_);
    image_.Set(cache);
}

void AsyncResourceLoader::ReleaseOwnCaches()
{
    std::lock_guard<std::mutex> hold(cachesLock_);
    video_.ReleaseOwn();
    image_.ReleaseOwn();
}

void AsyncResourceLoader::AddImageTask(std::unique_ptr<IAsynTask> task)
{
    std::lock_guard<std::mutex> hold(imageLock_);
    imageTasks_.push_back(std::move(task));
}

std::unique_ptr<IAsynTask> AsyncResourceLoader::TakeImageTask()
{
    std::lock_guard<std::mutex> hold(imageLock_);
    if (imageTasks_.empty()) {
        return nullptr;
    }
    std::unique_ptr<IAsynTask> task = std::move(imageTasks_.front());
    imageTasks_.erase(imageTasks_.begin());
    return task;
}

void AsyncResourceLoader::AddVideoTask(std::unique_ptr<IAsynTask> task)
{
    std::lock_guard<std::mutex> hold(videoLock_);
    videoTasks_.push_back(std::move(task));
}

std::unique_ptr<IAsynTask> AsyncResourceLoader::TakeVideoTask()
{
    std::lock_guard<std::mutex> hold(videoLock_);
    if (videoTasks_.empty()) {
        return nullptr;
    }
    std::unique_ptr<IAsynTask> task = std::move(videoTasks_.front());
    videoTasks_.erase(videoTasks_.begin());
    return task;
}

} // namespace BluRayMenu
