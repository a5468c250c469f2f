// The capture history's path shown over a film: the input (UTF-8) as a captured file's path,
// its first two bytes the width to fit, measured one unit a character. Fitting must end with the
// first text that fits, or with the file name alone; each shortening step of the folder makes
// it shorter or ends it.

#include "capstow/CaptureHistoryManager.h"

#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const int width = data[0] | (data[1] << 8);
    const UnicodeString path(
        Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2)));
    int measured = 0;
    const auto measure = [&measured](const UnicodeString& text) {
        // Every step measures once; more steps than characters would be a loop.
        if (++measured > 4 * 4096 + 16) {
            std::abort();
        }
        return static_cast<float>(text.Length());
    };
    const UnicodeString fitted = FitPathToWidth(path, width, measure);
    const std::u16string& whole = path.Std();
    const size_t last = whole.find_last_of(u"\\/");
    const std::u16string name = last == std::u16string::npos ? whole : whole.substr(last + 1);
    if (fitted.Length() > width && fitted.Std() != name) {
        std::abort();
    }
    const std::u16string folder = last == std::u16string::npos ? std::u16string() : whole.substr(0, last + 1);
    UnicodeString step(folder);
    for (int i = 0; !step.IsEmpty(); ++i) {
        if (i > static_cast<int>(folder.size()) + 2) {
            std::abort();
        }
        step = ShortenFolderPath(step);
    }
    return 0;
}
