#include "platform/win/gdi/GdiPixels.h"

#include "platform/win/WinX11Session.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Gdi {

namespace {

QImage::Format FormatOfBpp(int bpp)
{
    switch (bpp) {
    case 24:
        return QImage::Format_BGR888;
    case 16:
        return QImage::Format_RGB555;
    default:
        return QImage::Format_ARGB32_Premultiplied;
    }
}

Bitmap* NewBitmap(int width, int height, int bpp)
{
    auto* b = new Bitmap;
    b->bpp = bpp;
    if (width > 0 && height > 0) {
        b->Image() = QImage(width, height, FormatOfBpp(bpp));
        if (b->Image().isNull()) {
            delete b;
            return nullptr; // out of memory or an absurd size
        }
        b->Image().fill(0);
    }
    Register(b);
    return b;
}

// The rectangle of the stored image that holds the picture's rect.
QRect StoredRect(const Bitmap* b, const QRect& r)
{
    if (!b->bottomUp) {
        return r;
    }
    return QRect(r.left(), b->Image().height() - 1 - r.bottom(), r.width(), r.height());
}

QImage PictureRegion(const Bitmap* b, const QRect& r)
{
    QImage part = b->Image().copy(StoredRect(b, r));
    if (b->bottomUp) {
        part = part.mirrored(false, true);
    }
    if (part.format() != QImage::Format_ARGB32_Premultiplied) {
        part = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return part;
}

// Writes raw 32-bit rows into the picture with its top-left at (x, y), clipped to the bitmap.
void StoreRows(Bitmap* b, const QImage& raw, int x, int y)
{
    if (b->Image().isNull()) {
        return;
    }
    QRect target = QRect(QPoint(x, y), raw.size()).intersected(QRect(QPoint(0, 0), b->Image().size()));
    if (target.isEmpty()) {
        return;
    }
    QImage src = raw.copy(target.translated(-x, -y));
    if (b->Image().format() != QImage::Format_ARGB32_Premultiplied) {
        src = Opaque(src).convertToFormat(b->Image().format());
    }
    const int bytesPerPixel = b->Image().depth() / 8;
    for (int row = 0; row < target.height(); ++row) {
        int pictureRow = target.top() + row;
        int stored = b->bottomUp ? b->Image().height() - 1 - pictureRow : pictureRow;
        std::memcpy(b->Image().scanLine(stored) + target.left() * bytesPerPixel, src.constScanLine(row),
                    static_cast<size_t>(target.width() * bytesPerPixel));
    }
}

int Stride(int width, int bpp)
{
    return ((width * bpp + 31) / 32) * 4;
}

// Decodes `rows` rows of a DIB, in memory order, into raw 32-bit pixels. Pixels without alpha of
// their own (1 to 24 bits) get 255.
bool DecodeDib(const BITMAPINFO* bmi, const void* bits, int rows, QImage& out)
{
    if (!bmi || !bits || rows <= 0) {
        return false;
    }
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    const int width = h.biWidth;
    const int bpp = h.biBitCount;
    if (width <= 0 || width > 65535 || rows > 65535 || h.biSize < sizeof(BITMAPINFOHEADER)) {
        return false;
    }
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) {
        return false;
    }
    // The colour masks follow a 40-byte header and are part of the larger ones; the colour
    // table follows the header and, after a 40-byte one, the masks.
    const auto* start = reinterpret_cast<const BYTE*>(bmi);
    DWORD masks[3] = {0, 0, 0};
    size_t tableOffset = h.biSize;
    if (h.biCompression == BI_BITFIELDS) {
        std::memcpy(masks, start + sizeof(BITMAPINFOHEADER), sizeof masks);
        if (h.biSize == sizeof(BITMAPINFOHEADER)) {
            tableOffset += sizeof masks;
        }
    }
    const auto* colors = reinterpret_cast<const RGBQUAD*>(start + tableOffset);
    int paletteSize = 0;
    if (bpp <= 8) {
        paletteSize = h.biClrUsed ? static_cast<int>(std::min<DWORD>(h.biClrUsed, 1u << bpp)) : (1 << bpp);
    }
    out = QImage(width, rows, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        return false;
    }
    const int stride = Stride(width, bpp);
    const auto* src = static_cast<const BYTE*>(bits);
    auto maskShift = [](DWORD mask, DWORD value) -> int {
        if (!mask) {
            return 0;
        }
        int shift = 0;
        while (!(mask & 1)) {
            mask >>= 1;
            value >>= 1;
            ++shift;
        }
        DWORD v = value & mask;
        return static_cast<int>(mask ? (v * 255 + mask / 2) / mask : 0);
    };
    for (int y = 0; y < rows; ++y) {
        const BYTE* line = src + static_cast<size_t>(y) * stride;
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        switch (bpp) {
        case 32:
            if (h.biCompression == BI_BITFIELDS &&
                !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)) {
                for (int x = 0; x < width; ++x) {
                    DWORD v;
                    std::memcpy(&v, line + x * 4, 4);
                    dst[x] = qRgb(maskShift(masks[0], v), maskShift(masks[1], v), maskShift(masks[2], v));
                }
            } else {
                std::memcpy(dst, line, static_cast<size_t>(width) * 4);
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x) {
                dst[x] = qRgb(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]);
            }
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                DWORD v = static_cast<DWORD>(line[x * 2] | (line[x * 2 + 1] << 8));
                if (h.biCompression == BI_BITFIELDS) {
                    dst[x] = qRgb(maskShift(masks[0], v), maskShift(masks[1], v), maskShift(masks[2], v));
                } else {
                    dst[x] = qRgb(maskShift(0x7C00, v), maskShift(0x03E0, v), maskShift(0x001F, v));
                }
            }
            break;
        case 8:
        case 4:
        case 1:
            for (int x = 0; x < width; ++x) {
                int index;
                if (bpp == 8) {
                    index = line[x];
                } else if (bpp == 4) {
                    index = (x & 1) ? (line[x / 2] & 0x0F) : (line[x / 2] >> 4);
                } else {
                    index = (line[x / 8] >> (7 - (x & 7))) & 1;
                }
                if (index < paletteSize) {
                    const RGBQUAD& c = colors[index];
                    dst[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
                } else {
                    dst[x] = qRgb(0, 0, 0);
                }
            }
            break;
        default:
            return false;
        }
    }
    return true;
}

