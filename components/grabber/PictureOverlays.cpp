/*
 * Reads the cursor, the click marks and the highlight picture into one snapshot, then draws that
 * snapshot or works out which rectangles the drawing touches. Take makes the snapshot; Draw and
 * Parts must get the same snapshot and the same left and top, or the rectangles will not match the
 * pixels. Positions are kept in screen coordinates and become picture coordinates by subtracting
 * left and top. MakeHighlightPicture turns a video frame into the GDI+ bitmap that
 * SetHighlightPicture accepts.
 */
#include "components/grabber/PictureOverlays.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/vcl/WinCursorInfo.h"
#include "platform/vcl/WinTray.h"
#include "platform/win/gdi/WinGdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Grabber {

void DrawCursor(HDC hdc, int32_t left, int32_t top)
{
    DrawCursor(hdc, TakeCursor(), left, top);
}

// Has three results: no cursor (both flags false), a cursor whose picture could not be read (shown
// only), and a full reading (shown and drawn). The highlight needs only the first flag, the
// cursor's own drawing needs the second.
CursorShot TakeCursor()
{
    CursorShot shot;
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetCursorInfo(&info) || !info.hCursor) {
        return shot;
    }
    shot.shown = true;
    shot.handle = info.hCursor;
    shot.at = info.ptScreenPos;
    // A handle names the same picture for the life of the process: its hot spot and size are read
    // once while it shows, not at every frame (GetIconInfo makes two bitmaps to tell them).
    thread_local CursorShot last;
    // The position still comes from this call; only the hot spot and size are reused. A failed
    // reading is not kept, so it is tried again next time.
    if (last.drawn && last.handle == info.hCursor) {
        shot.drawn = true;
        shot.hotSpot = last.hotSpot;
        shot.size = last.size;
        return shot;
    }
    ICONINFO icon{};
    if (!GetIconInfo(info.hCursor, &icon)) {
        return shot;
    }
    shot.drawn = true;
    shot.hotSpot = POINT{static_cast<LONG>(icon.xHotspot), static_cast<LONG>(icon.yHotspot)};
    // The picture's size; a cursor without a colour picture has its mask and, below it, the
    // inverting mask in one bitmap of twice the height.
    BITMAP bm{};
    // GetObject returns the bytes it filled in, so anything but the full structure counts as
    // failure. A 32 x 64 mask without a colour picture gives 32 x 32. If both readings fail the
    // size stays 0 x 0, which Parts takes as unknown.
    if (icon.hbmColor && GetObject(icon.hbmColor, sizeof bm, &bm) == int(sizeof bm)) {
        shot.size = SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
    } else if (icon.hbmMask && GetObject(icon.hbmMask, sizeof bm, &bm) == int(sizeof bm)) {
        shot.size = SIZE{bm.bmWidth, std::abs(bm.bmHeight) / 2};
    }
    // GetIconInfo hands both bitmaps to the caller; without these calls each new cursor would leak
    // two GDI objects.
    DeleteObject(icon.hbmColor);
    DeleteObject(icon.hbmMask);
    last = shot;
    return shot;
}

void DrawCursor(HDC hdc, const CursorShot& cursor, int32_t left, int32_t top)
{
    if (!cursor.drawn) {
        return;
    }
    // A cursor at (500, 300) with hot spot (5, 3), in a picture starting at (400, 200), is drawn
    // from (95, 97).
    DrawIconEx(hdc, cursor.at.x - left - static_cast<int>(cursor.hotSpot.x),
               cursor.at.y - top - static_cast<int>(cursor.hotSpot.y), cursor.handle, 0, 0, 0, nullptr,
               DI_NORMAL | DI_DEFAULTSIZE);
}

