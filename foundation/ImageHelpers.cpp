/*
 * Converts pictures between class-library bitmaps, raw pixel buffers, SAFEARRAYs and JPEG or PNG
 * file bytes, and does small colour arithmetic. Bitmap pixels are read through ReadPixels, and
 * Bgra32Size vets the dimensions before a pixel buffer or array is allocated. JPEG and PNG go
 * through a graphic object and a memory stream; StreamBytes copies encoded bytes out and
 * GraphicToBitmap loads them back. Failures come back as null or false, and ownership passes to
 * the caller only at the final return.
 */
#include "foundation/ImageHelpers.h"

#include "foundation/BitmapLayout.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/PngImage.h"
#include "platform/win/gdi/WinGdi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace REZOVUZI {

namespace {

// Channel plus delta can leave the byte range on either side: 200 + 100 = 300 gives 255, and 40 -
// 100 = -60 gives 0.
int Clamp(long value)
{
    return static_cast<int>(std::clamp<long>(value, 0, 255));
}

// Red is the lowest byte of a TColor, then green, then blue: 0x00FF8040 splits into red 0x40,
// green 0x80 and blue 0xFF.
int Red(int rgb)
{
    return rgb & 0xFF;
}
int Green(int rgb)
{
    return (rgb >> 8) & 0xFF;
}
int Blue(int rgb)
{
    return (rgb >> 16) & 0xFF;
}
// Channels must already lie in 0..255, since a larger one would spill into its neighbour's byte.
TColor Rgb(int r, int g, int b)
{
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

using BitmapLayout::BottomUpHeader;

// Reads the bitmap's pixels into bytes, which holds width x 4 x height bytes.
bool ReadPixels(TBitmap* bitmap, unsigned char* bytes)
{
    const int width = bitmap->Width();
    const int height = bitmap->Height();
    BITMAPINFO info = BottomUpHeader(width, height);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBits converts whatever format the bitmap has into the layout the header asks for and
    // returns the number of rows copied, so fewer rows than the height count as failure.
    const int lines =
        GetDIBits(dc, bitmap->Handle(), 0, static_cast<UINT>(height), bytes, &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    return lines == height;
}

// A copy of the stream's bytes in a new buffer; size receives their count.
unsigned char* StreamBytes(TMemoryStream& stream, long& size)
{
    const int64_t count = stream.Size();
    if (count <= 0 || count > std::numeric_limits<LONG>::max()) {
        return nullptr;
    }
    auto* bytes = new (std::nothrow) unsigned char[static_cast<size_t>(count)];
    if (!bytes) {
        return nullptr;
    }
    // The stream frees its own memory when the caller's scope ends, so the bytes have to be copied
    // out.
    std::memcpy(bytes, stream.Memory(), static_cast<size_t>(count));
    size = static_cast<long>(count);
    return bytes;
}

// A new bitmap from the file bytes read by a graphic of type G; null when they do not read.
template <class G> TBitmap* GraphicToBitmap(unsigned char* data, long size)
{
    if (!data || size <= 0) {
        return nullptr;
    }
    try {
        TMemoryStream stream;
        stream.Write(data, static_cast<int>(size));
        // Writing leaves the position at the end; without this seek the graphic would start
        // loading after the last byte.
        stream.Seek(0, soBeginning);
        G graphic;
        graphic.LoadFromStream(&stream);
        // Held by a unique_ptr so that an exception from Assign frees the bitmap before null is
        // returned.
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(&graphic);
        return bitmap.release();
    } catch (const Exception&) {
        return nullptr;
    }
}

} // namespace

TColor ColorChannelsChange(TColor color, long delta)
{
    return ColorChannelsChange(color, delta, delta, delta);
}

TColor ColorChannelsChange(TColor color, long deltaRed, long deltaGreen, long deltaBlue)
{
    // System colours carry an index rather than channels, so they are resolved before the bytes
    // are taken apart.
    const int rgb = ColorToRGB(color);
    return Rgb(Clamp(Red(rgb) + deltaRed), Clamp(Green(rgb) + deltaGreen), Clamp(Blue(rgb) + deltaBlue));
}

TColor ColorChannelsCombine(TColor a, TColor b)
{
    const int x = ColorToRGB(a);
    const int y = ColorToRGB(b);
    return Rgb((Red(x) + Red(y)) / 2, (Green(x) + Green(y)) / 2, (Blue(x) + Blue(y)) / 2);
}

bool GetImageSize(SAFEARRAY* image, long& width, long& height)
{
    if (!image) {
        return false;
    }
    LONG lower = 0;
    LONG upper = 0;
    if (FAILED(SafeArrayGetLBound(image, 2, &lower)) || FAILED(SafeArrayGetUBound(image, 2, &upper))) {
        return false;
    }
    // Both bounds are inclusive: 0 to 639 gives 640. The outputs are written only after all four
    // bounds have been read, so a failure leaves them unchanged.
    const long w = static_cast<long>(upper) - lower + 1;
    if (FAILED(SafeArrayGetLBound(image, 3, &lower)) || FAILED(SafeArrayGetUBound(image, 3, &upper))) {
        return false;
    }
    width = w;
    height = static_cast<long>(upper) - lower + 1;
    return true;
}

SAFEARRAY* CreateImageSafeArray(long width, long height)
{
    if (BitmapLayout::Bgra32Size(width, height) == 0) {
        return nullptr;
    }
    // The first dimension varies fastest in a SAFEARRAY's memory, so the 4 bytes of a pixel lie
    // together, then the pixels of a row, then the rows. This order is what lets ReadPixels fill
    // the data directly.
    SAFEARRAYBOUND bounds[3] = {{4, 0}, {static_cast<ULONG>(width), 0}, {static_cast<ULONG>(height), 0}};
    return SafeArrayCreate(VT_UI1, 3, bounds);
}

unsigned char* BitmapToByteArray(TBitmap* bitmap)
{
    if (!bitmap) {
        return nullptr;
    }
    const LONG size = BitmapLayout::Bgra32Size(bitmap->Width(), bitmap->Height());
    if (size == 0) {
        return nullptr;
    }
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[static_cast<size_t>(size)]);
    if (!bytes || !ReadPixels(bitmap, bytes.get())) {
        return nullptr;
    }
    return bytes.release();
}

SAFEARRAY* BitmapToSafeArray(TBitmap* bitmap)
{
    if (!bitmap) {
        return nullptr;
    }
    SAFEARRAY* image = CreateImageSafeArray(bitmap->Width(), bitmap->Height());
    if (!image) {
        return nullptr;
    }
    void* data = nullptr;
    bool read = false;
    if (SUCCEEDED(SafeArrayAccessData(image, &data))) {
        read = ReadPixels(bitmap, static_cast<unsigned char*>(data));
        // Must come before SafeArrayDestroy, which refuses an array that is still locked.
        SafeArrayUnaccessData(image);
    }
    if (!read) {
        SafeArrayDestroy(image);
        return nullptr;
    }
    return image;
}

TBitmap* SafeArrayToBitmap(SAFEARRAY* image)
{
    long width = 0;
    long height = 0;
    if (!GetImageSize(image, width, height)) {
        return nullptr;
    }
    // The array comes from outside: its data must hold all the pixels its bounds promise, else
    // the copy would read past its end.
    const LONG size = BitmapLayout::Bgra32Size(width, height);
    // Starting from the element size makes the product a byte count. A 4 x 2 x 2 array of bytes
    // gives 1 * 4 * 2 * 2 = 16, just enough for 2 x 2 pixels; with a first dimension of 3 it gives
    // 12 and is refused.
    int64_t elements = SafeArrayGetElemsize(image);
    for (UINT dim = 1; dim <= SafeArrayGetDim(image); ++dim) {
        LONG lower = 0;
        LONG upper = 0;
        SafeArrayGetLBound(image, dim, &lower);
        SafeArrayGetUBound(image, dim, &upper);
        // An empty dimension, whose upper bound is below its lower one, counts as 0 and makes the
        // whole array too small.
        elements *= std::max<int64_t>(0, static_cast<int64_t>(upper) - lower + 1);
    }
    if (size == 0 || elements < size) {
        return nullptr;
    }
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(image, &data))) {
        return nullptr;
    }
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(static_cast<int>(width), static_cast<int>(height));
    BITMAPINFO info = BottomUpHeader(width, height);
    SetDIBitsToDevice(bitmap->Canvas()->Handle(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height),
                      0, 0, 0, static_cast<UINT>(height), data, &info, DIB_RGB_COLORS);
    SafeArrayUnaccessData(image);
    return bitmap.release();
}

