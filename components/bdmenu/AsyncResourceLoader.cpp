#include "components/bdmenu/AsyncResourceLoader.h"

#include "platform/com/ComRuntime.h"

namespace BluRayMenu {

AsyncResourceLoader::AsyncResourceLoader()
{
    if (FAILED(CoCreateInstance(CLSID_CQivVideoFilesCache, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivVideoFilesCache),
                                reinterpret_cast<void**>(&videoFilesCache_)))) {
        videoFilesCache_ = nullptr;
    }
    if (FAILED(CoCreateInstance(CLSID_CQivImageFilesCache, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivImageFilesCache),
                                reinterpret_cast<void**>(&imageFilesCache_)))) {
        imageFilesCache_ = nullptr;
    }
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

void AsyncResourceLoader::SetVideoFilesCache(IQivVideoFilesCache* cache)
{
    if (!videoCacheFromClient_ && videoFilesCache_) {
        videoFilesCache_->Release();
    }
    videoFilesCache_ = cache;
    videoCacheFromClient_ = true;
}

void AsyncResourceLoader::SetImageFilesCache(IQivImageFilesCache* cache)
{
    if (!imageCacheFromClient_ && imageFilesCache_) {
        imageFilesCache_->Release();
    }
    imageFilesCache_ = cache;
    imageCacheFromClient_ = true;
}

void AsyncResourceLoader::ReleaseOwnCaches()
{
    if (!videoCacheFromClient_ && videoFilesCache_) {
        videoFilesCache_->Clear();
        videoFilesCache_->Release();
        videoFilesCache_ = nullptr;
    }
    if (!imageCacheFromClient_ && imageFilesCache_) {
        imageFilesCache_->Clear();
        imageFilesCache_->Release();
        imageFilesCache_ = nullptr;
    }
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
