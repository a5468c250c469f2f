// The input, split at NUL bytes into arguments (UTF-8), as Capstow's command line: the switches
// its main window takes from it, the name of the calling program's shared memory, and the
// hand-back text of those arguments taken as captured files, read back as the editor reads
// the mapping (one name a line). The memory's name is bare or empty, the text with its NUL fits
// the mapping, and the names read back are the first films whole, in their order.

#include "capstow/CapstowSettings.h"
#include "capstow/CapturedFilmList.h"
#include "capstow/HandBackCapturedFiles.h"

#include "platform/vcl/Classes.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<UnicodeString> arguments;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty() && arguments.size() < 64) {
        const size_t end = rest.find('\0');
        arguments.emplace_back(Platform::Utf8ToUtf16(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const CapstowOptions options = ParseCapstowCommandLine(arguments);
    if (options.deinterlaceMode < 0 || options.deinterlaceMode > 2) {
        std::abort();
    }
    const UnicodeString memory = CapstowShareMemoryName(arguments);
    if (!memory.IsEmpty() && !IsBareFileName(memory)) {
        std::abort();
    }

    CapturedFilmList films;
    for (const UnicodeString& argument : arguments) {
        films.AddFilm(argument);
    }
    const UnicodeString text = HandBackText(films, [](const UnicodeString&) { return true; });
    if (text.Length() + 1 > kHandBackMappingUnits) {
        std::abort();
    }
    TStringList lines;
    lines.SetText(text);
    // Names holding no line break come back one a line, the earliest films first.
    int line = 0;
    for (const UnicodeString& argument : arguments) {
        if (line >= lines.Count()) {
            break;
        }
        if (argument.IsEmpty()) {
            continue;
        }
        const std::u16string& name = argument.Std();
        if (name.find_first_of(u"\r\n") != std::u16string::npos) {
            break;
        }
        if (lines.Strings(line) != argument) {
            std::abort();
        }
        ++line;
    }
    return 0;
}
