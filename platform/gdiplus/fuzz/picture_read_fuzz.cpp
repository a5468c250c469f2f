// Reads the input as a picture file, GIF and JPEG above all, the two ways the programs read
// picture files of their users: GDI+'s Image::FromFile (thumbnails, menu pictures, movie
// library images) and the class library's JPEG picture (TJPEGImage::LoadFromStream). A picture
// that reads has a size, and reading it whole (pixel access through LockBits) stays inside it.

#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/testing/FuzzInputFile.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Jpeg.h"
#include "platform/win/WinString.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The font library's caches, filled when the class library first sets up its fonts, live until
// the process ends; the leak check at exit is not about them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
    const std::string& path = TestSupport::WriteFuzzInput("picture_read_fuzz", data, size);
    const std::u16string name = Platform::Utf8ToUtf16(path);
    std::unique_ptr<Gdiplus::Image> image(
        Gdiplus::Image::FromFile(reinterpret_cast<const WCHAR*>(name.c_str())));
    if (image) {
        const UINT width = image->GetWidth();
        const UINT height = image->GetHeight();
        if (width == 0 || height == 0) {
            std::abort();
        }
        auto* bitmap = static_cast<Gdiplus::Bitmap*>(image.get());
        Gdiplus::Rect whole(0, 0, static_cast<INT>(width), static_cast<INT>(height));
        Gdiplus::BitmapData locked{};
        if (bitmap->LockBits(&whole, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &locked) ==
            Gdiplus::Ok) {
            const auto* row = static_cast<const uint8_t*>(locked.Scan0);
            volatile uint8_t sum = 0;
            for (UINT y = 0; y < locked.Height; ++y) {
                sum = sum + row[static_cast<size_t>(y) * static_cast<size_t>(locked.Stride) +
                                static_cast<size_t>(locked.Width) * 4 - 1];
            }
            bitmap->UnlockBits(&locked);
        }
    }
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<int>(size));
    stream.SetPosition(0);
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromStream(&stream);
        if (jpeg.Width() <= 0 || jpeg.Height() <= 0) {
            std::abort();
        }
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
