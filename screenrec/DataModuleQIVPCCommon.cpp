#include "screenrec/DataModuleQIVPCCommon.h"

#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinShell.h"

#include <cstdio>

UnicodeString GetTranslatedText(const TsiLang* translator, const UnicodeString& id,
                                const UnicodeString& defaultText)
{
    if (translator == nullptr) {
        return defaultText;
    }
    UnicodeString text = translator->GetText(id);
    return text.IsEmpty() ? defaultText : text;
}

void SafeSetFocus(TspSkinButton* button)
{
    try {
        if (button != nullptr && button->CanFocus()) {
            button->SetFocus();
        }
    } catch (const Exception&) {
        // A button that refuses the focus keeps the focus where it is.
    }
}

UnicodeString MakeTempFileName(const UnicodeString& folder, const UnicodeString& extension)
{
    const UnicodeString base = IncludeTrailingBackslash(folder);
    UnicodeString name;
    do {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.15G", static_cast<double>(Now()));
        UnicodeString text(digits);
        int dot = text.Pos(u".");
        if (dot > 0) {
            text = text.SubString(1, dot - 1) + text.SubString(dot + 1, text.Length());
        }
        name = UnicodeString(u"~QIVPC") + text + extension;
    } while (FileExists(base + name));
    return base + name;
}

int64_t GetFileSize64(const UnicodeString& path)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    FindClose(search);
    return (static_cast<int64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

UnicodeString GetSpecialFolder(int folderId, bool create)
{
    WCHAR path[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, folderId, create ? TRUE : FALSE)) {
        return {};
    }
    return UnicodeString(path);
}

uint32_t ColorToGdiPlusColor(TColor color)
{
    const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(color));
    const uint32_t red = rgb & 0xFFu, green = (rgb >> 8) & 0xFFu, blue = (rgb >> 16) & 0xFFu;
    return 0xFF000000u + (red << 16) + (green << 8) + blue;
}

UnicodeString VideoFileExtension(int format)
{
    switch (format) {
    case 0:
        return u".flv";
    case 1:
    case 2:
        return u".avi";
    default:
        return {};
    }
}

UnicodeString SnapshotFileExtension(int imageFormat)
{
    static const char16_t* const extensions[] = {u".bmp", u".gif", u".jpg", u".png", u".tif"};
    if (imageFormat < 1 || imageFormat > 5) {
        return {};
    }
    return extensions[imageFormat - 1];
}

int GetPathKind(const UnicodeString& path, DWORD attributeMask)
{
    TSearchRec found;
    if (FindFirst(path, static_cast<int>(attributeMask), found) != 0) {
        return 0;
    }
    const bool directory = (found.Attr & faDirectory) != 0;
    FindClose(found);
    return directory ? 2 : 1;
}

CaptureProfileChoice ChooseCaptureProfile(int format, int quality)
{
    const char16_t* level = quality == 0 ? u"high" : quality == 2 ? u"low" : u"normal";
    UnicodeString prefix;
    int type = 1;
    if (format == 1) {
        prefix = u"AVI_MJPEG_";
    } else if (format == 2) {
        prefix = u"AVI_Lossless_";
    } else {
        prefix = u"FLV_";
        type = 10;
    }
    return {prefix + level + u".xml", type};
}
