#include "timeline/model/ImageFilesCache.h"

#include "platform/com/ComRuntime.h"

namespace TimeLineEditing {

ImageFilesCache* gImageFilesCache = nullptr;

ImageFilesCache::ImageFilesCache(REFCLSID componentClass)
{
    InitializeCriticalSectionAndSpinCount(&lock_, 4000);
    if (FAILED(CoCreateInstance(componentClass, nullptr, CLSCTX_ALL, __uuidof(IQivImageFilesCache),
                                reinterpret_cast<void**>(&component_)))) {
        component_ = nullptr;
    }
}

ImageFilesCache::~ImageFilesCache()
{
    if (component_) {
        component_->Release();
        component_ = nullptr;
    }
    DeleteCriticalSection(&lock_);
}

IQivImageFilesCache* ImageFilesCache::Lock()
{
    if (!component_) {
        return nullptr;
    }
    EnterCriticalSection(&lock_);
    return component_;
}

void ImageFilesCache::Unlock()
{
    LeaveCriticalSection(&lock_);
}

} // namespace TimeLineEditing
