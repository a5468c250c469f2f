#pragma once

// Hands the program's shared memory storage and its video and image file caches to a menu
// component as its options, so it reads the same decoded files and pictures as the editor.
// Each store stays locked while the component takes its interface.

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

template <class Control> void HandOverSharedStores(Control& control)
{
    if (MemoryStorage::GlobalMemoryStorage* storage = MemoryStorage::GlobalMemoryStorage::Instance()) {
        HandOverOption(control, u"SetMemoryStorage", storage->Lock(), false);
        storage->Unlock();
    }
    if (TimeLineEditing::VideoFilesCache* cache = TimeLineEditing::gVideoFilesCache) {
        HandOverOption(control, u"SetVideoFilesCache", cache->Lock(), true);
        cache->Unlock();
    }
    if (TimeLineEditing::ImageFilesCache* cache = TimeLineEditing::gImageFilesCache) {
        HandOverOption(control, u"SetImageFilesCache", cache->Lock(), true);
        cache->Unlock();
    }
}

} // namespace MenuBuild
