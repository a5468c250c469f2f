#pragma once

// Decodes the first audio stream of a file into interleaved signed 16-bit samples at the
// stream's own rate and channels, block by block, with seeking to a time. One caller at a time.

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

class AudioFileReader
{
public:
    AudioFileReader() = default;
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // False with a reason when the path names no regular file or has no decodable audio.
    bool Open(const std::u16string& path, std::u16string& error);
    void Close();
    bool IsOpen() const { return format_ != nullptr; }

    int SampleRate() const { return rate_; }
    int Channels() const { return channels_; }
    // The speaker positions of the channels (the WAVE channel mask); 0 when the file names none.
    uint32_t ChannelMask() const { return mask_; }
    double DurationMs() const { return durationMs_; }
    // The time of the next sample Read hands out.
    double CurrentMs() const { return rate_ > 0 ? double(position_) * 1000.0 / rate_ : 0.0; }

    // Up to durationMs of sound into samples (frames x channels); the frame count, 0 at the end.
    size_t Read(double durationMs, std::vector<int16_t>& samples);
    // The next Read starts at that time (clamped to the stream); false when the file cannot seek.
    bool Seek(double timeMs);

private:
    // Decodes the next frame into pending_; false at the end or on an error.
    bool Decode();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwrContext* swr_ = nullptr;
    int stream_ = -1;
    int rate_ = 0;
    int channels_ = 0;
    uint32_t mask_ = 0;
    double durationMs_ = 0;
    double timeBase_ = 0;
    // Frames handed out so far (the place of the next sample), and frames to drop after a seek.
    int64_t position_ = 0;
    int64_t skip_ = 0;
    bool drained_ = false;
    std::vector<int16_t> pending_;
    size_t pendingAt_ = 0;
};