int DibHeight(const BITMAPINFO* bmi)
{
    return std::abs(bmi->bmiHeader.biHeight);
}
bool DibBottomUp(const BITMAPINFO* bmi)
{
    return bmi->bmiHeader.biHeight > 0;
}

// Decodes a whole DIB into its picture, top row first.
bool DecodePicture(const BITMAPINFO* bmi, const void* bits, QImage& picture)
{
    if (!bmi || DibHeight(bmi) == 0 || !DecodeDib(bmi, bits, DibHeight(bmi), picture)) {
        return false;
    }
    if (DibBottomUp(bmi)) {
        picture = picture.mirrored(false, true);
    }
    return true;
}

// ---- The bit-block transfers ---------------------------------------------------------------------

enum class Mode
{
    Rop,
    Alpha,
    Key
};

struct Operation
{
    Mode mode = Mode::Rop;
    DWORD rop = SRCCOPY;
    BLENDFUNCTION blend{};
    QRgb key = 0;
};

inline BYTE Div255(int v)
{
    return static_cast<BYTE>((v + 127) / 255);
}

QRgb ApplyRop(DWORD rop, QRgb s, QRgb d)
{
    switch (rop) {
    case SRCPAINT:
        return s | d;
    case SRCAND:
        return s & d;
    case SRCINVERT:
        return s ^ d;
    case SRCERASE:
        return s & ~d;
    case NOTSRCCOPY:
        return ~s;
    case NOTSRCERASE:
        return ~(s | d);
    case MERGEPAINT:
        return ~s | d;
    default:
        return s;
    }
}

QRgb Blend(const BLENDFUNCTION& bf, QRgb s, QRgb d)
{
    const int sca = bf.SourceConstantAlpha;
    int sb = qBlue(s), sg = qGreen(s), sr = qRed(s), sa = qAlpha(s);
    int db = qBlue(d), dg = qGreen(d), dr = qRed(d), da = qAlpha(d);
    if (bf.AlphaFormat & AC_SRC_ALPHA) {
        if (sca != 255) {
            sb = Div255(sb * sca);
            sg = Div255(sg * sca);
            sr = Div255(sr * sca);
            sa = Div255(sa * sca);
        }
        const int inv = 255 - sa;
        return qRgba(std::min(255, sr + Div255(dr * inv)), std::min(255, sg + Div255(dg * inv)),
                     std::min(255, sb + Div255(db * inv)), std::min(255, sa + Div255(da * inv)));
    }
    const int inv = 255 - sca;
    return qRgba(Div255(sr * sca + dr * inv), Div255(sg * sca + dg * inv), Div255(sb * sca + db * inv),
                 Div255(sa * sca + da * inv));
}

