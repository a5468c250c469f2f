#pragma once

// PCM to MP3 on libavcodec's libmp3lame encoder, and sounds to a PCM format on libswresample.
// Apartment-threaded: one caller at a time.

#include "suite/QivSoundPack4Lib/QivSoundPack4Lib.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct IQivAudioData;

class CAudioCompress4 : public Com::ComObject<Com::DispatchImpl<IAudioCompress4>>
{
public:
    CAudioCompress4() = default;

    HRESULT STDMETHODCALLTYPE SetFormatAudio(IUnknown* format) override;
    HRESULT STDMETHODCALLTYPE InitConverter(LONG mode) override;
    HRESULT STDMETHODCALLTYPE ConvertArray2(IUnknown* input, IUnknown** output) override;
    HRESULT STDMETHODCALLTYPE SetFormatPCM(LONG sampleRate, LONG channels, LONG bitsPerSample,
                                           LONG reserved) override;

protected:
    ~CAudioCompress4() override;
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    HRESULT Fail(HRESULT hr, const std::u16string& text);
    void Close();
    // Codes the frames the held samples fill; appends the packets to `out`.
    HRESULT EncodeHeld(std::vector<uint8_t>& out);
    // Mode 20: the whole sound resampled to the PCM format, after its 18-byte header.
    HRESULT ConvertToPCM(const BYTE* buffer, size_t size, std::vector<uint8_t>& out);
    HRESULT HandOut(IQivAudioData* input, const std::vector<uint8_t>& bytes, IUnknown** output);

    LONG bitrate_ = 128000;
    LONG sampleRate_ = 44100;
    LONG channels_ = 2;
    bool formatSet_ = false;
    // The PCM target of mode 20 and the mode InitConverter set up.
    LONG pcmRate_ = 0;
    LONG pcmChannels_ = 0;
    LONG pcmBits_ = 0;
    LONG mode_ = 0;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<int16_t> held_; // interleaved samples not yet coded
};
