#pragma once

// What a rectangle grab draws into its picture, in this order, when its cursor flag is on: the
// click marks (MouseEventsHighLight), the highlight picture centred on its hot spot at the
// cursor (MouseHighLight), and the cursor. The engine owns the highlight picture; the screen
// buffer shares it.

#include "components/grabber/ClickAnimator.h"
#include "components/grabber/ClickMarks.h"

#include "platform/win/WinTypes.h"

#include <memory>

struct IUnknown;

namespace Gdiplus {
class Bitmap;
}

namespace Grabber {

// Draws the screen's cursor on hdc, whose picture starts at the screen point (left, top), at its
// own size with its hot spot on the cursor's position; nothing without a cursor.
void DrawCursor(HDC hdc, int32_t left, int32_t top);

// A highlight picture made from an uncompressed picture of colour space 64 or 0x80000040 (top row
// first in the result), or null for any other picture, a picture whose buffer is smaller than its
// size needs or whose stride is not four bytes a pixel, or a GDI+ failure. The picture's bytes
// are copied only after those checks. Needs GDI+ started.
std::shared_ptr<Gdiplus::Bitmap> MakeHighlightPicture(IUnknown* picture);

class CPictureOverlays
{
public:
    CPictureOverlays(const ClickAnimator& animator, ClickMarks& marks) : animator_(animator), marks_(marks) {}

    // Draws what the flags ask for into hdc, whose picture starts at the screen point (left,
    // top). With markAgeing above 0 each drawing ages the marks by it (the engine's frame
    // interval); at 0 the marks are aged by their owner (the screen buffer).
    void Draw(HDC hdc, int32_t left, int32_t top) const;

    // A picture as MakeHighlightPicture makes it (null removes the highlight); the hot spot
    // becomes its centre, halves truncated.
    void SetHighlightPicture(std::shared_ptr<Gdiplus::Bitmap> picture);
    void SetHighlightHotSpot(int32_t x, int32_t y);
    const std::shared_ptr<Gdiplus::Bitmap>& HighlightPicture() const { return highlight_; }
    POINT HighlightHotSpot() const { return hotSpot_; }

    bool grabCursor = true;
    bool mouseHighLight = false;
    bool mouseEventsHighLight = false;
    double markAgeing = 0;

private:
    const ClickAnimator& animator_;
    ClickMarks& marks_;
    std::shared_ptr<Gdiplus::Bitmap> highlight_;
    POINT hotSpot_{0, 0};
};

} // namespace Grabber
