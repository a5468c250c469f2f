#include "panecast/HandBack.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinKernel.h"

#include <cstring>

HandBackArguments ReadHandBackArguments(const std::vector<UnicodeString>& arguments)
{
    HandBackArguments result;
    bool folderTaken = false, mappingTaken = false;
    const UnicodeString folderSwitch = u"-folder:";
    const UnicodeString mappingSwitch = u"-sharememory:";
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
        const UnicodeString& a = *it;
        if (!folderTaken && a.Pos(folderSwitch) == 1) {
            result.Folder = a.SubString(folderSwitch.Length() + 1, a.Length());
            folderTaken = true;
        } else if (!mappingTaken && a.Pos(mappingSwitch) == 1) {
            result.MappingName = a.SubString(mappingSwitch.Length() + 1, a.Length());
            mappingTaken = !result.MappingName.IsEmpty();
        }
    }
    return result;
}

void AddSavedFile(std::vector<UnicodeString>& savedFiles, const UnicodeString& name)
{
    for (const UnicodeString& saved : savedFiles) {
        if (AnsiSameText(saved, name)) {
            return;
        }
    }
    savedFiles.push_back(name);
}

UnicodeString HandBackText(std::vector<UnicodeString>& savedFiles, int maxUnits)
{
    for (size_t i = savedFiles.size(); i-- > 0;) {
        if (!FileExists(savedFiles[i])) {
            savedFiles.erase(savedFiles.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    UnicodeString text;
    for (const UnicodeString& name : savedFiles) {
        const UnicodeString line = name + u"\r\n";
        // A name that does not fit whole is left out with all after it: the reader sees only
        // complete names.
        if (text.Length() + line.Length() > maxUnits) {
            break;
        }
        text += line;
    }
    return text;
}

bool WriteHandBack(HANDLE mapping, std::vector<UnicodeString>& savedFiles)
{
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view == nullptr) {
        return false;
    }
    const UnicodeString text = HandBackText(savedFiles);
    std::memcpy(view, text.c_str(), static_cast<size_t>(text.Length() + 1) * sizeof(char16_t));
    UnmapViewOfFile(view);
    return true;
}
