#pragma once

// Opens the sources of a recut job through the editor's video files cache: each media file is
// asked of the cache, its tracks are selected there, and the cache's stream numbers of them are
// what the engine decodes, so a track number means to the component what it means to the
// editor. A file the cache cannot open fails with the cache's reason.

#include "suite/QivCutlane/engine/SourceReader.h"

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"

namespace Qiv {

// A resolver over the cache (an IQivVideoFilesCache); null when the object is none.
SourceResolver ResolveThroughCache(const Com::ComPtr<IUnknown>& cache);

} // namespace Qiv
