#include "components/swf/StreamAudioEncoder.h"

#include "platform/com/ComRuntime.h"

#include <algorithm>

namespace Core::Reelmint {

namespace {
constexpr LONG kWaveHeaderSize = 18;
}

StreamAudioEncoder::~StreamAudioEncoder()
{
    Close();
    ReleaseObjects();
}

void StreamAudioEncoder::ReleaseObjects()
{
    blocks_.clear();
    format_.Reset();
    compressor_.Reset();
    buffer_.Reset();
}

bool StreamAudioEncoder::SetUp(int bitrate, int sampleRate, int channels, double frameRate)
{
    Close();
    bitrate_ = bitrate;
    sampleRate_ = sampleRate;
    channels_ = channels;
    frameRate_ = frameRate;
    if (frameRate_ <= 0.0) {
        return false;
    }

    buffer_.Reset();
    Com::ComPtr<IUnknown> unknown;
    if (FAILED(
            CoCreateInstance(CLSID_CQivAudioBuffer, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.PutVoid())) ||
        FAILED(OleRun(unknown.Get())) ||
        FAILED(unknown->QueryInterface(__uuidof(IQivAudioBuffer), buffer_.PutVoid()))) {
        return false;
    }
    if (FAILED(CoCreateInstance(CLSID_AudioCompress4, nullptr, CLSCTX_ALL, __uuidof(IAudioCompress4),
                                compressor_.PutVoid())) ||
        FAILED(CoCreateInstance(CLSID_CQivMPEG3AudioFormat, nullptr, CLSCTX_ALL,
                                __uuidof(IQivMPEG3AudioFormat), format_.PutVoid()))) {
        return false;
    }
    format_->put_FormatTag(QivWaveFormatMPEGLayer3);
    format_->put_VBRCodingMethod(-1);
    format_->put_BitReservoir(0);
    format_->put_BlockTypeControl(-1);
    format_->put_ShortBlocks(0);
    format_->put_StrictISOCompliance(-1);
    format_->put_WritingVBRHeader(0);
    format_->put_Bitrate(bitrate_);
    format_->put_SampleRate(sampleRate_);
    format_->put_Channels(channels_);
    if (FAILED(compressor_->SetFormatAudio(format_.Get())) ||
        FAILED(compressor_->InitConverter(QivAudioCompressEncode))) {
        return false;
    }
    active_ = true;
    return true;
}

bool StreamAudioEncoder::Convert(IUnknown* block)
{
    Com::ComPtr<IUnknown> coded;
    if (FAILED(compressor_->ConvertArray2(block, coded.Put()))) {
        Close();
        return false;
    }
    Com::ComPtr<IQivAudioData> data;
    if (coded && SUCCEEDED(coded->QueryInterface(__uuidof(IQivAudioData), data.PutVoid()))) {
        blocks_.push_back(std::move(data));
    }
    return true;
}

void StreamAudioEncoder::Take(IUnknown* sound)
{
    if (!active_ || !sound) {
        return;
    }
    Com::ComPtr<IQivAudioData> audio;
    if (FAILED(sound->QueryInterface(__uuidof(IQivAudioData), audio.PutVoid()))) {
        return;
    }
    buffer_->SetData(audio.Get());
    BYTE* bytes = nullptr;
    LONG size = 0;
    if (FAILED(audio->get_Buffer(&bytes)) || FAILED(audio->get_DataSize(&size)) || !bytes || size < 8) {
        return;
    }
    uint32_t rate = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<uint32_t>(bytes[7]) << 24);
    blockSamples_ = static_cast<int32_t>(rate / frameRate_ + 0.5);
    if (blockSamples_ <= 0) {
        return;
    }
    Com::ComPtr<IUnknown> block;
    if (buffer_->GetData(blockSamples_, block.Put()) != S_OK || !block) {
        return;
    }
    Convert(block.Get());
}

void StreamAudioEncoder::Drain()
{
    while (active_ && blockSamples_ > 0) {
        LONG held = 0;
        if (FAILED(buffer_->get_BufferSize(&held)) || held <= 0) {
            return;
        }
        Com::ComPtr<IUnknown> block;
        if (buffer_->GetData(std::min<LONG>(blockSamples_, held), block.Put()) != S_OK || !block) {
            return;
        }
        if (!Convert(block.Get())) {
            return;
        }
    }
}

bool StreamAudioEncoder::Block(size_t i, const BYTE*& data, LONG& size) const
{
    if (!active_ || i >= blocks_.size()) {
        return false;
    }
    BYTE* buffer = nullptr;
    if (FAILED(blocks_[i]->get_Buffer(&buffer)) || FAILED(blocks_[i]->get_DataSize(&size))) {
        return false;
    }
    data = buffer;
    return true;
}

std::vector<uint8_t> StreamAudioEncoder::BlockData(const BYTE* data, LONG size) const
{
    // A block too short for its own header carries no sound.
    size_t start = 0;
    size_t end = 0;
    if (data && size >= kWaveHeaderSize) {
        start = static_cast<size_t>(kWaveHeaderSize + (data[16] | (data[17] << 8)));
        end = std::max(start, static_cast<size_t>(size));
    }
    std::vector<uint8_t> body(4 + (end - start));
    body[0] = static_cast<uint8_t>(samplesPerFrame & 0xFF);
    body[1] = static_cast<uint8_t>((samplesPerFrame >> 8) & 0xFF);
    if (end > start) {
        std::copy(data + start, data + end, body.begin() + 4);
    }
    return body;
}

void StreamAudioEncoder::Drop(size_t n)
{
    if (!active_) {
        return;
    }
    blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<long>(std::min(n, blocks_.size())));
}

void StreamAudioEncoder::Close()
{
    if (!active_) {
        return;
    }
    active_ = false;
    ReleaseObjects();
}

} // namespace Core::Reelmint
