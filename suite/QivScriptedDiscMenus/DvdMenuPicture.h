#pragma once

// The picture of a menu page: its background and the pictures of its buttons' normal states,
// each a "transforms" description of image-paint commands drawn by the image-processing
// component at the element's rectangle, laid over one another in the page's order.

#include "suite/QivScriptedDiscMenus/DvdMenuVob.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QivScriptedDiscMenus {

struct PageLayer
{
    MenuRect rect;
    // The "transforms" element as XML text.
    std::u16string transforms;
};

// What a page's picture is made of, as read from the builder XML.
struct PageSource
{
    std::vector<PageLayer> layers;
    // Set when the page holds something its picture cannot show (a video, effects): what it is.
    std::string unrenderable;
};

// Draws the page into pixels (0xAARRGGBB, width x height, top row first; black where nothing is
// drawn). Empty when drawn; otherwise what could not be drawn.
std::string RenderPagePicture(const PageSource& source, int width, int height, std::vector<uint32_t>& pixels);

} // namespace QivScriptedDiscMenus
