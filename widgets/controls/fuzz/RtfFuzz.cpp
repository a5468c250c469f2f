// The RTF reader on arbitrary files: it must never read or write out of bounds, hang or leak, and
// whatever a reading met, the next reading of a small sound document starts clean and draws it.

#include "widgets/controls/Rtfparser.h"

#include "platform/vcl/Forms.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string FilePath(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/rtf-fuzz-" + std::to_string(getpid()) + "-" + name;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace

// The font library's caches, filled when the first text is measured, live until the process
// ends; the leak check at exit is not about them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->ProcessMessages();
    static const char sound[] = "{\\rtf1 sound\\par}";
    WriteFile(FilePath("sound.rtf"), reinterpret_cast<const uint8_t*>(sound), sizeof(sound) - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = FilePath("input.rtf");
    static const std::string sound = FilePath("sound.rtf");
    if (size > 1 << 16 || !WriteFile(input, data, size)) {
        return 0;
    }
    TBitmap bitmap(120, 80);
    RFTParser parser;
    uint8_t charset = 0;
    int32_t r = parser.RenderFile(bitmap.Canvas(), UnicodeString(input.c_str()), charset);
    if (parser.LastError() != 0 && r != parser.LastError()) {
        std::abort();
    }
    if (parser.RenderFile(bitmap.Canvas(), UnicodeString(sound.c_str()), charset) !=
        bitmap.Canvas()->TextHeight(u"L")) {
        std::abort();
    }
    return 0;
}
