#include "capture/CaptureFileNames.h"

#include "foundation/FileHelpers.h"
#include "foundation/StringHelpers.h"

#include "platform/vcl/SysUtils.h"

#include <algorithm>

UnicodeString FormatByteSize(uint64_t bytes)
{
    static const char16_t* const units[] = {u"Bytes", u"KB", u"MB", u"GB"};
    // The integer part of log base 1024, counted without floating point so that exact powers of
    // 1024 never fall to the unit below.
    int index = 0;
    while (index < 3 && bytes >= (uint64_t(1) << (10 * (index + 1)))) {
        ++index;
    }
    const double value = double(bytes) / double(uint64_t(1) << (10 * index));
    return FormatFloat(u"0.00 ", value) + units[index];
}

UnicodeString MakeUniqueFileName(const UnicodeString& folder, const UnicodeString& name,
                                 const UnicodeString& extension)
{
    const UnicodeString base = folder.IsEmpty() ? folder : IncludeTrailingPathDelimiter(folder);
    for (int i = 1; i <= 999; ++i) {
        const UnicodeString candidate = base + name + u"_" + REZOVUZI::LongToStr(i, 3) + extension;
        if (REZOVUZI::FileExists(candidate) == 0) {
            return candidate;
        }
    }
    return {};
}

UnicodeString CapturePlayableFile(const UnicodeString& output)
{
    if (REZOVUZI::FileExists(output) != 2) {
        return output;
    }
    const UnicodeString folder = IncludeTrailingPathDelimiter(output);
    for (const char16_t* stream : {u"VIDEO_TS/VTS_01_1.VOB", u"BDMV/STREAM/00000.m2ts"}) {
        if (REZOVUZI::FileExists(folder + stream) == 1) {
            return folder + stream;
        }
    }
    return output;
}

uint64_t CaptureOutputSize(const UnicodeString& output)
{
    switch (REZOVUZI::FileExists(output)) {
    case 1:
        return uint64_t(std::max<int64_t>(REZOVUZI::FileSize(output), 0));
    case 2:
        return REZOVUZI::DirectorySize(output);
    default:
        return 0;
    }
}
