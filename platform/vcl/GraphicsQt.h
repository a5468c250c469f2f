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

// Draws a premultiplied ARGB image into the rectangle with its alpha and the constant opacity.
PLATFORM_API void DrawPremultiplied(TCanvas* canvas, const TRect& rect, const QImage& image,
                                    uint8_t opacity = 255);
