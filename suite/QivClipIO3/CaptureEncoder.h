#pragma once

// Encoding while capturing, for files that are not written as the device delivers them: the
// pictures with the file type's own video coder at the device's size and rate (deinterlaced
// first when asked: yadif, one picture for each field pair), the sound with its audio coder.
// Packets come out through a sink, stamped in their stream's time base.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace ClipIO {

class CaptureEncoder
{
public:
    using Sink = std::function<void(AVPacket* packet)>; // takes the packet
    CaptureEncoder();
    ~CaptureEncoder();
    CaptureEncoder(const CaptureEncoder&) = delete;
    CaptureEncoder& operator=(const CaptureEncoder&) = delete;

    // The coders: FFmpeg codec ids (0: the file type's own) and the sound's bitrate (0: by channels).
    struct Coders
    {
        int videoCodec = 0;
        int audioCodec = 0;
        int64_t audioBitrate = 0;
        int audioSampleRate = 0; // 0: the rate the coder takes nearest to the input's
    };
    // Adds the streams to `output` (before its header is written). sampleRate 0: no sound.
    bool Open(AVFormatContext* output, int width, int height, double frameRate, int64_t bitrate,
              int sampleRate, int channels, bool deinterlace, std::string& error);
    bool Open(AVFormatContext* output, const Coders& coders, int width, int height, double frameRate,
              int64_t bitrate, int sampleRate, int channels, bool deinterlace, std::string& error);
    int VideoStream() const;
    int AudioStream() const; // -1 without sound
    // A picture `us` microseconds into the file.
    void EncodeVideo(const AVFrame* picture, int64_t us, const Sink& sink);
    // Interleaved signed 16-bit samples, in order.
    void EncodeAudio(const int16_t* samples, int frames, const Sink& sink);
    // What the coders still hold.
    void Flush(const Sink& sink);

private:
    void EncodePicture(const AVFrame* picture, int64_t us, const Sink& sink);
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ClipIO
