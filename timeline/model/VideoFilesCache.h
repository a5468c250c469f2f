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

namespace TimeLineEditing {

class VideoFilesCacheEvents;

class VideoFilesCache
{
public:
    // Creates the component of componentClass (tests name another class to see a missing
    // component); a component that cannot be created leaves the cache without one, and one
    // without the event connection leaves it without events.
    explicit VideoFilesCache(REFCLSID componentClass = CLSID_CQivVideoFilesCache);
    virtual ~VideoFilesCache();
    VideoFilesCache(const VideoFilesCache&) = delete;
    VideoFilesCache& operator=(const VideoFilesCache&) = delete;

    // No component: null, and no lock is taken (do not Unlock). Otherwise enters the lock and
    // returns the component, without adding a reference.
    IQivVideoFilesCache* Lock();
    // Once after every Lock that returned a component.
    void Unlock();
    bool IsValid() const { return component_ != nullptr; }
    VideoFilesCacheEventsDispatcher* GetEventsDispatcher() const { return dispatcher_; }

private:
    IQivVideoFilesCache* component_ = nullptr;
    VideoFilesCacheEvents* sink_ = nullptr;
    VideoFilesCacheEventsDispatcher* dispatcher_ = nullptr;
    CRITICAL_SECTION lock_{};
    DWORD cookie_ = 0;
};

// Null outside the lifetime of the global initialisation (Init).
extern VideoFilesCache* gVideoFilesCache;

} // namespace TimeLineEditing