std::shared_ptr<Gdiplus::Bitmap> MakeHighlightPicture(IUnknown* picture)
{
    if (!picture) {
        return nullptr;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (FAILED(picture->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid())) || !frame) {
        return nullptr;
    }
    LONG colorSpace = 0, width = 0, height = 0, bufferSize = 0, stride = 0;
    BYTE* buffer = nullptr;
    if (FAILED(frame->get_ColorSpace(&colorSpace)) ||
        (colorSpace != QivColorSpaceBGRA && colorSpace != (QivColorSpaceBGRA | QivColorSpaceBottomUp))) {
        return nullptr;
    }
    if (FAILED(frame->get_Width(&width)) || FAILED(frame->get_Height(&height)) ||
        FAILED(frame->get_Buffer(&buffer)) || FAILED(frame->get_BufferSize(&bufferSize)) ||
        FAILED(frame->get_Stride(0, &stride))) {
        return nullptr;
    }
    // The copy reads width x height x 4 bytes from the buffer: refuse a picture whose buffer is
    // shorter or whose rows are laid out otherwise.
    const int64_t bytes = int64_t(width) * height * 4;
    // A 100 x 50 picture needs 20000 bytes and a stride of 400. The count is in 64 bits because
    // 30000 x 30000 pixels come to 3,600,000,000 bytes, past what a LONG holds.
    if (width <= 0 || height <= 0 || !buffer || bytes > bufferSize || stride != width * 4 ||
        bytes > INT32_MAX) {
        return nullptr;
    }
    auto bitmap = std::make_shared<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
        return nullptr;
    }
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok) {
        return nullptr;
    }
    const auto* from = buffer;
    auto* to = static_cast<BYTE*>(data.Scan0);
    // Rows go one at a time because GDI+ chooses data.Stride itself, and it need not equal the
    // source's row length.
    for (LONG y = 0; y < height; ++y) {
        std::memcpy(to + static_cast<ptrdiff_t>(y) * data.Stride, from + static_cast<size_t>(y) * width * 4,
                    static_cast<size_t>(width) * 4);
    }
    // The bits must be unlocked before the flip, since GDI+ refuses to work on a bitmap that is
    // still locked.
    if (bitmap->UnlockBits(&data) != Gdiplus::Ok) {
        return nullptr;
    }
    // A bottom-up buffer starts with the lowest row, so the plain copy stands on its head until it
    // is flipped.
    if ((colorSpace & QivColorSpaceBottomUp) &&
        Gdiplus::GdipImageRotateFlip(bitmap.get(), Gdiplus::RotateNoneFlipY) != Gdiplus::Ok) {
        return nullptr;
    }
    return bitmap;
}

// Resets the hot spot every time, so a custom one has to be set after the picture, not before.
void CPictureOverlays::SetHighlightPicture(std::shared_ptr<Gdiplus::Bitmap> picture)
{
    highlight_ = std::move(picture);
    hotSpot_ = POINT{0, 0};
    if (highlight_) {
        hotSpot_ = POINT{static_cast<LONG>(highlight_->GetWidth() / 2),
                         static_cast<LONG>(highlight_->GetHeight() / 2)};
    }
}

void CPictureOverlays::SetHighlightHotSpot(int32_t x, int32_t y)
{
    hotSpot_ = POINT{x, y};
}

void CPictureOverlays::Draw(HDC hdc, int32_t left, int32_t top) const
{
    Draw(Take(), hdc, left, top);
}

// The cursor flag gates everything, marks and highlight included. Although const, this ages the
// marks through the reference when markAgeing is above 0, so call it once per picture; a second
// call would age them twice.
OverlayShot CPictureOverlays::Take() const
{
    OverlayShot shot;
    if (!grabCursor) {
        return shot;
    }
    shot.any = true;
    if (mouseEventsHighLight) {
        shot.marks = true;
        marks_.Take(markAgeing, shot.mark);
        for (int k = 0; k < ClickAnimator::kEntryCount; ++k) {
            shot.shape[k] = animator_.EntryAt(k);
        }
    }
    shot.cursor = TakeCursor();
    // The snapshot shares ownership of the bitmap, so replacing the highlight afterwards does not
    // free it before it is drawn.
    if (mouseHighLight && highlight_ && shot.cursor.shown) {
        shot.highlight = highlight_;
        shot.highlightHotSpot = hotSpot_;
        shot.highlightSize =
            SIZE{static_cast<LONG>(highlight_->GetWidth()), static_cast<LONG>(highlight_->GetHeight())};
    }
    return shot;
}

