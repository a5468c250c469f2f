#pragma once

// Screen frame capture: an area of the screen copied with GDI into a memory bitmap (layered
// windows included), the cursor and overlays drawn into it, and handed back as an independent
// bottom-up DIB section that the caller deletes; the DIB section's bytes copied into an
// uncompressed picture of colour space 0x80000040 (32-bit BGRA, bottom row first), or the area
// read straight into such a picture.
//
// A grabber and its pictures belong to one thread at a time.

#include "components/grabber/PictureOverlays.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/win/WinTypes.h"

namespace Grabber {

// Whether a grabber keeps its memory DC and bitmap from its first grab until DropMemory (the
// recording engine and the screen buffer, for the whole recording), or makes and deletes them in
// each call (single pictures).
enum class GrabMemory
{
    Kept,
    PerCall,
};

class CFrameGrabber
{
public:
    explicit CFrameGrabber(GrabMemory memory);
    ~CFrameGrabber();
    CFrameGrabber(const CFrameGrabber&) = delete;
    CFrameGrabber& operator=(const CFrameGrabber&) = delete;

    // The screen rectangle of GrabRect (right and bottom exclusive).
    void SetRect(LONG left, LONG top, LONG right, LONG bottom);
    RECT Rect() const { return rect_; }

    // The rectangle, with what overlays draws (nothing when null). A kept bitmap keeps the size of
    // the first grab: a rectangle of another size needs DropMemory first. Null when the screen
    // cannot be read or a GDI object cannot be made.
    HBITMAP GrabRect(const CPictureOverlays* overlays);
    // The rectangle with what overlays draws, straight into a picture of its size (colour space
    // 0x80000040, default strides, buffer allocated): the pixels GrabRect and BitmapToFrame give.
    // The screen is read into the picture's rows; the overlays are drawn on the kept bitmap
    // around what they cover only, that part copied in and back. A picture of another size gets
    // what BitmapToFrame copies. False leaves the picture as it was, but for a display lost
    // part way through the read.
    bool GrabRectInto(const CPictureOverlays* overlays, IQivUncompressedVideoFrame* picture);
    // The rectangle with the cursor only, when asked.
    HBITMAP GrabRectWithCursor(bool cursor);
    // The desktop window's client area from (0, 0), with the cursor when asked.
    HBITMAP GrabDesktop(bool cursor);
    // Deletes the kept memory DC and bitmap.
    void DropMemory();

private:
    // The area with what draw adds into the kept bitmap; false (the memory dropped when per
    // call) when the screen cannot be read.
    template <typename DrawFn> bool Draw(LONG left, LONG top, LONG width, LONG height, DrawFn draw);
    template <typename DrawFn> HBITMAP Grab(LONG left, LONG top, LONG width, LONG height, DrawFn draw);
    // The area with what overlays draws into a picture's plane of its size, rows bottom first.
    bool ReadInto(BYTE* plane, LONG left, LONG top, LONG width, LONG height,
                  const CPictureOverlays* overlays);

    GrabMemory memory_;
    RECT rect_{0, 0, 0, 0};
    HDC memoryDC_ = nullptr;
    HBITMAP memoryBitmap_ = nullptr;
    HDC pictureDC_ = nullptr; // holds the picture's bitmap during a grab into a picture
};

// The single-picture grabber of the grabber object and of the screenshot grabber: its memory DC
// and bitmap live for one call; it draws only the cursor, when its cursor flag is on.
class CScreenShotGrabber
{
public:
    explicit CScreenShotGrabber(bool cursor = true) : cursor_(cursor) {}

    void SetCursor(bool cursor) { cursor_ = cursor; }
    void SetRect(LONG left, LONG top, LONG right, LONG bottom) { grabber_.SetRect(left, top, right, bottom); }
    // The desktop window's client area from (0, 0).
    HBITMAP GrabScreen() { return grabber_.GrabDesktop(cursor_); }
    HBITMAP GrabRect() { return grabber_.GrabRectWithCursor(cursor_); }

private:
    bool cursor_;
    CFrameGrabber grabber_{GrabMemory::PerCall};
};

// Fills an existing picture of width x height (colour space 0x80000040, default strides, buffer
// allocated) from a 32-bit or 16-bit (5-5-5) DIB section. False for another depth, a bitmap
// without bits, or a bitmap or picture smaller than width x height: nothing is copied then.
bool BitmapToFrame(LONG width, LONG height, HBITMAP bitmap, IQivUncompressedVideoFrame* picture);
// A new picture of the DIB section's size, handed out with one reference.
bool MakeFrameFromBitmap(HBITMAP bitmap, IUnknown** out);

} // namespace Grabber
