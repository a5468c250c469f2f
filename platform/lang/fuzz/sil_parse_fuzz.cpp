// Feeds arbitrary bytes to the ".sil" parser, then writes and parses the result again: a parsed
// layout must survive its own round trip unchanged.

#include "platform/lang/TsiLangFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TsiLangFile file;
    if (!file.Parse(data, size)) {
        return 0;
    }
    TsiLangFile again;
    const std::string text = file.Serialize();
    if (!again.Parse(text)) {
        std::abort();
    }
    if (again.LangNames() != file.LangNames() || again.Sections() != file.Sections()) {
        std::abort();
    }
    return 0;
}
