#pragma once

// The screen recorder's shared unit: the capture profile choice and small file-name and text
// functions the program's windows share.

#include "panecast/TCVideoFile3.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/lang/TsiLang.h"
#include "platform/skin/TspPngImageList.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <memory>

// The translator's text for the id; the default when there is no translator or its text is empty.
UnicodeString GetTranslatedText(const TsiLang* translator, const UnicodeString& id,
                                const UnicodeString& defaultText);
// Gives the button the input focus when it can take it; an error is ignored.
void SafeSetFocus(TspSkinButton* button);
// A new file name in the folder: "~QIVPC" + the current date-time value (15 significant digits,
// its first full stop dropped) + the extension, repeated while that file exists.
UnicodeString MakeTempFileName(const UnicodeString& folder, const UnicodeString& extension);
// The size of the first entry a search for the path finds; 0 when nothing is found.
int64_t GetFileSize64(const UnicodeString& path);
// The shell's path of a special folder, empty on failure.
UnicodeString GetSpecialFolder(int folderId, bool create);
// The colour as opaque 32-bit ARGB (system colours resolved).
uint32_t ColorToGdiPlusColor(TColor color);
// 0 ".flv", 1 and 2 ".avi", anything else the empty string.
UnicodeString VideoFileExtension(int format);
// 1 ".bmp", 2 ".gif", 3 ".jpg", 4 ".png", 5 ".tif", anything else the empty string.
UnicodeString SnapshotFileExtension(int imageFormat);
// 0 when a search for the path with the attribute mask finds nothing, 2 for a directory, else 1.
int GetPathKind(const UnicodeString& path, DWORD attributeMask);
// The class library's formatting; the empty string when formatting raises an error.
template <typename... Args> UnicodeString SafeFormat(const UnicodeString& format, const Args&... args)
{
    try {
        return Format(format, args...);
    } catch (const Exception&) {
        return {};
    }
}

// The capture profile of a file format and a quality (the codes of TSettings::Format and
// TSettings::Quality): its file name in the "profiles" folder and the video file type.
struct CaptureProfileChoice
{
    UnicodeString FileName;
    int VideoFileType;
};
CaptureProfileChoice ChooseCaptureProfile(int format, int quality);

// The program's own cursors in the screen's cursor table: picking a window and the drawing tools.
inline constexpr TCursor crPanecastCross = 100;
inline constexpr TCursor crPanecastDrawEllipse = 103;
inline constexpr TCursor crPanecastDrawFrame = 104;
inline constexpr TCursor crPanecastDrawLine = 105;
inline constexpr TCursor crPanecastDrawArrow = 106;
inline constexpr TCursor crPanecastDrawPen = 107;

// The screen recorder's shared data module: made by the start-up after the translation and skin
// modules and before the main window. It owns the output video file object, the document the
// capture profiles are read with and the message dialog's icons, registers the program's cursors
// and keeps GDI+ started for the whole process. Needs the application object.
class TDataModuleQIVPCCommon
{
public:
    // Starts GDI+ (version 1, the default start-up input). videoFile replaces the component's
    // object (tests watch the calls); null makes the usual holder.
    explicit TDataModuleQIVPCCommon(std::unique_ptr<TCVideoFile3> videoFile = nullptr);
    ~TDataModuleQIVPCCommon();
    TDataModuleQIVPCCommon(const TDataModuleQIVPCCommon&) = delete;
    TDataModuleQIVPCCommon& operator=(const TDataModuleQIVPCCommon&) = delete;

    // Sets the video (and audio) format of the profile of the format and quality on CvidFile,
    // the frame size replaced by the size of the capture rectangle. 0 when no video format was
    // set (no readable profile, no "videoinfo/format"), 1 with the video format alone, 2 with
    // both. The profile is read from ProfileFolder.
    int LoadCaptureProfile(const TRect& captureRect, int format, int quality);

    TCVideoFile3& CvidFile() { return *videoFile_; }
    // The message dialog's four icons, 48 x 48: "msgiInfo", "msgiWarning", "msgiError",
    // "msgiQuestion" (a picture missing from the resources stays out of the list).
    TspPngImageList* CimlMsgIcons() const { return msgIcons_.get(); }
    // The program folder's "profiles" folder, with its trailing delimiter.
    UnicodeString ProfileFolder;

private:
    std::unique_ptr<TCVideoFile3> videoFile_;
    std::unique_ptr<TspPngImageList> msgIcons_;
    ULONG_PTR gdiplusToken_ = 0;
};

// The module of the running program; null outside the start-up's lifetime of it.
extern TDataModuleQIVPCCommon* DataModuleQIVPCCommon;