QPainter::CompositionMode QtRop(DWORD rop)
{
    switch (rop) {
    case SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    case SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case SRCINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    case SRCERASE:
        return QPainter::RasterOp_SourceAndNotDestination;
    case NOTSRCCOPY:
        return QPainter::RasterOp_NotSource;
    case NOTSRCERASE:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case MERGEPAINT:
        return QPainter::RasterOp_NotSourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// Puts `src` (already the size of the destination) at the logical point (x, y) of the DC.
BOOL Put(HDC hdc, int x, int y, const QImage& src, const Operation& op)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return FALSE;
    }
    if (!dc->painter) {
        QRect device = QRect(QPoint(x, y) + DeviceOffset(dc), src.size());
        const QPoint origin = device.topLeft();
        return ForEachPixel(dc, device,
                            [&](QRgb& d, int px, int py) {
                                QRgb s = reinterpret_cast<const QRgb*>(
                                    src.constScanLine(py - origin.y()))[px - origin.x()];
                                switch (op.mode) {
                                case Mode::Rop:
                                    d = ApplyRop(op.rop, s, d);
                                    break;
                                case Mode::Alpha:
                                    d = Blend(op.blend, s, d);
                                    break;
                                case Mode::Key:
                                    if ((s ^ op.key) & 0xFFFFFFu) {
                                        d = s;
                                    }
                                    break;
                                }
                            })
                   ? TRUE
                   : FALSE;
    }
    PaintScope scope(hdc);
    QPainter* p = scope.Painter();
    if (!p) {
        return FALSE;
    }
    switch (op.mode) {
    case Mode::Rop:
        p->setCompositionMode(QtRop(op.rop));
        p->drawImage(QPoint(x, y), Opaque(src));
        break;
    case Mode::Alpha:
        p->setOpacity(op.blend.SourceConstantAlpha / 255.0);
        p->drawImage(QPoint(x, y), (op.blend.AlphaFormat & AC_SRC_ALPHA) ? src : Opaque(src));
        break;
    case Mode::Key: {
        QImage keyed = Opaque(src);
        for (int row = 0; row < keyed.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
            for (int col = 0; col < keyed.width(); ++col) {
                if (!((line[col] ^ op.key) & 0xFFFFFFu)) {
                    line[col] = 0;
                }
            }
        }
        p->drawImage(QPoint(x, y), keyed);
        break;
    }
    }
    return TRUE;
}

// Reads the source rectangle (logical units of the source DC) and puts it, stretched and
// mirrored as the signs ask, into the destination rectangle. A negative width covers the pixels
// x + width + 1 .. x, so (width - 1, -width) mirrors a whole surface in place.
BOOL Transfer(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws, int hs,
              const Operation& op, bool requireInside)
{
    HDC__* dst = LookupDC(hdcDest);
    HDC__* src = LookupDC(hdcSrc);
    if (!dst || !src) {
        return FALSE;
    }
    bool mirrorH = (wd < 0) != (ws < 0);
    bool mirrorV = (hd < 0) != (hs < 0);
    if (wd < 0) {
        xd += wd + 1;
        wd = -wd;
    }
    if (hd < 0) {
        yd += hd + 1;
        hd = -hd;
    }
    if (ws < 0) {
        xs += ws + 1;
        ws = -ws;
    }
    if (hs < 0) {
        ys += hs + 1;
        hs = -hs;
    }
    if (wd == 0 || hd == 0 || ws == 0 || hs == 0) {
        return TRUE;
    }
    QRect sourceRect = QRect(QPoint(xs, ys) + DeviceOffset(src), QSize(ws, hs));
    if (requireInside && !src->painter && src->state.bitmap &&
        !QRect(QPoint(0, 0), src->state.bitmap->Image().size()).contains(sourceRect)) {
        return FALSE;
    }
    QImage pixels;
    if (!ReadSurface(src, sourceRect, pixels)) {
        return FALSE;
    }
    if (pixels.width() != wd || pixels.height() != hd) {
        bool smooth = dst->state.stretchMode == HALFTONE;
        pixels = pixels.scaled(wd, hd, Qt::IgnoreAspectRatio,
                               smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    if (mirrorH || mirrorV) {
        pixels = pixels.mirrored(mirrorH, mirrorV);
    }
    return Put(hdcDest, xd, yd, pixels, op);
}

} // namespace

QImage Opaque(const QImage& raw)
{
    QImage out = raw.format() == QImage::Format_ARGB32_Premultiplied
                     ? raw.copy()
                     : raw.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            line[x] |= 0xFF000000u;
        }
    }
    return out;
}

