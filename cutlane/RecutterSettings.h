#pragma once

// The recut request the save dialog builds and the progress frame reads: output type, the
// per-clip options, the disc-menu and re-encoding switches, the output path and the audio format.
// The record owns its text and its counted format reference.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/vcl/UnicodeString.h"

struct RecutterSettings
{
    int FileType = 0;
    bool EachClip = false;
    bool KeepNames = false;
    bool DiscMenu = false;
    bool SuppressReencoding = false;
    UnicodeString OutputPath;
    // An IQivAudioFormat of the format-settings component; may be empty.
    Com::ComPtr<IUnknown> AudioFormat;
};
