#pragma once

// The file a capture is encoded into: the container of the output file type (or of the file
// name when no type is set), the video coder of the video format's FourCC and the audio coder of
// the audio format's tag (or the container's own where a format is not set), pictures scaled to
// the format's size. The DVD and Blu-ray folder types write their stream inside the folder the
// file name names and their information files when it ends; MTV and DPG files are laid out
// by their own writers (PlayerFiles.h). Pictures and sound arrive on the capture's reader
// thread; the size is asked from any thread.

#include "suite/QivClipIO3/CaptureEncoder.h"
#include "suite/QivClipIO3/DvdTitleFolder.h"

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct AVFormatContext;
struct AVFrame;
struct IQivVideoFormat;
struct IQivAudioFormat;

namespace ClipIO {

class PlayerFileWriter;

struct OutputChoice
{
    LONG fileType = 0;                // 0: by the file name's extension
    IQivVideoFormat* video = nullptr; // may be null: the container's coder at the input's size
    IQivAudioFormat* audio = nullptr; // may be null: the container's coder
    bool withAudio = true;            // false: no sound track
};

class CaptureFileWriter
{
public:
    CaptureFileWriter();
    ~CaptureFileWriter();
    CaptureFileWriter(const CaptureFileWriter&) = delete;
    CaptureFileWriter& operator=(const CaptureFileWriter&) = delete;

    // Input: pictures of that size and rate, sound of that rate and channel count (0: none).
    // False with a reason when the file type, a coder or the file cannot be had.
    bool Begin(const std::string& path, const OutputChoice& choice, int width, int height, double frameRate,
               int sampleRate, int channels, bool deinterlace, std::string& error);
    void WriteVideo(const AVFrame* picture, int64_t us);
    // Interleaved signed 16-bit samples.
    void WriteAudio(const int16_t* samples, int frames);
    // Finishes the file; false with a reason when it could not be finished properly.
    bool End(std::string& error);
    bool Writing() const;
    // A file someone else writes for the same capture (written as delivered), whose size is then
    // the one reported.
    void Follow(const std::string& path);
    // The size on disk of the file being written, or of the last one (written here or followed),
    // buffered bytes of this writer included (of a disc folder: its stream while written, all its
    // files after); -1 before any, or when it is gone.
    int64_t FileSize() const;

private:
    void Write(struct AVPacket* packet);
    mutable std::mutex mutex_;
    AVFormatContext* output_ = nullptr;
    std::unique_ptr<CaptureEncoder> encoder_;
    enum class Disc
    {
        None,
        Dvd,
        BluRay,
    };
    std::string path_; // the stream being written
    Disc disc_ = Disc::None;
    std::string folder_; // the disc folder
    DvdTitle dvdTitle_;
    int64_t videoEndUs_ = 0; // the end of the last picture written
    std::string lastPath_;
    std::string failure_;
    std::unique_ptr<PlayerFileWriter> player_; // an MTV or DPG file's writer
    int silentRate_ = 0;                       // a player file's silence, without sound input
    int64_t silentFed_ = 0;
    double playerRate_ = 0;   // a player file's pictures a second
    int64_t playerSlot_ = -1; // the slot of the last picture it was given
};

// The FFmpeg codec of a video FourCC or audio format tag; 0 when FFmpeg knows none.
int VideoCodecOfFourCC(uint32_t fourcc);
int AudioCodecOfTag(LONG tag);

} // namespace ClipIO
