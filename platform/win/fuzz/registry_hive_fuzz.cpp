// Parses the input as a registry hive file, the way every process reads the hive when it opens
// the registry. A hive that parses must write a text that parses again to the same text, so a
// value never changes on its way through a save.

#include "platform/win/RegistryHive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Platform::RegistryHive hive;
    std::string error;
    if (!hive.Parse(std::string_view(reinterpret_cast<const char*>(data), size), error)) {
        if (hive.RootCount() != 0 || error.empty()) {
            std::abort();
        }
        return 0;
    }
    const std::string text = hive.Write();
    Platform::RegistryHive again;
    if (!again.Parse(text, error) || again.Write() != text) {
        std::abort();
    }
    return 0;
}
