#pragma once

// MP3 coding of the stream writer's sound: the pushed PCM goes into the audio buffer, comes out
// in blocks of one frame's length and is coded by the audio compression component. The coded
// blocks wait here until the writer places them into frames (block 0 belongs to the next frame
// written).

#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivSoundPack4Lib/QivSoundPack4Lib.h"

#include "platform/com/ComPtr.h"

#include <cstdint>
#include <vector>

namespace Core::Reelmint {

class StreamAudioEncoder
{
public:
    StreamAudioEncoder() = default;
    ~StreamAudioEncoder();
    StreamAudioEncoder(const StreamAudioEncoder&) = delete;
    StreamAudioEncoder& operator=(const StreamAudioEncoder&) = delete;

    bool SetUp(int bitrate, int sampleRate, int channels, double frameRate);
    // Adds the sound and codes at most one block.
    void Take(IUnknown* sound);
    // Codes all sound still in the buffer (the last block may be shorter than a frame).
    void Drain();
    // The coded bytes of block i (header included); false when there is no such block.
    bool Block(size_t i, const BYTE*& data, LONG& size) const;
    // The SoundStreamBlock body of a coded block: SampleCount, SeekSamples 0, the MP3 data.
    std::vector<uint8_t> BlockData(const BYTE* data, LONG size) const;
    void Drop(size_t n);
    void Close();

    bool Active() const { return active_; }
    size_t BlockCount() const { return blocks_.size(); }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }

    int32_t samplesPerFrame = 0;

private:
    // Codes one block from the buffer and appends it; false when coding failed (closed).
    bool Convert(IUnknown* block);
    void ReleaseObjects();

    bool active_ = false;
    int32_t bitrate_ = 128000;
    int32_t sampleRate_ = 44100;
    int32_t channels_ = 2;
    double frameRate_ = 0.0;
    int32_t blockSamples_ = 0;
    Com::ComPtr<IQivMPEG3AudioFormat> format_;
    Com::ComPtr<IAudioCompress4> compressor_;
    Com::ComPtr<IQivAudioBuffer> buffer_;
    std::vector<Com::ComPtr<IQivAudioData>> blocks_;
};

} // namespace Core::Reelmint
