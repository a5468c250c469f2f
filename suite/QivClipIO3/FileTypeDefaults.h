#pragma once

// The output file types the video-file component knows: for each, the extension of its files
// and the default video and audio format a new output of that type starts with.

#include "platform/com/ComPtr.h"
#include "platform/win/WinTypes.h"

#include <optional>
#include <span>
#include <string_view>

struct IQivVideoFormat;
struct IQivAudioFormat;

namespace ClipIO {

struct VideoDefaults
{
    const CLSID* formatClass;
    char fourCC[5];
    LONG bitrate;
    double frameRate;
    LONG width;
    LONG height;
    LONG aspectX;
    LONG aspectY;
    LONG internalCodecType;
};

struct AudioDefaults
{
    const CLSID* formatClass;
    LONG formatTag;
    LONG sampleRate;
    LONG bitrate;
    LONG channels;
    LONG sampleSize;
};

struct FileTypeDefaults
{
    LONG fileType;
    // Lower case, with the dot; empty for a type written as a folder.
    std::u16string_view extension;
    std::optional<VideoDefaults> video;
    std::optional<AudioDefaults> audio;
};

// Every known type, in the order of their identifiers' first use.
std::span<const FileTypeDefaults> KnownFileTypes();
// The entry of the type; null for an unknown one.
const FileTypeDefaults* FindFileType(LONG fileType);
// The type of a file of that name (the first type with its extension, case-insensitive; an .mp4
// file is of the MPEG-4/QuickTime family, 5); 0 when no type has it.
LONG FileTypeOfName(std::u16string_view fileName);

// New format objects of the format-settings component with the defaults set; empty when the
// component cannot give one.
Com::ComPtr<IQivVideoFormat> CreateVideoFormat(const VideoDefaults& defaults);
Com::ComPtr<IQivAudioFormat> CreateAudioFormat(const AudioDefaults& defaults);

} // namespace ClipIO
