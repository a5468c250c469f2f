#pragma once

// PCM to MP3 on libavcodec's libmp3lame encoder. Apartment-threaded: one caller at a time.

#include "suite/QivSoundPack4Lib/QivSoundPack4Lib.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class CAudioCompress4 : public Com::ComObject<Com::DispatchImpl<IAudioCompress4>>
{
public:
    CAudioCompress4() = default;

    HRESULT STDMETHODCALLTYPE SetFormatAudio(IUnknown* format) override;
    HRESULT STDMETHODCALLTYPE InitConverter(LONG mode) override;
    HRESULT STDMETHODCALLTYPE ConvertArray2(IUnknown* input, IUnknown** output) override;

protected:
    ~CAudioCompress4() override;
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    HRESULT Fail(HRESULT hr, const std::u16string& text);
    void Close();
    // Codes the frames the held samples fill; appends the packets to `out`.
    HRESULT EncodeHeld(std::vector<uint8_t>& out);

    LONG bitrate_ = 128000;
    LONG sampleRate_ = 44100;
    LONG channels_ = 2;
    bool formatSet_ = false;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<int16_t> held_; // interleaved samples not yet coded
};
