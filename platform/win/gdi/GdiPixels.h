#pragma once

// Private to the GDI library: exact per-pixel work on the bitmap selected into a memory DC, for
// the operations whose results callers check byte by byte (bit-block transfers, alpha blending).

#include "platform/win/gdi/GdiObjects.h"

#include <cstring>

namespace Gdi {

// Runs op(QRgb& pixel, int x, int y) for each device pixel of rect that lies on the bitmap and
// in the DC's clip. 24 and 16-bit bitmaps are worked on as 32-bit pixels with alpha 255 and
// written back in their own format. False when the DC has no bitmap.
template <class Op> bool ForEachPixel(HDC__* dc, const QRect& rect, Op op)
{
    Bitmap* b = dc->state.bitmap;
    if (!b || b->Image().isNull()) {
        return false;
    }
    QRegion region(rect.intersected(QRect(QPoint(0, 0), b->Image().size())));
    if (dc->state.clip) {
        region = region.intersected(*dc->state.clip);
    }
    if (region.isEmpty()) {
        return true;
    }
    const int h = b->Image().height();
    if (b->Image().format() == QImage::Format_ARGB32_Premultiplied) {
        for (const QRect& r : region) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(b->Image().scanLine(b->bottomUp ? h - 1 - y : y));
                for (int x = r.left(); x <= r.right(); ++x) {
                    op(line[x], x, y);
                }
            }
        }
        return true;
    }
    // Other formats: only the touched rows and columns go through 32 bits and back.
    const QRect box = region.boundingRect();
    const QRect stored =
        b->bottomUp ? QRect(box.left(), h - 1 - box.bottom(), box.width(), box.height()) : box;
    QImage work = b->Image().copy(stored).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const QRect& r : region) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            int row = b->bottomUp ? box.bottom() - y : y - box.top();
            auto* line = reinterpret_cast<QRgb*>(work.scanLine(row));
            for (int x = r.left(); x <= r.right(); ++x) {
                op(line[x - box.left()], x, y);
            }
        }
    }
    // The target keeps no alpha: its colour bytes are taken as they are.
    for (int y = 0; y < work.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(work.scanLine(y));
        for (int x = 0; x < work.width(); ++x) {
            line[x] |= 0xFF000000u;
        }
    }
    QImage back = work.convertToFormat(b->Image().format());
    const int bytesPerPixel = b->Image().depth() / 8;
    for (int y = 0; y < back.height(); ++y) {
        std::memcpy(b->Image().scanLine(stored.top() + y) + stored.left() * bytesPerPixel,
                    back.constScanLine(y), static_cast<size_t>(back.width() * bytesPerPixel));
    }
    return true;
}

// The picture of a DC's surface in device coordinates, as raw 32-bit pixels (see PictureOf).
// Painter DCs can be read only when they paint on an image; rect is clipped to the surface
// and the part outside is zero. False when the surface cannot be read.
bool ReadSurface(HDC__* dc, const QRect& deviceRect, QImage& out);

// The screen's pixels (device rectangle of the screen DC) through the X11 session; false with the
// session's error when there is none.
bool ReadScreen(const QRect& deviceRect, QImage& out);
// A plain copy from the screen into a 32-bit bitmap without clip, straight into its pixels: done
// is false when the destination needs the general path.
bool CopyScreenInto(HDC__* dst, int x, int y, int width, int height, int xs, int ys, bool& done);

// Raw pixels with alpha forced to 255, for surfaces that have no alpha of their own.
QImage Opaque(const QImage& raw);

} // namespace Gdi
