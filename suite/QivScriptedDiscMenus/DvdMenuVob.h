#pragma once

// Writes menu pages as one DVD menu program stream (a VOB, through libavformat's DVD muxer):
// each page an MPEG-2 picture sequence of the menu's size and rate for the page's duration, and
// its buttons' highlights as a subpicture (DVD subtitle) shown over the page.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace QivScriptedDiscMenus {

struct MenuRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct MenuPageInfo
{
    double seconds = 1;
    std::vector<MenuRect> buttons;
    // The page's picture: width x height pixels 0xAARRGGBB, top row first (alpha not used).
    std::vector<uint32_t> picture;
};

struct MenuInfo
{
    int width = 720;
    int height = 576;
    double frameRate = 25;
    std::vector<MenuPageInfo> pages;
};

// Empty when written; otherwise what failed (also a page without a picture of the menu's
// size). `stop` is read between pictures.
std::string WriteMenuVob(const std::string& path, const MenuInfo& menu,
                         const std::atomic<bool>* stop = nullptr);

} // namespace QivScriptedDiscMenus
