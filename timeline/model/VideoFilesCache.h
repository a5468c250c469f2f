#pragma once

// The model's one video files cache: the suite's files-cache component behind a lock, with its
// progress event forwarded to the program's receivers. Users lock it around every use of the
// component and unlock it right after:
//
//   if (IQivVideoFilesCache* cache = gVideoFilesCache->Lock()) {
//       ... calls into cache ...
//       gVideoFilesCache->Unlock();
//   }
//
// Lock and Unlock may be called from any thread; a thread never holds both cache locks.

#include "timeline/model/VideoFilesCacheEventsDispatcher.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/win/WinKernel.h"

#include <mutex>

namespace TimeLineEditing {

class VideoFilesCacheEvents;

class VideoFilesCache
{
public:
    // The cache of the component of componentClass (tests name another class to see a missing
    // component). The component is made when first needed (Lock, IsValid) or asked for
    // (MakeComponent), on whichever thread comes first, and is then told to keep 3 files: its
    // module loads a large library tree, which a program's first window does not need. A
    // component that cannot be made leaves the cache without one, and one without the event
    // connection leaves it without events.
    explicit VideoFilesCache(REFCLSID componentClass = CLSID_CQivVideoFilesCache);
    virtual ~VideoFilesCache();
    VideoFilesCache(const VideoFilesCache&) = delete;
    VideoFilesCache& operator=(const VideoFilesCache&) = delete;

    // No component: null, and no lock is taken (do not Unlock). Otherwise enters the lock and
    // returns the component, without adding a reference.
    IQivVideoFilesCache* Lock();
    // Once after every Lock that returned a component.
    void Unlock();
    bool IsValid() const;
    VideoFilesCacheEventsDispatcher* GetEventsDispatcher() const { return dispatcher_; }
    // Makes the component now unless it was made already.
    void MakeComponent() const;

private:
    void Make();

    IQivVideoFilesCache* component_ = nullptr;
    VideoFilesCacheEvents* sink_ = nullptr;
    VideoFilesCacheEventsDispatcher* dispatcher_ = nullptr;
    CRITICAL_SECTION lock_{};
    DWORD cookie_ = 0;
    CLSID componentClass_;
    mutable std::once_flag made_;
};

// Null outside the lifetime of the global initialisation (Init).
extern VideoFilesCache* gVideoFilesCache;

} // namespace TimeLineEditing