bool ReadSurface(HDC__* dc, const QRect& deviceRect, QImage& out)
{
    if (dc->screen) {
        return ReadScreen(deviceRect, out);
    }
    if (!dc->painter) {
        Bitmap* b = dc->state.bitmap;
        if (!b || b->Image().isNull()) {
            return false;
        }
        out = PictureRegion(b, deviceRect);
        return !out.isNull();
    }
    QPaintDevice* device = dc->painter->device();
    if (!device || device->devType() != QInternal::Image) {
        return false;
    }
    const auto* image = static_cast<const QImage*>(device);
    QRect mapped = dc->painter->deviceTransform().mapRect(deviceRect);
    out = image->copy(mapped).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return !out.isNull();
}

QImage* ImageOf(HBITMAP bitmap)
{
    Bitmap* b = Lookup<Bitmap>(bitmap);
    return b ? &b->Image() : nullptr;
}

bool IsBottomUp(HBITMAP bitmap)
{
    Bitmap* b = Lookup<Bitmap>(bitmap);
    return b && b->bottomUp;
}

int BitsPerPixel(HBITMAP bitmap)
{
    Bitmap* b = Lookup<Bitmap>(bitmap);
    return b ? b->bpp : 0;
}

HBITMAP BitmapFromImage(const QImage& image)
{
    auto* b = new Bitmap;
    switch (image.format()) {
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
        b->bpp = 24;
        b->Image() = image.convertToFormat(QImage::Format_BGR888);
        break;
    case QImage::Format_RGB555:
        b->bpp = 16;
        b->Image() = image.copy();
        break;
    default:
        b->bpp = 32;
        b->Image() = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        break;
    }
    // A private copy: the bitmap never shares its pixels with the caller's image.
    b->Image().detach();
    if (b->Image().constBits() == image.constBits()) {
        b->Image() = b->Image().copy();
    }
    Register(b);
    return b;
}

QImage PictureOf(HBITMAP bitmap)
{
    Bitmap* b = Lookup<Bitmap>(bitmap);
    if (!b || b->Image().isNull()) {
        return QImage();
    }
    return PictureRegion(b, QRect(QPoint(0, 0), b->Image().size()));
}

} // namespace Gdi

using namespace Gdi;

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    if (nWidth < 0 || nHeight < 0 || nPlanes > 1 || nBitCount > 32) {
        return nullptr;
    }
    int bpp = nBitCount == 24 || nBitCount == 16 ? static_cast<int>(nBitCount) : 32;
    Bitmap* b = NewBitmap(nWidth, nHeight, bpp);
    if (!b) {
        return nullptr;
    }
    if (nBitCount == 1) {
        b->bpp = 1;
    }
    if (lpBits && !b->Image().isNull()) {
        // Device-dependent bitmap rows are padded to 2 bytes.
        const int stride = ((nWidth * static_cast<int>(nBitCount) + 15) / 16) * 2;
        const auto* src = static_cast<const BYTE*>(lpBits);
        for (int y = 0; y < nHeight; ++y) {
            const BYTE* line = src + static_cast<size_t>(y) * stride;
            if (nBitCount == 1) {
                auto* dst = reinterpret_cast<QRgb*>(b->Image().scanLine(y));
                for (int x = 0; x < nWidth; ++x) {
                    dst[x] = ((line[x / 8] >> (7 - (x & 7))) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
                }
            } else if (nBitCount == 32 || nBitCount == 24 || nBitCount == 16) {
                std::memcpy(b->Image().scanLine(y), line, static_cast<size_t>(nWidth * (nBitCount / 8)));
            }
        }
    }
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy)
{
    if (cx < 0 || cy < 0) {
        return nullptr;
    }
    return NewBitmap(cx, cy, 32);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD offset)
{
    return Gdi::NewDibSection(pbmi, usage, ppvBits, hSection, offset, true, true);
}

