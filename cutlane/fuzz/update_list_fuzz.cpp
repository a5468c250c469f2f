// Feeds the input to the update list's path as a downloaded list takes it: inflated (zlib, the
// inflated size bounded), decoded as UTF-8 and searched for a newer version of the program.
// Every input must end without a crash, a leak or a hang, and never inflate past the bound.

#include "cutlane/UpdateCheck.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Classes.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    if (!initialised || size > (1u << 20)) {
        return 0;
    }
    TMemoryStream downloaded;
    downloaded.Write(data, static_cast<int>(size));
    downloaded.SetPosition(0);
    TMemoryStream inflated;
    // A small bound keeps each run short; the check itself allows more.
    constexpr int64_t kBound = 256 * 1024;
    const bool whole = XU_Useful::DecompressStream(&downloaded, &inflated, kBound);
    if (inflated.Size() > kBound) {
        std::abort();
    }
    if (!whole) {
        return 0;
    }
    const std::string bytes(static_cast<const char*>(inflated.Memory()),
                            static_cast<size_t>(inflated.Size()));
    const UnicodeString list(Platform::Utf8ToUtf16(bytes));
    IsUpdateInList(list, u"Cutlane", u"7.0.9.0");
    return 0;
}
