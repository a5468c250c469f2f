#pragma once

// The model's one image files cache: the suite's picture-cache component behind a lock, used
// like the video files cache (Lock, calls, Unlock; no Unlock after a null Lock).

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/win/WinKernel.h"

#include <mutex>

namespace TimeLineEditing {

class ImageFilesCache
{
public:
    // componentClass: as for VideoFilesCache, and made when first needed as there.
    explicit ImageFilesCache(REFCLSID componentClass = CLSID_CQivImageFilesCache);
    virtual ~ImageFilesCache();
    ImageFilesCache(const ImageFilesCache&) = delete;
    ImageFilesCache& operator=(const ImageFilesCache&) = delete;

    IQivImageFilesCache* Lock();
    void Unlock();
    bool IsValid() const;
    // Makes the component now unless it was made already.
    void MakeComponent() const;

private:
    IQivImageFilesCache* component_ = nullptr;
    CRITICAL_SECTION lock_{};
    CLSID componentClass_;
    mutable std::once_flag made_;
};

// Null outside the lifetime of the global initialisation (Init).
extern ImageFilesCache* gImageFilesCache;

} // namespace TimeLineEditing
