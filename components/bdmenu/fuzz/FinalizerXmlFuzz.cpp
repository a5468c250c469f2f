// Reads arbitrary bytes as a finalizer XML text, as the menu finalizer object loads it, and
// writes out the stream files it assembled.

#include "components/bdmenu/CMenuFinalizer.h"

#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BluRayMenu::CMenuFinalizer finalizer;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (finalizer.LoadXml(Platform::Utf8ToUtf16(text))) {
        for (const CM2TSMenuFile& file : finalizer.GetFiles()) {
            file.WriteToBuffer();
        }
    }
    return 0;
}
