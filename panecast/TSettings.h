#pragma once

// The screen recorder's options: one process-wide object that reads every stored value from
// the program's key under HKEY_CURRENT_USER when it is made and writes every value back when it
// is destroyed. The entry function makes it before any window and destroys it after the message
// loop; between the two the program reads and changes the fields directly.
//
// Stored encodings: the 16-bit booleans hold 0 or -1 and are written sign-extended (true is the
// REG_DWORD 0xFFFFFFFF); the 8-bit booleans are REG_DWORD 0 or 1; shortcuts are the class
// library's 16-bit values written zero-extended; colours are 0x00BBGGRR.

#include "panecast/ClassRegistry.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>

// The click and key sounds the program ships beside its executable.
inline constexpr char16_t ClickDownSoundFile[] = u"ClickDown.wav";
inline constexpr char16_t ClickUpSoundFile[] = u"ClickUp.wav";
inline constexpr char16_t KeyDownSoundFile[] = u"KeyDown.wav";

// The pen colours the drawing tools must never use: fuchsia is the overlay's transparent key.
inline constexpr TColor PenColorFuchsia = 0x00FF00FF;
inline constexpr TColor PenColorWhite = 0x00FFFFFF;

// The folder of the running executable with its trailing delimiter.
UnicodeString ProgramFolder();

// A pen colour moved off exact fuchsia and exact white.
TColor CorrectPenColor(TColor color);

class TSettings : public TClassRegistry
{
public:
    // Reads every stored value (the two device indexes start at -1) and corrects the pen.
    TSettings();
    // Writes every stored value back, unconditionally.
    ~TSettings() override;

    // Writes "BufferMode" alone, so that the screen grabber reads it at its next capture.
    void SaveBufferMode();

    int Format;                 // 0 FLV, 1 AVI with MJPEG, 2 AVI lossless
    UnicodeString TempDir;      // folder of the temporary recording file
    int16_t GrabSound;          // record sound (0 / -1)
    UnicodeString AudioDevice;  // sound capture device last chosen
    int AudioDeviceIndex;       // its index in the grabber's device list, found at run time
    UnicodeString AudioSource;  // input of that device last chosen
    int AudioSourceIndex;       // its index in the grabber's input list, found at run time
    int16_t AddClicks;          // mix mouse click sounds in (0 / -1)
    UnicodeString MouseDown;    // wave file of a button press
    UnicodeString MouseUp;      // wave file of a button release
    UnicodeString KeyPress;     // wave file of a key press
    int16_t GrabCursor;         // include the mouse cursor (0 / -1)
    int16_t HighlightCursor;    // draw a highlight marker under the cursor (0 / -1)
    int MarkerType;             // index into the settings dialog's marker images
    int MarkerSize;             // 0 16 x 16, 1 24 x 24, 2 32 x 32
    int16_t HighlightClicks;    // animate clicks (0 / -1)
    int ClickLeftType;          // 0 rings, 1 cross, 2 circle
    TColor ClickLeftColor;      // colour of the left-click animation
    int ClickRightType;         // same codes
    TColor ClickRightColor;     // colour of the right-click animation
    TShortCut ShortCutStop;     // global hotkey: stop
    TShortCut ShortCutPause;    // global hotkey: pause and resume
    TShortCut ShortCutSnapshot; // global hotkey: snapshot
    UnicodeString SaveDir;      // folder last used to save a recording
    int DrawLineWidth;          // pen width of the drawing tools, at least 1
    TColor DrawLineColor;       // pen colour of the drawing tools
    UnicodeString SnapshotDir;  // folder for snapshots
    bool SnapshotAsk;           // ask for a path before a snapshot is saved
    int SnapshotF;              // 1 BMP, 2 GIF, 3 JPEG, 4 PNG, 5 TIFF
    int ProcessPriority;        // 0 normal, 1 above normal, 2 high
    bool BufferMode;            // the grabber captures through its frame buffer
    int Quality;                // 0 high, 1 medium, 2 low
    bool EnableAreaPanel;       // the area-size panel is available
    bool ShowAreaPanel;         // the area-size panel was open at the last close
    bool KeepAreaSize;          // restore the last capture area size at start
    int AreaSizeWidth;          // last capture area width
    int AreaSizeHeight;         // last capture area height
};

// The process-wide object; null outside the entry function's lifetime of it.
extern TSettings* Settings;
