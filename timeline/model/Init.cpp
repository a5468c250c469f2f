#include "timeline/model/Init.h"

#include "timeline/model/EffectElementNames.h"
#include "timeline/model/GlobalEventsDispatcher.h"
#include "timeline/model/ImageFilesCache.h"
#include "timeline/model/VideoFilesCache.h"

#include "platform/com/ComRuntime.h"

namespace TimeLineEditing {

GlobalEventsDispatcher* gGlobalEventsDispatcher = nullptr;

namespace {

// A function-local count keeps the initialisation independent of the order in which the
// modules' static Init objects are constructed.
int& UseCount()
{
    static int count = 0;
    return count;
}

} // namespace

Init::Init()
{
    if (UseCount()++ != 0) {
        return;
    }
    CoInitialize(nullptr);
    // The caches make their components when first used (the video cache then keeps 3 files).
    gVideoFilesCache = new VideoFilesCache;
    gImageFilesCache = new ImageFilesCache;
    gGlobalEventsDispatcher = new GlobalEventsDispatcher;
    CreateEffectElementNames();
}

Init::~Init()
{
    if (--UseCount() != 0) {
        return;
    }
    FreeEffectElementNames();
    delete gGlobalEventsDispatcher;
    gGlobalEventsDispatcher = nullptr;
    delete gVideoFilesCache;
    gVideoFilesCache = nullptr;
    delete gImageFilesCache;
    gImageFilesCache = nullptr;
    CoUninitialize();
}

} // namespace TimeLineEditing
