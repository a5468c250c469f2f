/*
 * Converts frames with a reusable pair of COM objects, a transform and its target format, and
 * copies the pixels into GDI+ bitmaps. ToBitmap and ToExistingBitmap both end in CopyInto, which
 * reads BGRA frames directly and sends other colour spaces through ToBgra first. ToBgra makes sure
 * that the objects exist, sets the format to the size of the frame and returns a frame of its own.
 * NewBlankFrame needs none of this state. GDI+ must be running before a bitmap is made or filled.
 */
#include "components/shared/MediaTransform.h"

#include "platform/com/ComRuntime.h"
#include "platform/gdiplus/GdiPlus.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace BluRayMenu {

namespace {

// The two layouts taken as BGRA already, top-down and bottom-up. Their pixels keep the alpha they
// have; a source in another colour space is made opaque after conversion.
constexpr LONG Bgra = QivColorSpaceBGRA;
constexpr LONG BgraBottomUp = static_cast<LONG>(0x80000040u);

static_assert(std::endian::native == std::endian::little, "a BGRA pixel's alpha is its top byte");

} // namespace

MediaTransform::MediaTransform() = default;

MediaTransform::~MediaTransform() = default;

bool MediaTransform::EnsureObjects()
{
    if (!usable_) {
        return false;
    }
    // Each object is created only while its pointer is null, so later calls reuse the pair. A
    // failed creation clears usable_, and the test at the top then ends every later call without
    // another attempt.
    if (!transform_ && FAILED(CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                                               __uuidof(IQivVideoFrameTransform), transform_.PutVoid()))) {
        transform_ = nullptr;
        usable_ = false;
        return false;
    }
    if (!format_) {
        if (FAILED(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFormat),
                                    format_.PutVoid()))) {
            format_ = nullptr;
            usable_ = false;
            return false;
        }
        format_->SetDefaultProperties();
        // Set after the defaults, so that the defaults cannot replace it. Size and aspect ratio
        // are left to ToBgra, which writes them for each frame.
        format_->put_ColorSpace(Bgra);
    }
    return transform_ && format_;
}

bool MediaTransform::ToBgra(IUnknown* frame, IUnknown** result)
{
    if (!result) {
        return false;
    }
    *result = nullptr;
    Com::ComPtr<IQivUncompressedVideoFrame> source;
    if (!frame || FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), source.PutVoid())) ||
        !EnsureObjects()) {
        return false;
    }
    LONG width = 0;
    LONG height = 0;
    LONG aspectX = 0;
    LONG aspectY = 0;
    LONG colorSpace = 0;
    source->get_Width(&width);
    source->get_Height(&height);
    source->get_AspectRatioX(&aspectX);
    source->get_AspectRatioY(&aspectY);
    source->get_ColorSpace(&colorSpace);
    // The shared format still holds the values of the previous frame, so size and aspect ratio are
    // written before the format goes to the transform. The conversion thus changes the colour
    // space and does not scale.
    format_->put_Width(width);
    format_->put_Height(height);
    format_->put_AspectRatioX(aspectX);
    format_->put_AspectRatioY(aspectY);
    Com::ComPtr<IUnknown> converted;
    if (FAILED(transform_->SetVideoFormat(format_.Get())) ||
        FAILED(transform_->TransformFrame(frame, converted.Put())) || !converted) {
        return false;
    }
    // The transform can hand back the very frame it was given. It is duplicated then, because the
    // alpha step below writes into the pixels and would otherwise change the caller's frame.
    if (converted.Get() == frame) {
        Com::ComPtr<IQivMediaData> data;
        Com::ComPtr<IUnknown> copy;
        if (FAILED(converted->QueryInterface(__uuidof(IQivMediaData), data.PutVoid())) ||
            FAILED(data->CreateDuplicate(QivDuplicateAll, copy.Put())) || !copy) {
            return false;
        }
        converted = copy;
    }
    if (colorSpace != Bgra && colorSpace != BgraBottomUp) {
        // The source had no alpha: the result is fully opaque.
        Com::ComPtr<IQivUncompressedVideoFrame> picture;
        BYTE* pixels = nullptr;
        LONG size = 0;
        if (SUCCEEDED(converted->QueryInterface(__uuidof(IQivUncompressedVideoFrame), picture.PutVoid())) &&
            SUCCEEDED(picture->get_Buffer(&pixels)) && pixels && SUCCEEDED(picture->get_DataSize(&size))) {
            // The pixel count is limited by both the picture size and the buffer: 1920 by 1080
            // asks for 2,073,600 pixels, but a buffer of 4,000,000 bytes allows only 1,000,000. A
            // negative size counts as 0.
            const size_t count = std::min<size_t>(static_cast<size_t>(width) * static_cast<size_t>(height),
                                                  static_cast<size_t>(std::max<LONG>(size, 0)) / 4);
            // Four pixels (B, G, R, A in memory) at a time as one 16-byte vector, then the
            // pixels left one by one (A is a pixel's top byte).
            using Bytes16 = uint8_t __attribute__((vector_size(16)));
            const Bytes16 opaque = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
            size_t i = 0;
            // With 10 pixels this loop handles 0 to 7 in two rounds and leaves 8 and 9 to the next
            // one. Copying through memcpy keeps the access valid for a buffer of any alignment.
            for (; i + 4 <= count; i += 4) {
                Bytes16 four;
                std::memcpy(&four, pixels + i * 4, 16);
                four |= opaque;
                std::memcpy(pixels + i * 4, &four, 16);
            }
            for (; i < count; ++i) {
                uint32_t pixel;
                std::memcpy(&pixel, pixels + i * 4, 4);
                // Sets alpha and leaves the colours alone: 0x00112233 becomes 0xFF112233.
                pixel |= 0xFF000000u;
                std::memcpy(pixels + i * 4, &pixel, 4);
            }
        }
    }
    *result = converted.Detach();
    return true;
}

