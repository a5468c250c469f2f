#include "components/swf/SoundConvert.h"

#include "platform/com/ComRuntime.h"

#include <algorithm>

namespace Core::Reelmint {

namespace {
constexpr LONG kWaveHeaderSize = 18;
}

bool SoundConvert::Init(double frameRate)
{
    Release();
    samplesPerFrame_ = frameRate > 0.0 ? static_cast<int32_t>(sampleRate_ / frameRate) : 0;
    Com::ComPtr<IUnknown> unknown;
    if (FAILED(
            CoCreateInstance(CLSID_AudioCompress4, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.PutVoid())) ||
        !unknown || FAILED(OleRun(unknown.Get())) ||
        FAILED(unknown->QueryInterface(__uuidof(IAudioCompress4), compressor_.PutVoid())) || !compressor_) {
        Release();
        return false;
    }
    if (FAILED(CoCreateInstance(CLSID_CQivMPEG3AudioFormat, nullptr, CLSCTX_ALL,
                                __uuidof(IQivMPEG3AudioFormat), format_.PutVoid())) ||
        !format_) {
        Release();
        return false;
    }
    bool set = SUCCEEDED(format_->put_FormatTag(QivWaveFormatMPEGLayer3)) &&
               SUCCEEDED(format_->put_VBRCodingMethod(-1)) && SUCCEEDED(format_->put_BitReservoir(0)) &&
               SUCCEEDED(format_->put_BlockTypeControl(-1)) && SUCCEEDED(format_->put_ShortBlocks(0)) &&
               SUCCEEDED(format_->put_StrictISOCompliance(-1)) &&
               SUCCEEDED(format_->put_WritingVBRHeader(0)) && SUCCEEDED(format_->put_Bitrate(bitrate_)) &&
               SUCCEEDED(format_->put_SampleRate(sampleRate_)) &&
               SUCCEEDED(format_->put_Channels(channels_)) &&
               SUCCEEDED(compressor_->SetFormatAudio(format_.Get())) &&
               SUCCEEDED(compressor_->InitConverter(QivAudioCompressEncode));
    if (!set) {
        Release();
        return false;
    }
    ready_ = true;
    return true;
}

void SoundConvert::Add(IUnknown* audio)
{
    if (!ready_ || !audio) {
        return;
    }
    Com::ComPtr<IUnknown> coded;
    if (FAILED(compressor_->ConvertArray2(audio, coded.Put())) || !coded) {
        Release();
        return;
    }
    buffers_.push_back(std::move(coded));
}

bool SoundConvert::Block(size_t i, std::vector<uint8_t>& data) const
{
    data.clear();
    if (!ready_ || i >= buffers_.size()) {
        return false;
    }
    Com::ComPtr<IQivAudioData> audio;
    LONG size = 0;
    BYTE* buffer = nullptr;
    if (FAILED(buffers_[i]->QueryInterface(__uuidof(IQivAudioData), audio.PutVoid())) || !audio ||
        FAILED(audio->get_DataSize(&size)) || FAILED(audio->get_Buffer(&buffer))) {
        return false;
    }
    data.resize(4, 0);
    data[0] = static_cast<uint8_t>(samplesPerFrame_ & 0xFF);
    data[1] = static_cast<uint8_t>((samplesPerFrame_ >> 8) & 0xFF);
    // A buffer shorter than its own header (and its extra bytes) carries no MP3 data.
    if (buffer && size >= kWaveHeaderSize) {
        size_t start = static_cast<size_t>(kWaveHeaderSize) + (buffer[16] | (buffer[17] << 8));
        if (start < static_cast<size_t>(size)) {
            data.insert(data.end(), buffer + start, buffer + size);
        }
    }
    return true;
}

void SoundConvert::Release()
{
    ready_ = false;
    buffers_.clear();
    format_.Reset();
    compressor_.Reset();
}

} // namespace Core::Reelmint