void CPictureOverlays::Draw(const OverlayShot& shot, HDC hdc, int32_t left, int32_t top) const
{
    if (!shot.any) {
        return;
    }
    if (shot.marks) {
        for (int k = 0; k < ClickAnimator::kEntryCount; ++k) {
            const ClickMark& m = shot.mark[k];
            if (m.active) {
                animator_.Draw(shot.shape[k], hdc, ClickMarks::Progress(m), static_cast<float>(m.x - left),
                               static_cast<float>(m.y - top), ClickMarks::kMarkSize);
            }
        }
    }
    if (shot.highlight) {
        // This GDI+ object ends with the block, before plain GDI draws the cursor on the same hdc.
        Gdiplus::Graphics graphics(hdc);
        graphics.DrawImage(shot.highlight.get(),
                           static_cast<INT>(shot.cursor.at.x - shot.highlightHotSpot.x - left),
                           static_cast<INT>(shot.cursor.at.y - shot.highlightHotSpot.y - top),
                           static_cast<INT>(shot.highlightSize.cx), static_cast<INT>(shot.highlightSize.cy));
    }
    DrawCursor(hdc, shot.cursor, left, top);
}

namespace {

// Beyond any picture's edge.
constexpr LONG kFar = 1 << 30;

} // namespace

std::vector<RECT> CPictureOverlays::Parts(const OverlayShot& shot, int32_t left, int32_t top)
{
    std::vector<RECT> parts;
    auto add = [&parts](RECT r) {
        if (r.right <= r.left || r.bottom <= r.top) {
            return;
        }
        // Joined with every part it overlaps, until it overlaps none.
        for (size_t i = 0; i < parts.size();) {
            // Edges that only touch do not count as overlap. The union is computed before the
            // erase, which invalidates p. The scan restarts because the grown rectangle may reach
            // parts already passed: with (0,0,10,10) and (20,0,30,20) present, adding (8,12,22,18)
            // misses the first, joins the second into (8,0,30,20), and only then meets the first,
            // giving (0,0,30,20).
            const RECT& p = parts[i];
            if (p.left < r.right && r.left < p.right && p.top < r.bottom && r.top < p.bottom) {
                r = RECT{std::min(p.left, r.left), std::min(p.top, r.top), std::max(p.right, r.right),
                         std::max(p.bottom, r.bottom)};
                parts.erase(parts.begin() + static_cast<ptrdiff_t>(i));
                i = 0;
            } else {
                ++i;
            }
        }
        parts.push_back(r);
    };
    if (!shot.any) {
        return parts;
    }
    if (shot.marks) {
        for (int k = 0; k < ClickAnimator::kEntryCount; ++k) {
            const ClickMark& m = shot.mark[k];
            if (m.active) {
                // These arguments mirror the animator's call in Draw; change both together.
                add(ClickAnimator::Bounds(shot.shape[k], ClickMarks::Progress(m),
                                          static_cast<float>(m.x - left), static_cast<float>(m.y - top),
                                          ClickMarks::kMarkSize));
            }
        }
    }
    // A picture at its own size from a whole pixel, with a pixel around it for the edges.
    auto picture = [&](LONG x, LONG y, SIZE size) {
        // A 32 x 32 cursor drawn from (95, 97) gives (94, 96, 128, 130).
        add(RECT{x - 1, y - 1, x + size.cx + 1, y + size.cy + 1});
    };
    if (shot.highlight) {
        picture(shot.cursor.at.x - shot.highlightHotSpot.x - left,
                shot.cursor.at.y - shot.highlightHotSpot.y - top, shot.highlightSize);
    }
    if (shot.cursor.drawn && (shot.cursor.size.cx <= 0 || shot.cursor.size.cy <= 0)) {
        // This swallows the parts added so far. Clip it to the picture before taking a width: kFar
        // minus -kFar does not fit a LONG.
        add(RECT{-kFar, -kFar, kFar, kFar}); // a cursor of unknown size: the whole picture
    } else if (shot.cursor.drawn) {
        picture(shot.cursor.at.x - left - shot.cursor.hotSpot.x,
                shot.cursor.at.y - top - shot.cursor.hotSpot.y, shot.cursor.size);
    }
    return parts;
}

} // namespace Grabber