// Shared body of the two bitmap methods. With create set, bitmap is ignored and created must not
// be null; otherwise bitmap must already have the size of the frame and created is not used.
bool MediaTransform::CopyInto(IUnknown* frame, Gdiplus::Bitmap* bitmap, bool create,
                              Gdiplus::Bitmap** created)
{
    Com::ComPtr<IQivUncompressedVideoFrame> source;
    if (!frame || FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), source.PutVoid()))) {
        return false;
    }
    LONG colorSpace = 0;
    source->get_ColorSpace(&colorSpace);
    Com::ComPtr<IQivUncompressedVideoFrame> picture = source;
    if (colorSpace != Bgra && colorSpace != BgraBottomUp) {
        Com::ComPtr<IUnknown> converted;
        if (!ToBgra(frame, converted.Put()) ||
            FAILED(converted->QueryInterface(__uuidof(IQivUncompressedVideoFrame), picture.PutVoid()))) {
            return false;
        }
        // Read again because the converted frame may have another row order than the source, and
        // the flip at the end depends on it.
        picture->get_ColorSpace(&colorSpace);
    }
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0;
    BYTE* pixels = nullptr;
    LONG size = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    picture->get_Stride(0, &stride);
    if (FAILED(picture->get_Buffer(&pixels)) || !pixels || FAILED(picture->get_DataSize(&size)) ||
        width <= 0 || height <= 0) {
        return false;
    }
    // Owns a new bitmap until the end, so that each early return below frees it; an existing
    // bitmap stays with the caller.
    std::unique_ptr<Gdiplus::Bitmap> owned;
    if (create) {
        owned = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
        bitmap = owned.get();
    }
    // A GDI+ constructor reports failure through the status only, so a new bitmap is tested here
    // too. The size must match exactly, as the frame is neither scaled nor cropped.
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok || static_cast<LONG>(bitmap->GetWidth()) != width ||
        static_cast<LONG>(bitmap->GetHeight()) != height) {
        return false;
    }
    Gdiplus::Rect rect(0, 0, width, height);
    Gdiplus::BitmapData locked{};
    // 32bppARGB lies in memory as B, G, R, A, the same order as the frame, so whole rows can be
    // copied without touching single pixels.
    if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &locked) !=
        Gdiplus::Ok) {
        return false;
    }
    // Row by row within both buffers: a frame whose stride or buffer does not match its size
    // never writes past the bitmap or reads past the frame.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // A stride of zero or less is replaced by tightly packed rows.
    const size_t sourceStride = stride > 0 ? static_cast<size_t>(stride) : rowBytes;
    const size_t available = static_cast<size_t>(std::max<LONG>(size, 0));
    for (LONG row = 0; row < height; ++row) {
        const size_t offset = static_cast<size_t>(row) * sourceStride;
        // For a width of 100, a stride of 416 and 4000 bytes, row 9 starts at 3744 and gets the
        // last 256 of its 400 bytes; row 10 would start at 4160, so the copy stops.
        if (offset >= available) {
            break;
        }
        std::memcpy(static_cast<BYTE*>(locked.Scan0) +
                        static_cast<size_t>(row) * static_cast<size_t>(locked.Stride),
                    pixels + offset, std::min(rowBytes, available - offset));
    }
    bitmap->UnlockBits(&locked);
    // Bottom-up rows were copied in their stored order, so the picture is upside down until this
    // flip. It comes after UnlockBits because a locked bitmap cannot be changed by other GDI+
    // calls.
    if (colorSpace & QivColorSpaceBottomUp) {
        bitmap->RotateFlip(Gdiplus::RotateNoneFlipY);
    }
    if (create) {
        *created = owned.release();
    }
    return true;
}

bool MediaTransform::ToBitmap(IUnknown* frame, Gdiplus::Bitmap** bitmap)
{
    if (!bitmap) {
        return false;
    }
    *bitmap = nullptr;
    return CopyInto(frame, nullptr, true, bitmap);
}

bool MediaTransform::ToExistingBitmap(IUnknown* frame, Gdiplus::Bitmap* bitmap)
{
    return CopyInto(frame, bitmap, false, nullptr);
}

Com::ComPtr<IUnknown> MediaTransform::NewBlankFrame(int width, int height)
{
    if (width <= 1 || height <= 1) {
        return {};
    }
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                                __uuidof(IQivUncompressedVideoFrame), frame.PutVoid()))) {
        return {};
    }
    BYTE* pixels = nullptr;
    LONG size = 0;
    // The order matters: strides follow from the size and colour space, and the buffer from the
    // strides. One failed step gives up the whole frame. The aspect ratio is the pixel size
    // itself, such as 1920 to 1080.
    if (FAILED(frame->put_Height(height)) || FAILED(frame->put_Width(width)) ||
        FAILED(frame->put_AspectRatioX(width)) || FAILED(frame->put_AspectRatioY(height)) ||
        FAILED(frame->put_ColorSpace(Bgra)) || FAILED(frame->SetDefaultStrides()) ||
        FAILED(frame->AllocateBuffer(-1)) || FAILED(frame->get_Buffer(&pixels)) || !pixels ||
        FAILED(frame->get_DataSize(&size))) {
        return {};
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Clears at most what was allocated: 640 by 360 asks for 921,600 bytes, and a smaller buffer
    // limits that.
    std::memset(pixels, 0, std::min(bytes, static_cast<size_t>(std::max<LONG>(size, 0))));
    Com::ComPtr<IUnknown> result;
    frame->QueryInterface(__uuidof(IUnknown), result.PutVoid());
    return result;
}

} // namespace BluRayMenu
