#include "suite/QivSoundPack4Lib/CAudioCompress4.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cstring>

namespace {

constexpr char16_t kSource[] = u"QivSoundPack4Lib.AudioCompress4";
constexpr size_t kWaveHeaderSize = 18;
constexpr size_t kMp3ExtraSize = 12;

uint32_t GetLe(const BYTE* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return v;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

} // namespace

CAudioCompress4::~CAudioCompress4()
{
    Close();
}

HRESULT CAudioCompress4::Fail(HRESULT hr, const std::u16string& text)
{
    Com::SetErrorDescription(kSource, text);
    return hr;
}

void CAudioCompress4::Close()
{
    avcodec_free_context(&context_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    held_.clear();
}

HRESULT CAudioCompress4::SetFormatAudio(IUnknown* format)
{
    Com::ComPtr<IQivMPEG3AudioFormat> mp3;
    if (!format || FAILED(format->QueryInterface(__uuidof(IQivMPEG3AudioFormat), mp3.PutVoid()))) {
        return Fail(E_INVALIDARG, u"The format is no MP3 audio format");
    }
    LONG tag = 0;
    mp3->get_FormatTag(&tag);
    mp3->get_Bitrate(&bitrate_);
    mp3->get_SampleRate(&sampleRate_);
    mp3->get_Channels(&channels_);
    if (tag != QivWaveFormatMPEGLayer3 || bitrate_ <= 0 || sampleRate_ <= 0 || channels_ < 1 ||
        channels_ > 2) {
        formatSet_ = false;
        return Fail(E_INVALIDARG,
                    u"The MP3 format needs format tag 85, a bit rate, a sample rate and 1 or 2 channels");
    }
    formatSet_ = true;
    return S_OK;
}

HRESULT CAudioCompress4::InitConverter(LONG mode)
{
    if (mode != QivAudioCompressEncode) {
        return Fail(E_NOTIMPL, u"Only coding PCM to the format is offered");
    }
    if (!formatSet_) {
        return Fail(E_UNEXPECTED, u"No audio format has been set");
    }
    Close();
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    if (!codec) {
        return Fail(E_FAIL, u"The MP3 encoder is not available");
    }
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !frame_ || !packet_) {
        Close();
        return Fail(E_OUTOFMEMORY, u"Out of memory");
    }
    context_->bit_rate = bitrate_;
    context_->sample_rate = sampleRate_;
    context_->sample_fmt = AV_SAMPLE_FMT_S16P;
    av_channel_layout_default(&context_->ch_layout, channels_);
    if (avcodec_open2(context_, codec, nullptr) < 0) {
        Close();
        return Fail(E_FAIL, u"The MP3 encoder does not take this bit rate, sample rate or channel count");
    }
    frame_->format = AV_SAMPLE_FMT_S16P;
    frame_->nb_samples = context_->frame_size;
    frame_->sample_rate = sampleRate_;
    av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout);
    if (av_frame_get_buffer(frame_, 0) < 0) {
        Close();
        return Fail(E_OUTOFMEMORY, u"Out of memory");
    }
    return S_OK;
}

HRESULT CAudioCompress4::EncodeHeld(std::vector<uint8_t>& out)
{
    const size_t frameSamples = static_cast<size_t>(context_->frame_size);
    const size_t channels = static_cast<size_t>(channels_);
    size_t used = 0;
    while (held_.size() - used >= frameSamples * channels) {
        if (av_frame_make_writable(frame_) < 0) {
            return Fail(E_OUTOFMEMORY, u"Out of memory");
        }
        for (size_t c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<int16_t*>(frame_->data[c]);
            for (size_t i = 0; i < frameSamples; ++i) {
                plane[i] = held_[used + i * channels + c];
            }
        }
        used += frameSamples * channels;
        if (avcodec_send_frame(context_, frame_) < 0) {
            return Fail(E_FAIL, u"The MP3 encoder refused the sound");
        }
        while (avcodec_receive_packet(context_, packet_) == 0) {
            out.insert(out.end(), packet_->data, packet_->data + packet_->size);
            av_packet_unref(packet_);
        }
    }
    held_.erase(held_.begin(), held_.begin() + static_cast<long>(used));
    return S_OK;
}

