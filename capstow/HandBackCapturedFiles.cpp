/*
 * Joins the names into one string that is kept within the agreed size, then copies it into the
 * caller's mapping in a single step. The size check in HandBackText is therefore what bounds the
 * copy in HandBackCapturedFiles, and the two must keep using the same limit.
 */
#include "capstow/HandBackCapturedFiles.h"

#include "capture/XUQivUseful.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinKernel.h"

#include <cstring>

namespace {

void Log(const UnicodeString& text)
{
    if (XUQivUseful) {
        XUQivUseful->AddLog(text);
    }
}

// The array's size counts its closing NUL, so one is taken off: 14 units give a length of 13.
constexpr int kSwitchLength = static_cast<int>(sizeof(kShareMemorySwitch) / sizeof(char16_t)) - 1;

} // namespace

UnicodeString HandBackText(const CapturedFilmList& Films,
                           const std::function<bool(const UnicodeString& FileName)>& Exists)
{
    UnicodeString text;
    for (int32_t i = 0; i < Films.GetFilmCount(); ++i) {
        const UnicodeString name = Films.GetFilmFileName(i);
        if (name.IsEmpty() || !Exists(name)) {
            continue;
        }
        const int separator = text.IsEmpty() ? 0 : 1;
        // Counts the line feed and the closing NUL along with the names. With 500 units of text, a
        // name of 10 just fits (500 + 1 + 10 + 1 = 512) and one of 11 ends the list.
        if (text.Length() + separator + name.Length() + 1 > kHandBackMappingUnits) {
            break;
        }
        if (separator) {
            text += u"\n";
        }
        text += name;
    }
    return text;
}

void HandBackCapturedFiles(const std::vector<UnicodeString>& Arguments, const CapturedFilmList* Films)
{
    if (!Films) {
        return;
    }
    for (const UnicodeString& argument : Arguments) {
        if (argument.Length() < kSwitchLength ||
            argument.SubString(1, kSwitchLength) != UnicodeString(kShareMemorySwitch)) {
            continue;
        }
        Log(u"Write capture file list in sharememory.");
        Log(u"files count:" + IntToStr(Films->GetFilmCount()));
        // SubString counts from 1, so the mapping's name starts at character 14, right after the
        // switch.
        const UnicodeString name = argument.SubString(kSwitchLength + 1, argument.Length() - kSwitchLength);
        HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
        if (!mapping) {
            Log(u"OpenFileMapping return NULL.");
            return;
        }
        // Only the agreed size is mapped: a smaller mapping fails here instead of being written
        // past its end, and a larger one is written within its first 1,024 bytes.
        void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kHandBackMappingBytes);
        if (!view) {
            Log(u"MapViewOfFile return NULL.");
            CloseHandle(mapping);
            return;
        }
        const UnicodeString text =
            HandBackText(*Films, [](const UnicodeString& file) { return FileExists(file); });
        if (!text.IsEmpty()) {
            // The extra unit copies the string's own NUL, for which HandBackText has left room.
            std::memcpy(view, text.c_str(), (static_cast<size_t>(text.Length()) + 1) * sizeof(char16_t));
        }
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        // Only the first matching argument is served; later ones are not looked at.
        return;
    }
}
