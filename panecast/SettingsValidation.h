#pragma once

// The ranges and fallbacks of the screen recorder's options, applied in place to the loaded
// values: when the main window is first shown and after the settings dialog was accepted.

#include "panecast/TSettings.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/UnicodeString.h"

// The three hotkeys that a first run, a clash or an unknown key leave: Ctrl+F10, Ctrl+F11, Ctrl+F12.
inline constexpr TShortCut DefaultShortCutStop = 0x4079;
inline constexpr TShortCut DefaultShortCutPause = 0x407A;
inline constexpr TShortCut DefaultShortCutSnapshot = 0x407B;

// True for the 48 keys the hotkey lists offer: A to Z, F1 to F12, 0 to 9.
bool IsHotKeyListKey(unsigned virtualKey);

// The long form of a path found entry by entry from its last part up, for when the system cannot
// give it; the path's trailing delimiter is dropped.
UnicodeString BuildLongPathName(const UnicodeString& path);

// Everything the main window's validation does to the values, in its order: applies the process
// priority, bounds the codes, makes or replaces the temporary and snapshot folders (each then
// ends with a delimiter; a replacement taken from the user's folders gets applicationTitle as a
// sub-folder), normalises the 16-bit booleans to 0 / -1 and resets the three hotkeys when two are
// equal or one names a key the lists do not offer. markerImageCount is the number of marker
// images the settings dialog offers. Registering the snapshot hotkey is left to the caller.
void ValidateSettingsValues(TSettings& settings, int markerImageCount, const UnicodeString& applicationTitle);