unsigned char* BitmapToJpeg(TBitmap* bitmap, long& size)
{
    if (!bitmap) {
        return nullptr;
    }
    try {
        TJPEGImage jpeg;
        jpeg.Assign(bitmap);
        // The quality has to be set before Compress, which encodes with it.
        jpeg.SetCompressionQuality(85);
        jpeg.Compress();
        TMemoryStream stream;
        jpeg.SaveToStream(&stream);
        return StreamBytes(stream, size);
    } catch (const Exception&) {
        return nullptr;
    }
}

TBitmap* JpegToBitmap(unsigned char* data, long size)
{
    return GraphicToBitmap<TJPEGImage>(data, size);
}

unsigned char* BitmapToPNG(TBitmap* bitmap, long& size, int compressionLevel)
{
    if (!bitmap) {
        return nullptr;
    }
    try {
        TPngImage png;
        png.Assign(bitmap);
        png.SetCompressionLevel(compressionLevel);
        TMemoryStream stream;
        png.SaveToStream(&stream);
        return StreamBytes(stream, size);
    } catch (const Exception&) {
        return nullptr;
    }
}

TBitmap* PNGToBitmap(unsigned char* data, long size)
{
    // TPngImage's loader decides what is readable; an Exception it raises becomes null in
    // GraphicToBitmap.
    return GraphicToBitmap<TPngImage>(data, size);
}

} // namespace REZOVUZI
