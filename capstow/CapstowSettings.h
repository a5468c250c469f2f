#pragma once

// What Capstow's main window takes from its command line and from its settings: the switches,
// the language to select from the stored "CurLang", and the output path from the stored folder
// and file name with its fallbacks.

#include "platform/vcl/UnicodeString.h"

#include <functional>
#include <vector>

struct CapstowOptions
{
    bool startLog = false;        // "-d" or "-log"
    bool noActions = false;       // "-noactions"
    UnicodeString closeCaption;   // "-buttonclose:" + caption, trimmed; empty: no close button
    bool doNotMute = false;       // "-donotmute"
    bool autoStartPreview = true; // cleared by "-donotautostartpreview"
    int deinterlaceMode = 0;      // 1 "-usedeinterlacing", 2 "-donotusedeinterlacing", 0 neither or both
    bool doNotSyncAudio = false;  // "-donotsyncaudio"
    bool resampleAudio = false;   // "-resampleaudio"
};

// Every argument (after the program's name) against the switches, exactly and with case; the
// first switch that matches applies, other arguments are ignored.
CapstowOptions ParseCapstowCommandLine(const std::vector<UnicodeString>& arguments);

// The language number (1-based) that a stored "CurLang" value (language number - 1) selects
// among count languages: language 1 for a value out of the range, below 0 as above it.
int CapstowLanguageOf(int curLang, int count);

// True for a bare file name: not empty, no path delimiter ('/' or '\') and not "." or "..". A
// stored name used as a file name must be one, so it never leaves its folder.
bool IsBareFileName(const UnicodeString& name);

// The name after "-sharememory:" (the last such argument), which names the calling program's
// shared memory; empty when none is given or when it is not a bare name (a delimiter, "." or
// ".." would reach outside the folder of the named objects).
UnicodeString CapstowShareMemoryName(const std::vector<UnicodeString>& arguments);

// The output path of a stored folder and file name: a folder that does not exist is replaced by
// the first existing of the fallback folders (the empty text when none) and the file name is
// dropped; a stored name that is not a bare file name is dropped too. The folder gets a trailing
// delimiter.
UnicodeString CapstowOutputPath(const UnicodeString& folder, const UnicodeString& fileName,
                                const std::vector<UnicodeString>& fallbackFolders,
                                const std::function<bool(const UnicodeString&)>& folderExists);
