#pragma once

// MP3 coding of a library video's sound: every call of Add codes one buffer of PCM (one movie
// frame's length) through the audio compression component and keeps what comes back, so that
// coded buffer i is the sound block of movie frame i. A failure of the coder drops every buffer
// and leaves the video without sound. Used on the worker thread only.

#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivSoundPack4Lib/QivSoundPack4Lib.h"

#include "platform/com/ComPtr.h"

#include <cstdint>
#include <vector>

namespace Core::Reelmint {

class SoundConvert
{
public:
    SoundConvert() = default;
    SoundConvert(const SoundConvert&) = delete;
    SoundConvert& operator=(const SoundConvert&) = delete;

    // Creates the compressor and the MP3 format (128 kbit/s, 44,100 Hz, stereo); false (not
    // ready) when any step fails. samplesPerFrame becomes 44100 / frameRate, truncated.
    bool Init(double frameRate);
    // Codes one buffer of PCM (an IQivAudioData); nothing while not ready or without audio.
    void Add(IUnknown* audio);
    // The SoundStreamBlock body of block i: SampleCount (samples per frame), SeekSamples 0, then
    // the MP3 data that follow the buffer's wave format header and its extra bytes. False when
    // not ready or there is no buffer i.
    bool Block(size_t i, std::vector<uint8_t>& data) const;
    // Drops the coded buffers and the coder; the sound is not ready afterwards.
    void Release();

    bool IsReady() const { return ready_; }
    size_t Count() const { return buffers_.size(); }
    int32_t SamplesPerFrame() const { return samplesPerFrame_; }

private:
    bool ready_ = false;
    int32_t bitrate_ = 128000;
    int32_t sampleRate_ = 44100;
    int32_t channels_ = 2;
    int32_t samplesPerFrame_ = 0;
    Com::ComPtr<IQivMPEG3AudioFormat> format_;
    Com::ComPtr<IAudioCompress4> compressor_;
    std::vector<Com::ComPtr<IUnknown>> buffers_;
};

} // namespace Core::Reelmint
