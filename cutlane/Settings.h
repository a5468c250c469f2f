#pragma once

// The editor's user settings in the registry (HKEY_CURRENT_USER): the program's own values under
// Software\Orbelle\Cutlane\Settings\ and the suite's shared ones under Software\Orbelle\Common\,
// where the other programs and components find them; and the per-user data folder and the
// default temporary folder. Registry failures are not reported: a failed read keeps the field's
// value, a failed write is lost.

#include "platform/vcl/UnicodeString.h"

class Settings
{
public:
    // The defaults; needs PCConfigData (the video output default depends on the Windows version).
    Settings();

    // Reads every value (see the .cpp for the order); the shared values are written back at once,
    // so a first start leaves them in the common key. An "OldIntelMedia" of an older
    // installation wins once and is deleted; a TempDirectory kept only under the older
    // "Enviroment\" subkey is used.
    void Load();
    // Writes every value and removes the older "Enviroment\" subkey.
    void Save();

    // Creates the missing folders of TempDirectory and returns it.
    UnicodeString GetTempDirectory();
    // Keeps the path, with a trailing delimiter appended when it lacks one, when it differs from
    // the current one; written by Save.
    void SetTempDirectory(const UnicodeString& path);
    // Keep the value and write it under the common key at once.
    void SetVideoOutputMethod(int value);
    void SetIntelMedia(int value);
    void SetNvidiaCodec(int value);
    void SetAmdCodec(int value);

    int GetVideoOutputMethod() const { return VideoOutputMethod; }
    int GetIntelMedia() const { return IntelMedia; }
    int GetNvidiaCodec() const { return NvidiaCodec; }
    int GetAmdCodec() const { return AmdCodec; }

    bool KeepSoundQuality = true;
    bool IgnoreExtraDataDifferences = false;
    bool MessageCharset = true;
    bool CheckUpdatesOnStart = false;

private:
    UnicodeString TempDirectory;
    int VideoOutputMethod = 0;
    int IntelMedia = 0;
    int NvidiaCodec = 0;
    int AmdCodec = 0;
};

// The video overlay's compatibility value (HKEY_CURRENT_USER
// Software\Microsoft\Direct3D\Shims\EnableOverlays, named by the program's path): written as 1
// unless it already holds 1. Failures are not reported.
void WriteOverlayCompatibility(const UnicodeString& program);

// The process-wide settings, made on the first call (after PCConfigData exists) and destroyed at
// the end of the program without saving.
Settings& GetSettings();

// The running program's folder of the user's cache ($XDG_CACHE_HOME/orbelle/<executable name>/),
// made when missing: the default TempDirectory. "Temp/" when it cannot be made.
UnicodeString GetDefaultTempFolder();
// The running program's folder of the user's state ($XDG_STATE_HOME/orbelle/<executable name>/),
// made when missing: the autosave files, which must outlive a cleaned cache. The default temporary
// folder when it cannot be made.
UnicodeString GetAutosaveFolder();
// The user's videos folder (XDG_VIDEOS_DIR of user-dirs.dirs, else ~/Videos), made when missing,
// as the desktop's user-folder update makes it at login; ends with '/'.
UnicodeString GetVideosFolder();
