#pragma once

// Private to GDI+: the Qt objects behind the GDI+ classes.

#include "platform/gdiplus/GdiPlus.h"

#include <QBrush>
#include <QFont>
#include <QIODevice>
#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <optional>
#include <vector>

namespace Gdiplus {

struct PathData
{
    QPainterPath path;
    bool open = false; // the last figure takes further lines
};

struct RegionData
{
    bool infinite = true;
    QPainterPath path;
};

struct BrushData
{
    QBrush brush;
};

struct FontData
{
    QFont font;
};

struct LockState
{
    bool active = false;
    QRect rect;
    UINT flags = 0;
    bool direct = false;
    QImage buffer; // converted pixels of the locked rectangle
    void* userBuffer = nullptr;
    INT userStride = 0;
};

struct ImageData
{
    QImage image;
    PixelFormat format = PixelFormat32bppARGB;
    GUID rawFormat{};
    int orientation = 0; // EXIF orientation of a JPEG file; 0 when it has none
    double dpiX = 96, dpiY = 96;
    LockState lock;
};

QImage::Format QtFormat(PixelFormat format);
PixelFormat FormatOf(const QImage& image);
QColor ToQColor(const Color& c);
QTransform ToQTransform(const Matrix& m);
void FromQTransform(const QTransform& t, Matrix* m);
// GDI+'s line metrics of a font in pixels: ascent and line spacing from the font's Windows
// metrics (as GDI reads them), scaled without rounding.
void LineMetrics(const QFont& font, qreal& ascent, qreal& lineSpacing);
// Writes an image as a GIF file (256 colours at most, one transparent).
bool WriteGif(const QImage& image, QIODevice& device);
// Writes an image as an uncompressed baseline TIFF file (RGB, or RGBA when it has alpha).
bool WriteTiff(const QImage& image, QIODevice& device);

} // namespace Gdiplus
