/*
 * Creates the picture-cache component once, on the first MakeComponent, IsValid or Lock call, and
 * hands it out under a critical section. A failed creation is not retried: the once flag is spent,
 * so IsValid stays false and Lock returns null for the life of the object.
 */
#include "timeline/model/ImageFilesCache.h"

#include "platform/com/ComRuntime.h"

namespace TimeLineEditing {

ImageFilesCache* gImageFilesCache = nullptr;

ImageFilesCache::ImageFilesCache(REFCLSID componentClass) : componentClass_(componentClass)
{
    InitializeCriticalSectionAndSpinCount(&lock_, 4000);
}

void ImageFilesCache::MakeComponent() const
{
    std::call_once(made_, [this] {
        // As the video cache: a first caller without COM initialises it for the creation.
        CoInitialize(nullptr);
        auto* self = const_cast<ImageFilesCache*>(this);
        if (FAILED(CoCreateInstance(componentClass_, nullptr, CLSCTX_ALL, __uuidof(IQivImageFilesCache),
                                    reinterpret_cast<void**>(&self->component_)))) {
            self->component_ = nullptr;
        }
        CoUninitialize();
    });
}

bool ImageFilesCache::IsValid() const
{
    MakeComponent();
    return component_ != nullptr;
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
    MakeComponent();
    // Returns before the section is entered, so an Unlock after a null result would leave a
    // section this thread never took.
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