void Gdi::FreeDibMemory::operator()(uchar* p) const
{
    if (pixelMemory) {
        Platform::X11::DeletePixelMemory(p);
    } else {
        delete[] p;
    }
}

HBITMAP Gdi::NewDibSection(const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD offset,
                           bool cleared, bool screenTarget)
{
    if (ppvBits) {
        *ppvBits = nullptr;
    }
    if (!pbmi || usage != DIB_RGB_COLORS || hSection || offset) {
        return nullptr;
    }
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    const int width = h.biWidth;
    const int height = std::abs(h.biHeight);
    const int bpp = h.biBitCount;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        (bpp != 16 && bpp != 24 && bpp != 32)) {
        return nullptr;
    }
    QImage::Format format = FormatOfBpp(bpp);
    if (h.biCompression == BI_BITFIELDS && bpp == 16) {
        DWORD masks[3];
        std::memcpy(masks, reinterpret_cast<const BYTE*>(pbmi) + h.biSize, sizeof masks);
        if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) {
            format = QImage::Format_RGB16;
        }
    } else if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) {
        return nullptr;
    }
    auto* b = new Bitmap;
    b->bpp = bpp;
    b->dibSection = true;
    b->dibHeight = h.biHeight;
    b->bottomUp = h.biHeight > 0;
    const int stride = Stride(width, bpp);
    const size_t bytes = static_cast<size_t>(stride) * height;
    // Pixel memory comes zeroed; below this size new[] is as quick and shares pages.
    constexpr size_t kPixelMemoryBytes = size_t{4} << 20;
    if (screenTarget && bpp == 32 && bytes >= kPixelMemoryBytes) {
        b->memory = std::unique_ptr<uchar[], FreeDibMemory>(
            static_cast<uchar*>(Platform::X11::NewPixelMemory(bytes)), FreeDibMemory{true});
    } else {
        b->memory.reset(cleared ? new (std::nothrow) uchar[bytes]() : new (std::nothrow) uchar[bytes]);
    }
    if (!b->memory) {
        delete b;
        return nullptr;
    }
    b->Image() = QImage(b->memory.get(), width, height, stride, format);
    Register(b);
    if (ppvBits) {
        *ppvBits = b->memory.get();
    }
    return b;
}

