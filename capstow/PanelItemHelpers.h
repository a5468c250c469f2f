#pragma once

// What the window's graphic panels (the device panel and the capture history) build their items
// and pictures with: a text item in the panels' font, the dark blue bar behind titles and paging
// items, and the lookups their event handlers make of an item.

#include "capstow/TQivGraphicPanel.h"

#include "platform/vcl/Graphics.h"

namespace CapstowPanelItems {

// A new item of the panel at its designed place, white Tahoma text of fontPixels (bold or not)
// over no colour, anti-aliased.
TQivGraphicControl* AddTextItem(TQivGraphicPanel* panel, const UnicodeString& name, int left, int top,
                                int width, int height, int fontPixels, bool bold);

// A bar in the suite's dark blue, lighter at the top, with a thin frame, as the item's background.
void SetBarBackground(TQivGraphicControl* item, int width, int height);

// The four paging items at the foot of a panel, "BOTTOMBUTTON_0" to "BOTTOMBUTTON_3": the active
// and inactive (grey, no background) forms of the previous caption on the left and of the next
// caption on the right; the panel shows one of each pair.
void AddPagingItems(TQivGraphicPanel* panel, const char16_t* previous, const char16_t* next);

// The number after the first "_" of an item's name; 0 when there is none.
int ItemNumber(const UnicodeString& name);
bool NameContains(const UnicodeString& name, const char16_t* part);
bool Inside(const Gdiplus::RectF& rect, int x, int y);

// The item's pictures come in plain and lit pairs: it shows the lit one while hot. The pair's index
// keeps a repeated report from moving the item to its neighbour's picture.
void FollowHotPicture(TQivGraphicControl* item, TControlStatuses oldStatuses);

} // namespace CapstowPanelItems
