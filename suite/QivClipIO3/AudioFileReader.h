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

    // Up to durationMs of sound into samples (frames x channels); the frame count, 0 at the end or
    // after an error (Failed tells them apart).
    size_t Read(double durationMs, std::vector<int16_t>& samples);
    // The file could not be read or decoded any further (cleared by a seek).
    bool Failed() const { return failed_; }
    // The next Read starts at that time (clamped to the stream); false when the file cannot seek.
    bool Seek(double timeMs);

private:
    // Decodes the next frame into pending_; false at the end or on an error (then failed_).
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
    // The stream's start time in its time base: times are counted from there.
    int64_t startTs_ = 0;
    // Frames handed out so far (the place of the next sample), and frames to drop after a seek.
    int64_t position_ = 0;
    int64_t skip_ = 0;
    // After a seek the first decoded frame's timestamp sets how many frames to drop before
    // seekFrame_.
    bool aligning_ = false;
    int64_t seekFrame_ = 0;
    // The place of pending_'s first frame, counted from the start time (before it while the decoder
    // hands out an encoder delay), when the frame has a timestamp.
    bool pendingStamped_ = false;
    int64_t pendingFrame_ = 0;
    bool drained_ = false;
    bool failed_ = false;
    std::vector<int16_t> pending_;
    size_t pendingAt_ = 0;
};