HBITMAP CreateDIBSectionOver(const BITMAPINFO* pbmi, void* bits)
{
    if (!pbmi || !bits) {
        return nullptr;
    }
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    const int width = h.biWidth;
    const int height = std::abs(h.biHeight);
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || width <= 0 || height <= 0 || width > 32767 ||
        height > 32767) {
        return nullptr;
    }
    auto* b = new Bitmap;
    b->bpp = 32;
    b->dibSection = true;
    b->dibHeight = h.biHeight;
    b->bottomUp = h.biHeight > 0;
    b->outsideMemory = static_cast<uchar*>(bits);
    b->Image() = QImage(b->outsideMemory, width, height, width * 4, FormatOfBpp(32));
    Register(b);
    return b;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage)
{
    if (!pbmih) {
        return nullptr;
    }
    HBITMAP bm = CreateCompatibleBitmap(hdc, pbmih->biWidth, std::abs(pbmih->biHeight));
    if (bm && (flInit & CBM_INIT) && pjBits && pbmi) {
        SetDIBits(hdc, bm, 0, static_cast<UINT>(std::abs(pbmi->bmiHeader.biHeight)), pjBits, pbmi, iUsage);
    }
    return bm;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    (void)hdc;
    Bitmap* b = Lookup<Bitmap>(hbm);
    if (!b || !lpbmi || usage != DIB_RGB_COLORS) {
        return 0;
    }
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    const int bmWidth = b->Image().width();
    const int bmHeight = b->Image().height();
    if (!lpvBits) {
        if (h.biBitCount == 0) {
            h.biWidth = bmWidth;
            h.biHeight = b->dibSection ? b->dibHeight : bmHeight;
            h.biPlanes = 1;
            h.biBitCount = static_cast<WORD>(b->bpp == 1 ? 1 : b->bpp);
            h.biCompression = BI_RGB;
            h.biClrUsed = 0;
        }
        h.biSizeImage = static_cast<DWORD>(Stride(h.biWidth, h.biBitCount) * std::abs(h.biHeight));
        return bmHeight > 0 ? bmHeight : 1;
    }
    const int bpp = h.biBitCount;
    if ((bpp != 32 && bpp != 24 && bpp != 16) || h.biCompression != BI_RGB || h.biWidth <= 0 ||
        h.biHeight == 0) {
        return 0;
    }
    const int dibHeight = std::abs(h.biHeight);
    const bool bottomUp = h.biHeight > 0;
    const int stride = Stride(h.biWidth, bpp);
    const int columns = std::min(h.biWidth, bmWidth);
    auto* out = static_cast<BYTE*>(lpvBits);
    int copied = 0;
    const QImage& stored = static_cast<const Bitmap*>(b)->Image();
    if (bpp == 32 && b->bpp == 32 && h.biWidth == bmWidth &&
        stored.format() == QImage::Format_ARGB32_Premultiplied) {
        // Whole 32-bit rows read as they are stored, in the order the caller's rows lie: what
        // the pixel loop below gives for them, without a copy of the whole picture first.
        const int first = static_cast<int>(std::min<UINT>(start, UINT(dibHeight)));
        const int last = static_cast<int>(std::min<UINT>(start + cLines, UINT(dibHeight))); // exclusive
        // Memory rows first..last-1 of the caller are picture rows counted down (bottom-up) or up.
        const int lowPicture = bottomUp ? dibHeight - last : first;
        const int highPicture = bottomUp ? dibHeight - 1 - first : last - 1;
        const int fromPicture = std::max(lowPicture, 0), toPicture = std::min(highPicture, bmHeight - 1);
        if (toPicture >= fromPicture) {
            const int count = toPicture - fromPicture + 1;
            // The caller's row of the first picture row copied, and the step between rows.
            const int firstMemory = bottomUp ? dibHeight - 1 - fromPicture : fromPicture;
            const ptrdiff_t outStep = bottomUp ? -ptrdiff_t(stride) : ptrdiff_t(stride);
            const int storedFirst = b->bottomUp ? bmHeight - 1 - fromPicture : fromPicture;
            const ptrdiff_t inStep =
                b->bottomUp ? -ptrdiff_t(stored.bytesPerLine()) : ptrdiff_t(stored.bytesPerLine());
            CopyRows(out + static_cast<ptrdiff_t>(firstMemory - first) * stride, outStep,
                     stored.constScanLine(storedFirst), inStep, static_cast<size_t>(stride), count);
            copied = count;
        }
        return copied;
    }
    QImage picture = PictureOf(hbm);
    for (UINT k = 0; k < cLines; ++k) {
        int memoryRow = static_cast<int>(start + k);
        if (memoryRow >= dibHeight) {
            break;
        }
        int pictureRow = bottomUp ? dibHeight - 1 - memoryRow : memoryRow;
        if (pictureRow < 0 || pictureRow >= bmHeight) {
            continue;
        }
        BYTE* line = out + static_cast<size_t>(k) * stride;
        std::memset(line, 0, static_cast<size_t>(stride));
        const auto* px = reinterpret_cast<const QRgb*>(picture.constScanLine(pictureRow));
        for (int x = 0; x < columns; ++x) {
            QRgb v = px[x];
            switch (bpp) {
            case 32:
                // A bitmap without alpha of its own reads back with 0 in the fourth byte.
                v = b->bpp == 32 ? v : (v & 0x00FFFFFFu);
                std::memcpy(line + x * 4, &v, 4);
                break;
            case 24:
                line[x * 3] = static_cast<BYTE>(qBlue(v));
                line[x * 3 + 1] = static_cast<BYTE>(qGreen(v));
                line[x * 3 + 2] = static_cast<BYTE>(qRed(v));
                break;
            case 16: {
                auto w =
                    static_cast<WORD>(((qRed(v) >> 3) << 10) | ((qGreen(v) >> 3) << 5) | (qBlue(v) >> 3));
                line[x * 2] = static_cast<BYTE>(w & 0xFF);
                line[x * 2 + 1] = static_cast<BYTE>(w >> 8);
                break;
            }
            }
        }
        ++copied;
    }
    return copied;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse)
{
    (void)hdc;
    Bitmap* b = Lookup<Bitmap>(hbm);
    if (!b || !lpbmi || !lpBits || ColorUse != DIB_RGB_COLORS || cLines == 0) {
        return 0;
    }
    const int dibHeight = DibHeight(lpbmi);
    if (start >= static_cast<UINT>(dibHeight)) {
        return 0;
    }
    const int lines = static_cast<int>(std::min<UINT>(cLines, static_cast<UINT>(dibHeight) - start));
    QImage strip;
    if (!DecodeDib(lpbmi, lpBits, lines, strip)) {
        return 0;
    }
    if (DibBottomUp(lpbmi)) {
        // Memory rows start..start+lines-1 counted from the bottom.
        strip = strip.mirrored(false, true);
        StoreRows(b, strip, 0, dibHeight - static_cast<int>(start) - lines);
    } else {
        StoreRows(b, strip, 0, static_cast<int>(start));
    }
    return lines;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !lpbmi || !lpvBits || ColorUse != DIB_RGB_COLORS || cLines == 0 || w == 0 || h == 0) {
        return 0;
    }
    const int dibHeight = DibHeight(lpbmi);
    const int lines =
        static_cast<int>(std::min<long long>(cLines, static_cast<long long>(dibHeight) - StartScan));
    if (lines <= 0) {
        return 0;
    }
    QImage strip;
    if (!DecodeDib(lpbmi, lpvBits, lines, strip)) {
        return 0;
    }
    const int width = static_cast<int>(w), height = static_cast<int>(h);
    // Rows of the destination j = 0..h-1 and the strip rows they come from.
    int first = -1, last = -1;
    std::vector<int> rowOf(static_cast<size_t>(height), -1);
    for (int j = 0; j < height; ++j) {
        int k;
        if (DibBottomUp(lpbmi)) {
            int fromBottom = ySrc + height - 1 - j;
            k = fromBottom - static_cast<int>(StartScan);
        } else {
            k = ySrc + j - static_cast<int>(StartScan);
        }
        if (k >= 0 && k < lines) {
            rowOf[static_cast<size_t>(j)] = k;
            if (first < 0) {
                first = j;
            }
            last = j;
        }
    }
    if (first < 0) {
        return lines;
    }
    const int x0 = std::max(0, xSrc);
    const int columns = std::min(width - (x0 - xSrc), strip.width() - x0);
    if (columns <= 0) {
        return lines;
    }
    QImage part(columns, last - first + 1, QImage::Format_ARGB32_Premultiplied);
    for (int j = first; j <= last; ++j) {
        std::memcpy(part.scanLine(j - first),
                    reinterpret_cast<const QRgb*>(strip.constScanLine(rowOf[static_cast<size_t>(j)])) + x0,
                    static_cast<size_t>(columns) * 4);
    }
    Operation op;
    Put(hdc, xDest + (x0 - xSrc), yDest + first, part, op);
    return lines;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                  DWORD rop)
{
    HDC__* dc = LookupDC(hdc);
    QImage picture;
    if (!dc || iUsage != DIB_RGB_COLORS || !DecodePicture(lpbmi, lpBits, picture)) {
        return 0;
    }
    bool mirrorH = (DestWidth < 0) != (SrcWidth < 0);
    bool mirrorV = (DestHeight < 0) != (SrcHeight < 0);
    int wd = std::abs(DestWidth), hd = std::abs(DestHeight);
    int ws = std::abs(SrcWidth), hs = std::abs(SrcHeight);
    if (DestWidth < 0) {
        xDest += DestWidth + 1;
    }
    if (DestHeight < 0) {
        yDest += DestHeight + 1;
    }
    if (SrcWidth < 0) {
        xSrc += SrcWidth + 1;
    }
    if (SrcHeight < 0) {
        ySrc += SrcHeight + 1;
    }
    if (wd == 0 || hd == 0 || ws == 0 || hs == 0) {
        return 0;
    }
    int top = DibBottomUp(lpbmi) ? picture.height() - ySrc - hs : ySrc;
    QImage part = picture.copy(xSrc, top, ws, hs);
    if (part.width() != wd || part.height() != hd) {
        part = part.scaled(wd, hd, Qt::IgnoreAspectRatio,
                           dc->state.stretchMode == HALFTONE ? Qt::SmoothTransformation
                                                             : Qt::FastTransformation);
    }
    if (mirrorH || mirrorV) {
        part = part.mirrored(mirrorH, mirrorV);
    }
    Operation op;
    op.rop = rop;
    return Put(hdc, xDest, yDest, part, op) ? hd : 0;
}

