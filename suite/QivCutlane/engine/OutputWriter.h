#pragma once

// Encodes and writes the rendered stream: one video stream (YUV 4:2:0 pictures handed in at
// the output size, converted to the encoder's pixel format where it wants another) and one
// audio stream (interleaved float), into a container chosen by name.

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVAudioFifo;
struct SwsContext;
struct SwrContext;

namespace ClipIO {
class PlayerFileWriter;
}

namespace Qiv {

class OutputWriter
{
public:
    struct Settings
    {
        std::string container;  // libavformat muxer name
        std::string videoCodec; // encoder name; empty: no video stream
        std::string audioCodec; // empty: no audio stream
        int width = 0;
        int height = 0;
        int fpsNum = 25;
        int fpsDen = 1;
        long long videoBitrate = 0; // 0: the encoder's quality default
        int sampleRate = 44100;
        int channels = 2;
        long long audioBitrate = 0;
        // Options of the muxer and the two encoders, as (name, value) pairs.
        std::vector<std::pair<std::string, std::string>> containerOptions;
        std::vector<std::pair<std::string, std::string>> videoOptions;
        std::vector<std::pair<std::string, std::string>> audioOptions;
        std::string videoPixelFormat; // the encoder's picture format; empty: 4:2:0 or its first
        int maxDelay = -1;            // the muxer's time ahead of the clock in microseconds; -1: its default
    };

    OutputWriter();
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Creates the file at path and writes its header. False with a reason.
    bool Open(const std::string& path, const Settings& settings, std::u16string& error);
    bool WritePicture(const AVFrame* yuv, long long index, std::u16string& error);
    // Interleaved float samples at the settings' rate and channel count.
    bool WriteSound(const std::vector<float>& samples, std::u16string& error);
    // Flushes the encoders and writes the trailer.
    bool Finish(std::u16string& error);
    // Closes the file without finishing it (after a failure or a stop).
    void Abandon();

    int SampleRate() const;
    int Channels() const { return settings_.channels; }

private:
    bool Drain(AVCodecContext* codec, AVStream* stream, std::u16string& error);
    bool EncodeSoundFrames(bool flush, std::u16string& error);
    void Close();

    Settings settings_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    SwsContext* sws_ = nullptr;
    AVFrame* converted_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    long long soundPts_ = 0;
    bool headerWritten_ = false;
    // An MTV or DPG file, laid out by the capture's writer of those files (the muxer names "mtv"
    // and "dpg" stand for them; FFmpeg writes neither).
    std::unique_ptr<ClipIO::PlayerFileWriter> player_;
};

} // namespace Qiv
