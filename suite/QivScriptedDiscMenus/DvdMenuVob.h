#pragma once

// Writes menu pages as one DVD menu program stream (a VOB, through libavformat's DVD muxer):
// each page an MPEG-2 picture sequence of the menu's size and rate for the page's duration, and
// its buttons' highlights as a subpicture (DVD subtitle) shown over the page.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace QivScriptedDiscMenus {

// The palette (0xRRGGBB) the highlights' coder picks its colours from, which the menus' program
// chains carry as their subpicture colours.
inline constexpr uint32_t kMenuPalette[16] = {
    0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    0x808000, 0x8080FF, 0x800080, 0x80FF80, 0x008080, 0xFF8080, 0x555555, 0xAAAAAA,
};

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
// size). `stop` is read between pictures. `finish`, when given, is handed the finished stream's
// file before it takes its name (empty: it may; otherwise why not).
std::string WriteMenuVob(const std::string& path, const MenuInfo& menu,
                         const std::atomic<bool>* stop = nullptr,
                         const std::function<std::string(const std::string&)>& finish = {});

} // namespace QivScriptedDiscMenus