namespace {

// A plain copy between two 32-bit bitmaps of memory DCs without clip, row by row: what Transfer
// gives for it (each pixel the source's), without reading the rectangle into an image first and
// writing it pixel by pixel. False (nothing copied) when it needs the general path: a source
// rectangle reaching off its bitmap (read as zero there), one bitmap for both, other formats.
bool CopyBitmapRows(HDC__* dst, int x, int y, int cx, int cy, HDC__* src, int xs, int ys)
{
    if (src->screen || src->painter || dst->painter || dst->state.clip) {
        return false;
    }
    Bitmap* from = src->state.bitmap;
    Bitmap* to = dst->state.bitmap;
    if (!from || !to || from == to || from->bpp != 32 || to->bpp != 32 || from->Image().isNull() ||
        to->Image().isNull() || from->Image().format() != QImage::Format_ARGB32_Premultiplied ||
        to->Image().format() != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    const QRect source(QPoint(xs, ys) + DeviceOffset(src), QSize(cx, cy));
    if (!QRect(QPoint(0, 0), from->Image().size()).contains(source)) {
        return false;
    }
    const QPoint at = QPoint(x, y) + DeviceOffset(dst);
    const QRect target = QRect(at, QSize(cx, cy)).intersected(QRect(QPoint(0, 0), to->Image().size()));
    if (target.isEmpty()) {
        return true;
    }
    const QImage& in = static_cast<const Bitmap*>(from)->Image();
    QImage& out = to->Image();
    const int inHeight = in.height(), outHeight = out.height();
    for (int row = target.top(); row <= target.bottom(); ++row) {
        const int sourceRow = source.top() + (row - at.y());
        const uchar* line = in.constScanLine(from->bottomUp ? inHeight - 1 - sourceRow : sourceRow);
        uchar* into = out.scanLine(to->bottomUp ? outHeight - 1 - row : row);
        std::memcpy(into + static_cast<size_t>(target.left()) * 4,
                    line + static_cast<size_t>(source.left() + (target.left() - at.x())) * 4,
                    static_cast<size_t>(target.width()) * 4);
    }
    return true;
}

} // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    rop &= ~CAPTUREBLT;
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT || rop == PATINVERT) {
        return PatBlt(hdc, x, y, cx, cy, rop);
    }
    if (rop == SRCCOPY && cx > 0 && cy > 0) {
        // Screen grabs (every frame of a recording) go straight into the bitmap's pixels.
        HDC__* src = LookupDC(hdcSrc);
        HDC__* dst = LookupDC(hdc);
        if (src && dst && src->screen && !dst->painter) {
            bool done = false;
            const QPoint from = QPoint(x1, y1) + DeviceOffset(src);
            const bool copied = CopyScreenInto(dst, x, y, cx, cy, from.x(), from.y(), done);
            if (done) {
                return copied ? TRUE : FALSE;
            }
        }
        if (src && dst && CopyBitmapRows(dst, x, y, cx, cy, src, x1, y1)) {
            return TRUE;
        }
    }
    Operation op;
    op.rop = rop;
    return Transfer(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, op, false);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop)
{
    rop &= ~CAPTUREBLT;
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT || rop == PATINVERT) {
        return PatBlt(hdcDest, xDest, yDest, wDest, hDest, rop);
    }
    Operation op;
    op.rop = rop;
    return Transfer(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, op, false);
}

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn)
{
    // Negative sizes and sources reaching outside their surface are refused, as GDI does.
    if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0 || ftn.BlendOp != AC_SRC_OVER) {
        return FALSE;
    }
    Operation op;
    op.mode = Mode::Alpha;
    op.blend = ftn;
    return Transfer(hdcDest, xoriginDest, yoriginDest, wDest, hDest, hdcSrc, xoriginSrc, yoriginSrc, wSrc,
                    hSrc, op, true);
}

BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                    int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent)
{
    if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) {
        return FALSE;
    }
    Operation op;
    op.mode = Mode::Key;
    op.key = qRgb(GetRValue(crTransparent), GetGValue(crTransparent), GetBValue(crTransparent));
    return Transfer(hdcDest, xoriginDest, yoriginDest, wDest, hDest, hdcSrc, xoriginSrc, yoriginSrc, wSrc,
                    hSrc, op, true);
}
