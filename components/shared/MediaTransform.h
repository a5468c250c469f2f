#pragma once

// Turns video frames of the media frame component into 32-bit ARGB GDI+ bitmaps, and makes
// blank 32-bit frames. One object per thread; COM is initialised by the caller.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"

struct IQivVideoFormat;
struct IQivVideoFrameTransform;

namespace Gdiplus {
class Bitmap;
}

namespace BluRayMenu {

class MediaTransform
{
public:
    MediaTransform();
    MediaTransform(const MediaTransform&) = delete;
    MediaTransform& operator=(const MediaTransform&) = delete;
    virtual ~MediaTransform();

    // Creates the frame transform and the target format when missing; after one failed
    // creation it stops trying and answers false for good.
    bool EnsureObjects();
    // A new 32-bit BGRA copy of the frame (opaque unless the source had alpha).
    bool ToBgra(IUnknown* frame, IUnknown** result);
    // A new bitmap holding the frame, upright.
    bool ToBitmap(IUnknown* frame, Gdiplus::Bitmap** bitmap);
    // Copies the frame into a bitmap of the same size.
    bool ToExistingBitmap(IUnknown* frame, Gdiplus::Bitmap* bitmap);
    // A transparent black 32-bit frame; null when width or height is 1 or less, or on failure.
    static Com::ComPtr<IUnknown> NewBlankFrame(int width, int height);

private:
    bool CopyInto(IUnknown* frame, Gdiplus::Bitmap* bitmap, bool create, Gdiplus::Bitmap** created);

    Com::ComPtr<IQivVideoFormat> format_;
    Com::ComPtr<IQivVideoFrameTransform> transform_;
    bool usable_ = true;
};

} // namespace BluRayMenu
