#pragma once

// Media files for tests, made at test time with the ffmpeg command from its test sources.
//
// Every file is made by "ffmpeg -y <arguments> <output>". When ORBELLE_MEDIA_CACHE names a folder
// (the test launcher sets it to one in the build tree), a file made once from the same arguments
// and output extension is kept there and copied for later runs, so tests registered one process
// per case do not make the same clip again; each caller still gets its own copy to change.

#include <string>
#include <vector>

namespace TestSupport {

// A test clip by its properties: video from "testsrc", audio from "sine", or one still picture.
struct ClipSpec
{
    enum class Kind
    {
        Video, // video stream, with audio when audioCodec is set
        Audio, // audio stream only
        Still, // one picture
    };
    Kind kind = Kind::Video;
    int width = 64;
    int height = 48;
    double frameRate = 25;
    double seconds = 1;      // length of video and audio
    int frames = 0;          // when not 0: this many video frames instead of seconds
    std::string videoCodec;  // "libx264", "mpeg4" ...; empty: ffmpeg's choice for the container
    std::string pixelFormat; // "yuv420p" ...; empty: the codec's default
    std::string audioCodec;  // "aac", "pcm_s16le" ...; for Video empty means no audio
    int sampleRate = 44100;
    double toneHz = 440;
    std::string container; // the file's extension with its dot: ".mp4", ".wav", ".png"

    // The ffmpeg arguments before the output file.
    std::vector<std::string> Arguments() const;
};

// Makes path with ffmpeg from the arguments (through the cache); false, with ffmpeg's error text
// in *error, when ffmpeg is missing or failed.
bool MakeMedia(const std::vector<std::string>& ffmpegArguments, const std::string& path,
               std::string* error = nullptr);
bool MakeClip(const ClipSpec& clip, const std::string& path, std::string* error = nullptr);

// A file named fileName in this process's media folder (under TMPDIR), made on first use and
// kept until the process ends; empty when it could not be made.
std::string CachedMedia(const std::vector<std::string>& ffmpegArguments, const std::string& fileName,
                        std::string* error = nullptr);
std::string CachedClip(const ClipSpec& clip, const std::string& baseName, std::string* error = nullptr);

} // namespace TestSupport
