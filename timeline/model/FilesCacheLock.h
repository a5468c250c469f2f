#pragma once

// Private to the sources: the lock of one files cache held for a scope, so that every road out
// of a cache call, an exception from the COM result check included, unlocks what it locked.

#include "timeline/model/ImageFilesCache.h"
#include "timeline/model/VideoFilesCache.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/vcl/UnicodeString.h"

namespace TimeLineEditing {

template <class Cache, class Component> class FilesCacheLock
{
public:
    // Locks the cache when it exists and has a component; Component() is then that component.
    explicit FilesCacheLock(Cache* cache) : cache_(cache && cache->IsValid() ? cache : nullptr)
    {
        if (cache_) {
            component_ = cache_->Lock();
            if (!component_) {
                cache_ = nullptr;
            }
        }
    }
    ~FilesCacheLock() { Unlock(); }
    FilesCacheLock(const FilesCacheLock&) = delete;
    FilesCacheLock& operator=(const FilesCacheLock&) = delete;

    Component* Get() const { return component_; }
    void Unlock()
    {
        if (cache_) {
            cache_->Unlock();
            cache_ = nullptr;
            component_ = nullptr;
        }
    }

private:
    Cache* cache_;
    Component* component_ = nullptr;
};

using VideoFilesCacheLock = FilesCacheLock<VideoFilesCache, IQivVideoFilesCache>;
using ImageFilesCacheLock = FilesCacheLock<ImageFilesCache, IQivImageFilesCache>;

// A file object of the video files cache's GetFile, handed back to the cache when the scope
// ends; declared after the cache's lock so that it goes back before the lock is left.
class CacheFileReturn
{
public:
    explicit CacheFileReturn(IQivVideoFilesCache* cache) : cache_(cache) {}
    ~CacheFileReturn()
    {
        if (file_) {
            cache_->ReleaseFile(file_);
        }
    }
    CacheFileReturn(const CacheFileReturn&) = delete;
    CacheFileReturn& operator=(const CacheFileReturn&) = delete;
    IUnknown** Put() { return &file_; }
    IUnknown* Get() const { return file_; }

private:
    IQivVideoFilesCache* cache_;
    IUnknown* file_ = nullptr;
};

// The settings object of the file from the global video files cache, the lock held only while
// it is fetched; null when there is no cache component or no setting.
inline Com::ComPtr<IQivVideoFileSetting> GetVideoFileSetting(const UnicodeString& fileName)
{
    Com::ComPtr<IQivVideoFileSetting> setting;
    VideoFilesCacheLock lock(gVideoFilesCache);
    if (!lock.Get()) {
        return setting;
    }
    lock.Get()->GetFileSetting(Com::Bstr(fileName.c_str()).Get(), setting.Put());
    return setting;
}

} // namespace TimeLineEditing
