#pragma once

// GDI+ images and bitmaps, image attributes and the image codecs (through Qt's image IO, plus
// our own GIF encoder; TIFF only where Qt has a TIFF plugin).

#include "platform/com/ComStream.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/win/gdi/WinGdi.h"

#include <memory>

namespace Gdiplus {

struct ImageData;
class Graphics;

class PLATFORM_API ImageAttributes
{
public:
    ImageAttributes() = default;
    ImageAttributes(const ImageAttributes&) = delete;
    ImageAttributes& operator=(const ImageAttributes&) = delete;
    ImageAttributes* Clone() const;

    // Colours from low to high (per channel) become transparent.
    Status SetColorKey(const Color& colorLow, const Color& colorHigh,
                       ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);
    // Each straight-alpha pixel (r, g, b, a, 1) in 0..1 is multiplied by the matrix (row vector).
    Status SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetWrapMode(WrapMode wrap, const Color& color = Color(), BOOL clamp = FALSE);
    Status GetLastStatus() const { return Ok; }

    bool hasKey = false;
    Color keyLow, keyHigh;
    bool hasMatrix = false;
    ColorMatrix matrix{};
    WrapMode wrap = WrapModeClamp;
};

class PLATFORM_API Image
{
public:
    // FromFile gives a Bitmap (or null when the file cannot be read as a picture).
    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // A picture read from the stream's position to its end (the image keeps no reference to the
    // stream); FromStream gives a Bitmap, or null when the bytes are no picture.
    static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    virtual Image* Clone() const;
    UINT GetWidth() const;
    UINT GetHeight() const;
    Status GetPhysicalDimension(SizeF* size) const;
    Status GetBounds(RectF* srcRect, Unit* srcUnit) const;
    PixelFormat GetPixelFormat() const;
    ImageType GetType() const { return ImageTypeBitmap; }
    Status GetRawFormat(GUID* format) const;
    REAL GetHorizontalResolution() const;
    REAL GetVerticalResolution() const;
    UINT GetFlags() const;
    Status RotateFlip(RotateFlipType rotateFlipType);
    // Encoder CLSIDs from GetImageEncoders; JPEG takes EncoderQuality (one Long, 0..100).
    Status Save(const WCHAR* filename, const CLSID* clsidEncoder,
                const EncoderParameters* encoderParams = nullptr);
    // Writes the encoded picture at the stream's position; a failing or short write gives
    // Win32Error.
    Status Save(IStream* stream, const CLSID* clsidEncoder, const EncoderParameters* encoderParams = nullptr);
    Image* GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, void* callback = nullptr,
                             void* callbackData = nullptr);
    // Only the orientation of JPEG files (PropertyTagOrientation) is read.
    UINT GetPropertyCount() const;
    Status GetPropertyIdList(UINT numOfProperty, PROPID* list) const;
    UINT GetPropertySize(PROPID propId) const { return GetPropertyItemSize(propId); }
    UINT GetPropertyItemSize(PROPID propId) const;
    Status GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer) const;
    Status GetLastStatus() const;

    ImageData* Data() const { return data_.get(); }

protected:
    Image();
    std::unique_ptr<ImageData> data_;
    mutable Status lastStatus_ = Ok;
};

class PLATFORM_API Bitmap : public Image
{
public:
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    // Over the caller's pixel memory (which must outlive the bitmap while it is not rotated or
    // flipped); a negative stride (rows bottom first) is copied at construction.
    Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
    Bitmap(INT width, INT height, Graphics* target);
    Bitmap(const WCHAR* filename, BOOL useIcm = FALSE);
    Bitmap(IStream* stream, BOOL useIcm = FALSE);
    // A copy of the GDI bitmap's pixels as 32bppRGB (24 bits give 24bppRGB).
    Bitmap(HBITMAP hbm, HPALETTE hpal);
    ~Bitmap() override;

    static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromHBITMAP(HBITMAP hbm, HPALETTE hpal);

    Image* Clone() const override;
    Bitmap* Clone(const Rect& rect, PixelFormat format) const;
    Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format) const;
    Bitmap* Clone(const RectF& rect, PixelFormat format) const;
    // A new 32-bit GDI bitmap of the picture composed over the background colour.
    Status GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn);
    // One lock at a time. The pixels are the bitmap's own memory when the format is the
    // bitmap's, otherwise a converted copy written back on unlock (with ImageLockModeWrite).
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedBitmapData);
    Status UnlockBits(BitmapData* lockedBitmapData);
    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);
    Status SetResolution(REAL xdpi, REAL ydpi);

protected:
    Bitmap();
};

// Codec tables: sizes, then the entries with their texts in the same buffer.
PLATFORM_API Status GetImageEncodersSize(UINT* numEncoders, UINT* size);
PLATFORM_API Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
PLATFORM_API Status GetImageDecodersSize(UINT* numDecoders, UINT* size);
PLATFORM_API Status GetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders);
// The usual helper: the encoder of a MIME type ("image/png"); its index, -1 when none.
PLATFORM_API int GetEncoderClsid(const WCHAR* mimeType, CLSID* clsid);

// Parameters and formats.
PLATFORM_API extern const GUID EncoderQuality;
PLATFORM_API extern const GUID ImageFormatBMP;
PLATFORM_API extern const GUID ImageFormatMemoryBMP;
PLATFORM_API extern const GUID ImageFormatJPEG;
PLATFORM_API extern const GUID ImageFormatGIF;
PLATFORM_API extern const GUID ImageFormatPNG;
PLATFORM_API extern const GUID ImageFormatTIFF;
PLATFORM_API extern const GUID ImageFormatIcon;

} // namespace Gdiplus
