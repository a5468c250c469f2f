// Rounded-rectangle regions, regions from rectangle runs and their data, and the shapes and
// pictures the window calls read.

#include "platform/win/gdi/WinRegions.h"

#include "platform/win/WinKernel.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/GdiShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Gdi;

namespace {

// The Region object's own pointer serves as the handle once Register has it. An empty shape still
// yields a handle, so callers get null only where they return it themselves.
HRGN NewShape(const QRegion& shape)
{
    auto* g = new Region;
    g->region = shape;
    Register(g);
    return g;
}

} // namespace

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
{
    // Ordering the corners keeps width and height from being negative, which the clamps below
    // need: std::clamp requires a low bound no greater than the high one.
    if (x2 < x1) {
        std::swap(x1, x2);
    }
    if (y2 < y1) {
        std::swap(y1, y2);
    }
    int width = x2 - x1, height = y2 - y1;
    // The ellipse size is a full diameter cut down to the rectangle, so a w of 20 in a rectangle
    // 12 wide gives a radius of 6.
    double rx = std::clamp(std::abs(w), 0, width) / 2.0;
    double ry = std::clamp(std::abs(h), 0, height) / 2.0;
    std::vector<QRect> rows;
    rows.reserve(static_cast<size_t>(std::max(height, 0)));
    for (int row = 0; row < height; ++row) {
        // The inset of this pixel row: the corner ellipse at the row's centre line.
        double inset = 0;
        // The distance is taken to the nearer of the top and bottom edges, so one formula rounds
        // both ends: in a height of 10, rows 0 and 9 both give 0.5.
        double fromEdge = std::min(row + 0.5, height - row - 0.5);
        if (ry > 0 && fromEdge < ry) {
            double dy = (ry - fromEdge) / ry;
            // With both radii 4, row 0 has dy = 3.5 / 4 = 0.875 and an inset of about 2.06, so 2
            // pixels go from each side.
            inset = rx - rx * std::sqrt(std::max(0.0, 1 - dy * dy));
        }
        int left = x1 + static_cast<int>(std::lround(inset));
        int right = x2 - static_cast<int>(std::lround(inset));
        if (right > left) {
            rows.emplace_back(left, y1 + row, right - left, 1);
        }
    }
    QRegion shape;
    // setRects takes its rectangles as they are and needs them sorted and apart; one-pixel rows
    // made from top to bottom, with empty ones left out, meet that.
    shape.setRects(rows.data(), static_cast<int>(rows.size()));
    return NewShape(shape);
}

HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData)
{
    if (!lpData || nCount < sizeof(RGNDATAHEADER) || lpData->rdh.dwSize < sizeof(RGNDATAHEADER) ||
        lpData->rdh.iType != RDH_RECTANGLES ||
        lpData->rdh.nCount > (nCount - lpData->rdh.dwSize) / sizeof(RECT) ||
        (lpx && (lpx->eM12 != 0 || lpx->eM21 != 0))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The rectangles start where dwSize says, so a longer header is skipped. Only scaling and
    // translation got this far, since a turned or sheared rectangle would no longer be one.
    const char* bytes = reinterpret_cast<const char*>(lpData) + lpData->rdh.dwSize;
    std::vector<QRect> rects;
    rects.reserve(lpData->rdh.nCount);
    for (DWORD i = 0; i < lpData->rdh.nCount; ++i) {
        RECT r;
        // Copying the bytes avoids relying on the alignment of the data behind the header.
        std::memcpy(&r, bytes + i * sizeof(RECT), sizeof r);
        double l = r.left, t = r.top, rt = r.right, b = r.bottom;
        if (lpx) {
            l = l * lpx->eM11 + lpx->eDx;
            rt = rt * lpx->eM11 + lpx->eDx;
            t = t * lpx->eM22 + lpx->eDy;
            b = b * lpx->eM22 + lpx->eDy;
        }
        // A negative scale swaps the edges, hence min and max. RECT's right and bottom are
        // exclusive but QPoint corners are inclusive, hence the - 1: edges 0 and 10 scaled by -1
        // and moved by 10 become 0 to 9.
        QRect q(QPoint(static_cast<int>(std::lround(std::min(l, rt))),
                       static_cast<int>(std::lround(std::min(t, b)))),
                QPoint(static_cast<int>(std::lround(std::max(l, rt))) - 1,
                       static_cast<int>(std::lround(std::max(t, b))) - 1));
        if (q.isValid()) {
            rects.push_back(q);
        }
    }
    QRegion shape;
    for (const QRect& q : rects) {
        // The input may overlap or come in any order, so the rectangles are united one by one
        // instead of being handed to setRects.
        shape += q;
    }
    return NewShape(shape);
}

DWORD GetRegionData(HRGN hrgn, DWORD nCount, RGNDATA* lpRgnData)
{
    QRegion shape;
    if (!RegionOf(hrgn, shape)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    DWORD rects = static_cast<DWORD>(shape.rectCount());
    DWORD needed = sizeof(RGNDATAHEADER) + rects * sizeof(RECT);
    // A null buffer asks for the size only. With a 32-byte header and 16-byte rectangles, two
    // rectangles need 64 bytes.
    if (!lpRgnData) {
        return needed;
    }
    if (nCount < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    QRect box = shape.boundingRect();
    lpRgnData->rdh =
        RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, rects, static_cast<DWORD>(rects * sizeof(RECT)),
                      RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()}};
    char* out = reinterpret_cast<char*>(lpRgnData) + sizeof(RGNDATAHEADER);
    for (const QRect& q : shape) {
        // The exclusive edges come from left + width and top + height, because QRect::right() and
        // bottom() are inclusive.
        RECT r{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        std::memcpy(out, &r, sizeof r);
        out += sizeof r;
    }
    return needed;
}

namespace Gdi {

bool RegionOf(HRGN region, QRegion& shape)
{
    // SetRegion takes the same lock, so the copy cannot catch a shape half replaced. On failure
    // the caller's shape is left untouched.
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto* r = Lookup<Region>(region);
    if (!r) {
        return false;
    }
    shape = r->region;
    return true;
}

bool SetRegion(HRGN region, const QRegion& shape)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto* r = Lookup<Region>(region);
    if (!r) {
        return false;
    }
    r->region = shape;
    return true;
}

QImage SelectedImage(HDC dc)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    HDC__* d = LookupDC(dc);
    if (!d || !d->state.bitmap) {
        return QImage();
    }
    // The deep copy is made under the lock, so the caller can read it afterwards while the bitmap
    // is drawn on.
    return d->state.bitmap->Image().copy();
}

QImage BitmapImage(HBITMAP bitmap)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto* b = Lookup<Bitmap>(bitmap);
    return b ? b->Image().copy() : QImage();
}

} // namespace Gdi
