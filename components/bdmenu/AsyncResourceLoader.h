#pragma once

// The process-wide holder of what rendering menu pictures needs from outside: the video and
// image files caches and the main program's memory storage, and the two queues of background
// picture and video tasks. Until the main program hands its own caches over, the loader uses
// caches it made itself, each when it is first asked for: their module loads the media
// libraries' whole tree, which a control that renders nothing yet (the main program's window
// before its first paint) does not need. A cache or storage of the main program is used without
// a reference: the main program keeps it alive while menus may render.

#include "components/bdmenu/BluRayMenuInterfaces.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace BluRayMenu {

class AsyncResourceLoader
{
public:
    // Makes no cache yet: each is made by the first Get of it that finds neither the client's nor
    // one made before, on whichever thread asks (COM is initialised there for the creation). A
    // cache whose creation failed, or that ReleaseOwnCaches released, is not made again.
    AsyncResourceLoader();
    AsyncResourceLoader(const AsyncResourceLoader&) = delete;
    AsyncResourceLoader& operator=(const AsyncResourceLoader&) = delete;
    virtual ~AsyncResourceLoader();

    // The one loader, made on first use. It is never destroyed: rendering threads may still use
    // it while the process's statics go.
    static AsyncResourceLoader& Instance();

    // The main program's caches: the loader's own one is released first; a later call replaces
    // the main program's pointer without releasing it.
    void SetVideoFilesCache(IQivVideoFilesCache* cache);
    void SetImageFilesCache(IQivImageFilesCache* cache);
    // The main program's memory storage (an interface of the picture component); null clears it.
    void SetMemoryStorage(IUnknown* storage) { memoryStorage_ = storage; }
    // Clears and releases the caches the loader made itself; the main program's stay.
    void ReleaseOwnCaches();

    IQivVideoFilesCache* GetVideoFilesCache();
    IQivImageFilesCache* GetImageFilesCache();
    IUnknown* GetMemoryStorage() const { return memoryStorage_; }
    bool IsVideoCacheFromClient() const { return video_.fromClient; }
    bool IsImageCacheFromClient() const { return image_.fromClient; }

    // Set when a menu control is finally released.
    std::atomic<int32_t>& StopFlag() { return stopFlag_; }

    // The queues own their tasks; each is reached only under its own lock.
    void AddImageTask(std::unique_ptr<IAsynTask> task);
    std::unique_ptr<IAsynTask> TakeImageTask();
    void AddVideoTask(std::unique_ptr<IAsynTask> task);
    std::unique_ptr<IAsynTask> TakeVideoTask();

private:
    std::atomic<int32_t> stopFlag_{0};
    std::mutex imageLock_;
    std::vector<std::unique_ptr<IAsynTask>> imageTasks_;
    std::mutex videoLock_;
    std::vector<std::unique_ptr<IAsynTask>> videoTasks_;
    // Guards the cache pointers and flags against a first Get on a rendering thread beside the
    // options of the control's thread.
    std::mutex cachesLock_;
    // One cache: owned (one reference) unless the client's; settled once made, failed, released
    // or the client's, and then not made again. Reached under cachesLock_.
    template <class Interface> struct CacheSlot
    {
        Interface* cache = nullptr;
        bool fromClient = false;
        bool settled = false;
        Interface* Get(REFCLSID componentClass);
        void Set(Interface* clients);
        void ReleaseOwn();
    };
    CacheSlot<IQivVideoFilesCache> video_;
    CacheSlot<IQivImageFilesCache> image_;
    IUnknown* memoryStorage_ = nullptr;
};

} // namespace BluRayMenu