HRESULT CAudioCompress4::ConvertArray2(IUnknown* input, IUnknown** output)
{
    if (!output) {
        return E_POINTER;
    }
    *output = nullptr;
    if (!context_) {
        return Fail(E_UNEXPECTED, u"The converter has not been initialised");
    }
    Com::ComPtr<IQivAudioData> pcm;
    if (!input || FAILED(input->QueryInterface(__uuidof(IQivAudioData), pcm.PutVoid()))) {
        return Fail(E_INVALIDARG, u"The input is no audio data");
    }
    BYTE* buffer = nullptr;
    LONG size = 0;
    if (FAILED(pcm->get_Buffer(&buffer)) || FAILED(pcm->get_DataSize(&size)) || !buffer ||
        size < static_cast<LONG>(kWaveHeaderSize)) {
        return Fail(E_INVALIDARG, u"The sound has no format header");
    }
    uint32_t tag = GetLe(buffer, 2);
    uint32_t channels = GetLe(buffer + 2, 2);
    uint32_t rate = GetLe(buffer + 4, 4);
    uint32_t bits = GetLe(buffer + 14, 2);
    size_t start = kWaveHeaderSize + GetLe(buffer + 16, 2);
    if (tag != 1 || bits != 16 || channels != static_cast<uint32_t>(channels_) ||
        rate != static_cast<uint32_t>(sampleRate_)) {
        return Fail(E_INVALIDARG, u"The sound is not 16-bit PCM of the format's sample rate and channels");
    }
    if (start > static_cast<size_t>(size)) {
        return Fail(E_INVALIDARG, u"The sound's header runs past its data");
    }
    size_t samples = (static_cast<size_t>(size) - start) / 2;
    size_t old = held_.size();
    held_.resize(old + samples);
    std::memcpy(held_.data() + old, buffer + start, samples * 2);

    std::vector<uint8_t> coded;
    PutLe(coded, QivWaveFormatMPEGLayer3, 2);
    PutLe(coded, static_cast<uint32_t>(channels_), 2);
    PutLe(coded, static_cast<uint32_t>(sampleRate_), 4);
    PutLe(coded, static_cast<uint32_t>(bitrate_ / 8), 4);
    PutLe(coded, 1, 2); // block align
    PutLe(coded, 0, 2); // bits per sample
    PutLe(coded, kMp3ExtraSize, 2);
    PutLe(coded, 1, 2); // MPEG id
    PutLe(coded, 2, 4); // no padding
    PutLe(coded, static_cast<uint32_t>(144 * bitrate_ / sampleRate_), 2);
    PutLe(coded, 1, 2);    // frames per block
    PutLe(coded, 1393, 2); // codec delay
    HRESULT hr = EncodeHeld(coded);
    if (FAILED(hr)) {
        return hr;
    }

    Com::ComPtr<IQivAudioData> result;
    hr = CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IQivAudioData),
                          result.PutVoid());
    if (FAILED(hr)) {
        return Fail(hr, u"The audio data object cannot be created");
    }
    BYTE* out = nullptr;
    if (FAILED(result->AllocateBuffer(static_cast<LONG>(coded.size()))) || FAILED(result->get_Buffer(&out)) ||
        !out) {
        return Fail(E_OUTOFMEMORY, u"Out of memory");
    }
    std::memcpy(out, coded.data(), coded.size());
    result->put_DataSize(static_cast<LONG>(coded.size()));
    DOUBLE time = 0;
    VARIANT_BOOL hasTime = VARIANT_FALSE;
    if (SUCCEEDED(pcm->get_IsTimeStampExist(&hasTime)) && hasTime && SUCCEEDED(pcm->get_TimeStamp(&time))) {
        result->put_TimeStamp(time);
    }
    *output = result.Detach();
    return S_OK;
}
