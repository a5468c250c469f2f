// Feeds the input to the picture decoding of the menu build utilities, as the bytes of an
// "IMAGE" resource reach it (copied into movable global memory and read through a stream on it),
// and, as a file name, to the media kind by extension. Every input must end without a crash, a
// leak or a hang; a picture that decodes must come back with a size and every row readable.

#include "discmenu/editor/MenuUtils.h"

#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<TBitmap> bitmap(MenuUtils::LoadImageFromBytes(data, size));
    if (bitmap) {
        if (bitmap->Width() <= 0 || bitmap->Height() <= 0) {
            __builtin_trap();
        }
        bitmap->SetPixelFormat(pf32bit);
        volatile unsigned char sink = 0;
        for (int y = 0; y < bitmap->Height(); ++y) {
            const auto* row = static_cast<const unsigned char*>(bitmap->ScanLine(y));
            sink = sink + row[4 * (bitmap->Width() - 1) + 3];
        }
    }
    const int kind = MenuUtils::GetMediaKind(UnicodeString(
        Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)).c_str()));
    if (kind != 0 && kind != 1 && kind != 2 && kind != 255) {
        __builtin_trap();
    }
    return 0;
}
