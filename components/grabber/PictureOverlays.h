#pragma once

// What a rectangle grab draws into its picture, in this order, when its cursor flag is on: the
// click marks (MouseEventsHighLight), the highlight picture centred on its hot spot at the
// cursor (MouseHighLight), and the cursor. The engine owns the highlight picture; the screen
// buffer shares it.

#include "components/grabber/ClickAnimator.h"
#include "components/grabber/ClickMarks.h"

#include "platform/win/WinTypes.h"

#include <memory>
#include <vector>

struct IUnknown;

namespace Gdiplus {
class Bitmap;
}

namespace Grabber {

// Draws the screen's cursor on hdc, whose picture starts at the screen point (left, top), at its
// own size with its hot spot on the cursor's position; nothing without a cursor.
void DrawCursor(HDC hdc, int32_t left, int32_t top);

// The cursor as one reading of it found it: where it was, its picture, hot spot and size.
struct CursorShot
{
    bool shown = false; // a cursor with a picture was there
    bool drawn = false; // and its picture can be drawn
    HCURSOR handle = nullptr;
    POINT at{0, 0};
    POINT hotSpot{0, 0};
    SIZE size{0, 0};
};
CursorShot TakeCursor();
void DrawCursor(HDC hdc, const CursorShot& cursor, int32_t left, int32_t top);

// What one picture's overlays are drawn from, read once: the marks (aged as the drawing ages them)
// with their shapes, the cursor, the highlight picture. The bounds of a drawing and the drawing
// itself both come from it, so a cursor that moves or a click that comes between them changes
// neither.
struct OverlayShot
{
    bool any = false; // the cursor flag was on
    bool marks = false;
    ClickMark mark[ClickAnimator::kEntryCount];
    ClickAnimator::Entry shape[ClickAnimator::kEntryCount];
    CursorShot cursor;
    std::shared_ptr<Gdiplus::Bitmap> highlight;
    POINT highlightHotSpot{0, 0};
    SIZE highlightSize{0, 0};
};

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
    // Draw in two steps: what is drawn (the marks aged as Draw ages them), then the drawing.
    OverlayShot Take() const;
    void Draw(const OverlayShot& shot, HDC hdc, int32_t left, int32_t top) const;
    // Rectangles of the picture (right and bottom exclusive) that do not overlap and together
    // hold every pixel Draw(shot) changes: one around each thing drawn, those that overlap
    // joined; none when it draws nothing. They may reach outside the picture.
    static std::vector<RECT> Parts(const OverlayShot& shot, int32_t left, int32_t top);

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
