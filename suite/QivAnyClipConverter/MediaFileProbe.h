#pragma once

// What the video files cache learns about a media file when it opens it with libavformat: its
// tracks grouped into titles, their durations and formats, and whether it can be positioned.
// Plain data, shared read-only by the file objects and settings objects of one parsed file.

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ProbedStream
{
    int streamIndex = -1;
    double durationMs = 0;
    std::string codecName; // libavcodec's short name ("h264", "aac" ...)
    std::string language;  // the stream's "language" tag; empty when it has none
    long bitrate = 0;      // bits per second, 0 when unknown
    // Video.
    long width = 0;
    long height = 0;
    long aspectX = 0;
    long aspectY = 0;
    double frameRate = 0;
    long fourCC = 0;
    // The format library's internal codec type where callers tell a codec by it: 50 for
    // H.265/HEVC; 0 otherwise.
    long internalCodecType = 0;
    // What a stream copy must keep alike besides size, rate and codec: profile, level, pixel
    // format and the codec's extra data, as one text.
    std::string parameters;
    // Audio.
    long formatTag = 0;
    long sampleRate = 0;
    long channels = 0;
    long bitsPerSample = 0;
    long blockAlign = 0;
};

// One video track with the audio and subpicture tracks that go with it.
struct ProbedTitle
{
    ProbedStream video;
    std::vector<ProbedStream> audio;
    std::vector<ProbedStream> subpicture;
};

struct ProbedFile
{
    std::u16string fileName;
    std::vector<ProbedTitle> titles;
    // The tracks of a file without video.
    std::vector<ProbedStream> audio;
    std::vector<ProbedStream> subpicture;
    bool seekable = false;
    double durationMs = 0;

    // The audio (subpicture) tracks that belong to a video track: those of the title, or the
    // file's own when it has no video. Null for a video track out of range.
    const std::vector<ProbedStream>* AudioOf(long videoTrack) const;
    const std::vector<ProbedStream>* SubpicturesOf(long videoTrack) const;
};

struct ProbeResult
{
    std::shared_ptr<const ProbedFile> file; // null on failure
    bool aborted = false;                   // the progress callback asked to stop
    std::u16string error;                   // what went wrong, for the error object
};

// Opens and parses the file. progress(percent) is called with 0, 50 and 100; returning false
// stops the parse. stillDurationMs > 0 makes a still picture a file with one video track of that
// duration; otherwise a still picture has no tracks. Only local files are opened: a name is
// never taken as a URL or a protocol of libavformat.
ProbeResult ProbeMediaFile(const std::u16string& fileName, long stillDurationMs,
                           const std::function<bool(int percent)>& progress);

// Whether nothing is found under the name (the look-up fails with ENOENT or ENOTDIR), with that
// failure's errno in *error; a cheap check that needs no libavformat.
bool MediaFileIsMissing(const std::u16string& fileName, int* error = nullptr);
// The same for the name already in UTF-8, as MediaFileIsMissing converts it: for a name looked up
// again and again.
bool MediaPathIsMissing(const std::string& path, int* error = nullptr);

// What ProbeMediaFile answers for a file whose opening failed with that errno (a missing file:
// MediaFileIsMissing's error), without trying to open it; an empty name gets its own answer.
ProbeResult UnopenedMediaFile(const std::u16string& fileName, int error);
