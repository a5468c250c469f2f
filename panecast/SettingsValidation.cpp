/*
 * Brings loaded settings into a usable state, changing them in place and touching the system where
 * a value calls for it: the process priority is set and folders are made on disk. Codes out of
 * range fall back one by one, but the three hotkeys stand or fall together. Both folder settings
 * go through one helper that tries the named folder, then a list of replacements, and ends at the
 * current drive. The long form of the temporary folder's path comes from the system, or from a
 * search entry by entry when the system gives none.
 */
#include "panecast/SettingsValidation.h"

#include "panecast/DataModuleQIVPCCommon.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinMoveFile.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinVersion.h"

#include <initializer_list>

namespace {

// A lone path delimiter. BuildLongPathName uses it both to join the parts it finds and to
// recognise that its walk has reached the top.
UnicodeString RootFolder()
{
    UnicodeString root;
    root += PathDelim;
    return root;
}

// The root of the current directory's drive: the last folder that always exists.
UnicodeString CurrentDrive()
{
    UnicodeString drive = ExtractFileDrive(GetCurrentDir());
    return drive.IsEmpty() ? RootFolder() : drive;
}

UnicodeString SystemTempLongPath()
{
    WCHAR temp[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small, so a
    // length above MAX_PATH means that temp holds no path.
    if (length == 0 || length > MAX_PATH) {
        return {};
    }
    WCHAR longPath[MAX_PATH + 1] = {};
    DWORD longLength = GetLongPathNameW(temp, longPath, MAX_PATH);
    if (longLength == 0 || longLength > MAX_PATH) {
        // This form comes without a trailing delimiter, unlike the system's; EnsureFolder evens
        // that out in its last step.
        return BuildLongPathName(UnicodeString(temp, static_cast<int>(length)));
    }
    return UnicodeString(longPath, static_cast<int>(longLength));
}

// Makes the folder when it is named; when it still does not exist, takes the system temporary
// folder (when asked and present) or the first present folder of the chain, or the drive.
void EnsureFolder(UnicodeString& folder, bool trySystemTemp, std::initializer_list<int> chain,
                  const UnicodeString& applicationTitle)
{
    if (!folder.IsEmpty()) {
        ForceDirectories(folder);
    }
    // Whether the folder could be made is judged here by its presence, so a failed creation and an
    // empty name take the same way to a replacement.
    if (folder.IsEmpty() || !DirectoryExists(folder)) {
        UnicodeString replacement;
        // Only a folder of the chain gets the title as sub-folder; the temporary folder and the
        // drive are taken as they are.
        bool fromChain = false;
        if (trySystemTemp) {
            replacement = SystemTempLongPath();
            if (replacement.IsEmpty() || !DirectoryExists(replacement)) {
                replacement = UnicodeString();
            }
        }
        if (replacement.IsEmpty()) {
            for (int id : chain) {
                UnicodeString candidate = GetSpecialFolder(id, true);
                if (!candidate.IsEmpty() && DirectoryExists(candidate)) {
                    replacement = candidate;
                    fromChain = true;
                    break;
                }
            }
        }
        if (replacement.IsEmpty()) {
            replacement = CurrentDrive();
        }
        if (fromChain) {
            replacement = IncludeTrailingBackslash(replacement) + applicationTitle;
            ForceDirectories(replacement);
        }
        folder = replacement;
    }
    folder = IncludeTrailingBackslash(folder);
}

} // namespace

bool IsHotKeyListKey(unsigned key)
{
    // Virtual key codes of letters and digits equal their upper-case characters. The code of a
    // lower-case 'a', 0x61, is the numeric pad's 1 and is refused.
    return (key >= 'A' && key <= 'Z') || (key >= VK_F1 && key <= VK_F12) || (key >= '0' && key <= '9');
}

UnicodeString BuildLongPathName(const UnicodeString& path)
{
    // FindFirstFileW fails on a path that ends with a delimiter, which would end the walk before
    // its first step.
    UnicodeString rest = ExcludeTrailingBackslash(path);
    UnicodeString result;
    for (;;) {
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(rest.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            break;
        }
        result = RootFolder() + UnicodeString(found.cFileName) + result;
        FindClose(search);
        rest = ExtractFileDir(rest);
        // The walk ends at the root, which a search does not name.
        if (rest.IsEmpty() || rest == RootFolder()) {
            break;
        }
    }
    return ExtractFileDrive(rest) + result;
}

void ValidateSettingsValues(TSettings& s, int markerImageCount, const UnicodeString& applicationTitle)
{
    // Codes other than 1 and 2 run at normal priority; the stored value itself is not changed.
    DWORD priority = NORMAL_PRIORITY_CLASS;
    if (s.ProcessPriority == 1) {
        priority = ABOVE_NORMAL_PRIORITY_CLASS;
    } else if (s.ProcessPriority == 2) {
        priority = HIGH_PRIORITY_CLASS;
    }
    SetPriorityClass(GetCurrentProcess(), priority);

    if (s.Format < 0 || s.Format > 2) {
        s.Format = 0;
    }
    EnsureFolder(s.TempDir, true, {CSIDL_APPDATA, CSIDL_MYVIDEO, CSIDL_PERSONAL}, applicationTitle);
    if (s.MarkerSize < 0 || s.MarkerSize > 2) {
        s.MarkerSize = 1;
    }
    // The upper bound is exclusive: with 5 images the types 0 to 4 pass. With a count of 0 every
    // type becomes 0.
    if (s.MarkerType < 0 || s.MarkerType >= markerImageCount) {
        s.MarkerType = 0;
    }
    // The list holds addresses so that the loop writes to the settings themselves; a stored 1
    // becomes -1.
    for (int16_t* flag :
         {&s.GrabSound, &s.AddClicks, &s.GrabCursor, &s.HighlightCursor, &s.HighlightClicks}) {
        if (*flag != 0) {
            *flag = -1;
        }
    }
    if (s.ClickLeftType < 0 || s.ClickLeftType > 2) {
        s.ClickLeftType = 0;
    }
    if (s.ClickRightType < 0 || s.ClickRightType > 2) {
        s.ClickRightType = 1;
    }
    const TShortCut keys[] = {s.ShortCutStop, s.ShortCutPause, s.ShortCutSnapshot};
    // Whole shortcuts are compared, modifiers included, so Ctrl+F10 and Alt+F10 do not clash. All
    // three are reset together because a single default could equal one of the shortcuts kept.
    bool reset = keys[0] == keys[1] || keys[0] == keys[2] || keys[1] == keys[2];
    for (TShortCut key : keys) {
        // The low byte is the key and the modifiers lie above it: 0x4079 leaves 0x79, which is
        // F10. A shortcut of 0 has no key and so causes a reset.
        reset = reset || !IsHotKeyListKey(key & 0xFFu);
    }
    if (reset) {
        s.ShortCutStop = DefaultShortCutStop;
        s.ShortCutPause = DefaultShortCutPause;
        s.ShortCutSnapshot = DefaultShortCutSnapshot;
    }
    EnsureFolder(s.SnapshotDir, false, {CSIDL_MYPICTURES, CSIDL_PERSONAL}, applicationTitle);
    if (s.SnapshotF != 1 && s.SnapshotF != 3 && s.SnapshotF != 4) {
        s.SnapshotF = 4;
    }
}
