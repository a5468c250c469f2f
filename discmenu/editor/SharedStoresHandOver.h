#pragma once

// Hands the program's shared memory storage and its video and image file caches to a menu
// component as its options, so it reads the same decoded files and pictures as the editor.
// Each store stays locked while the component takes its interface. The memory storage locks
// also when it holds no store (its Unlock follows every Lock); a files cache whose component
// could not be made takes no lock and returns null, and is then neither handed over nor
// unlocked. Locking a files cache makes its component, whose module loads the media libraries.

#include "discmenu/model/GlobalMemoryStorage.h"
#include "timeline/model/ImageFilesCache.h"
#include "timeline/model/VideoFilesCache.h"

#include <string>

namespace MenuBuild {

// Control offers SetAdditionalParam(name, VARIANT).
template <class Control>
void HandOverOption(Control& control, const char16_t* name, IUnknown* object, bool dispatch)
{
    if (!object) {
        return;
    }
    VARIANT value;
    VariantInit(&value);
    value.vt = dispatch ? VT_DISPATCH : VT_UNKNOWN;
    value.punkVal = object;
    control.SetAdditionalParam(name, value);
}

// Cache offers Lock() (null: not locked) and Unlock(); a null cache is skipped.
template <class Control, class Cache>
void HandOverFilesCache(Control& control, const char16_t* name, Cache* cache)
{
    if (!cache) {
        return;
    }
    if (IUnknown* component = cache->Lock()) {
        HandOverOption(control, name, component, true);
        cache->Unlock();
    }
}

template <class Control> void HandOverMemoryStorage(Control& control)
{
    if (MemoryStorage::GlobalMemoryStorage* storage = MemoryStorage::GlobalMemoryStorage::Instance()) {
        HandOverOption(control, u"SetMemoryStorage", storage->Lock(), false);
        storage->Unlock();
    }
}

template <class Control> void HandOverFilesCaches(Control& control)
{
    HandOverFilesCache(control, u"SetVideoFilesCache", TimeLineEditing::gVideoFilesCache);
    HandOverFilesCache(control, u"SetImageFilesCache", TimeLineEditing::gImageFilesCache);
}

template <class Control> void HandOverSharedStores(Control& control)
{
    HandOverMemoryStorage(control);
    HandOverFilesCaches(control);
}

} // namespace MenuBuild
