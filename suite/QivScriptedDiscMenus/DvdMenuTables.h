#pragma once

// Adds the menus of a written menu stream to a DVD's video manager: the menu stream VIDEO_TS.VOB
// follows VIDEO_TS.IFO, and the IFO gains (in sectors appended to it) the menu program chains
// of one language unit, one chain per page with one cell each, the first chain the title menu,
// the menu cells' addresses and the menu VOBU map. The titles are kept: their search pointers
// move by the sectors the video manager grew. VIDEO_TS.BUP is written as the same copy.

#include <string>
#include <vector>

namespace QivScriptedDiscMenus {

// Empty when written; otherwise what failed. pageSeconds: each page's duration.
std::string AddMenuTables(const std::string& videoTsFolder, const std::vector<double>& pageSeconds,
                          double frameRate);

} // namespace QivScriptedDiscMenus
