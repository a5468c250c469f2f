#pragma once

// Platform-internal seam between the class library's graphics and Qt (for platform/ only).

#include "platform/vcl/Graphics.h"
#include "platform/win/gdi/GdiQt.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

// Controls attach their canvas to the painter of their paint event for the time of Paint(); the
// painter stays the caller's. While attached, the canvas's Handle draws through the painter.
PLATFORM_API void AttachCanvas(TCanvas* canvas, QPainter* painter);
PLATFORM_API void DetachCanvas(TCanvas* canvas);

PLATFORM_API QFont ToQFont(const TFont& font);
PLATFORM_API QColor ToQColor(TColor color);

// A bitmap's picture as straight-alpha ARGB (opaque unless its AlphaFormat defines alpha), and
// a bitmap made from an image (pf32bit with afPremultiplied when the image has alpha, else pf24bit).
PLATFORM_API QImage ToQImage(TBitmap* bitmap);
PLATFORM_API void AssignQImage(TBitmap* bitmap, const QImage& image);

// A control's off-screen picture painted again and again at one size keeps its pixel memory
// from one paint to the next instead of a new bitmap each time (whose first touch of every page
// costs more than the painting). PreparePaintBitmap makes an empty bitmap (as TBitmap() made it)
// hold what TBitmap(width, height) holds, white at that size, taking spare's memory when spare
// has that size; the bitmap's canvas, DC and formats are new ones, so nothing of an earlier
// paint but the memory is kept. FinishPaintBitmap gives the picture as opaque premultiplied
// ARGB, the bytes ToQImage gives, and keeps the bitmap's memory in spare for the next paint
// (the bitmap is empty afterwards); an opaque top-down 32-bit picture is handed out without a
// copy: the image shares the memory until the next paint writes to it, which then copies it
// first if the image is still held. DeletePaintBitmap frees spare.
PLATFORM_API void PreparePaintBitmap(TBitmap* bitmap, int width, int height, HBITMAP& spare);
PLATFORM_API QImage FinishPaintBitmap(TBitmap* bitmap, HBITMAP& spare);
PLATFORM_API void DeletePaintBitmap(HBITMAP& spare);

// Draws a premultiplied ARGB image into the rectangle with its alpha and the constant opacity.
PLATFORM_API void DrawPremultiplied(TCanvas* canvas, const TRect& rect, const QImage& image,
                                    uint8_t opacity = 255);
