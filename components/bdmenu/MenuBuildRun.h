#pragma once

// The build of a menu into a disc folder: the folders, the background video of every page that
// has one, the finalizer XML of the whole menu, and the page streams the finalizer writes from it.

#include "components/bdmenu/BluRayMenuInterfaces.h"

#include <functional>
#include <string>

namespace BluRayMenu {

class CacheManager;

struct MenuBuildOptions
{
    // The disc folder, without a trailing delimiter.
    std::u16string folder;
    // The manager's page cache; the parallel page videos make their page resident in it.
    CacheManager* cache = nullptr;
    // Debug mode writes the menu's XML and the finalizer XML into debugFolder (which ends with a
    // delimiter); the build folder when it is empty.
    bool debugMode = false;
    std::u16string debugFolder;
    // The page videos frame by frame on page workers, with progress; otherwise header-only.
    bool threadScheme = false;
    // Build progress: (operation 3, page -1, percent).
    std::function<void(int operation, int page, int percent)> progress;
    // Called on the building thread between pages, while no page video is being encoded and no
    // page is being made resident: where a paused build may wait without holding what drawing
    // needs.
    std::function<void()> checkpoint;
};

// False when the menu is absent or has no pages, when the build is stopped (the stop flag), when
// a page video fails, or when the finalizer cannot read the XML, drops a page or cannot write a
// stream.
bool BuildMenu(IBluRayMenuImp* menu, const MenuBuildOptions& options);

// The frames the page videos of the menu will write: rate x duration of each `bkvideo` page,
// truncated.
long long TotalPageVideoFrames(IBluRayMenuImp& menu);

} // namespace BluRayMenu
