/*
 * Keeps sound as one run of bytes in bytes_, where readPos_ marks the first byte not yet given out
 * or dropped. SetData and SetArrayData check a block with ParseBlock and pass it to Append, which
 * joins its samples to the end; GetData cuts an exact number of samples off the front into a new
 * audio object. The first block put into an empty buffer sets the format, and later blocks must
 * match it until the buffer runs empty. currentTime_ is the time in milliseconds of the first held
 * sample, so it moves on whenever samples leave the front.
 */
#include "suite/QivFrameKit3/CQivAudioBuffer.h"

#include "suite/QivFrameKit3/CQivAudioData.h"

#include "suite/QivEncodeProfiles3/ByteArrays.h"

#include "platform/com/ComPtr.h"

#include <cstring>
#include <new>

using namespace Qiv;

namespace {

// 268435456 bytes, which fits a LONG, so an array within this limit keeps its size in
// SetArrayData's cast.
constexpr size_t kMaxArrayBytes = 256u * 1024 * 1024;

} // namespace

HRESULT CQivAudioBuffer::get_Mode(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *pVal = mode_;
    return S_OK;
}

// The mode decides what Append does at the limit: 0 drops the oldest samples, 1 refuses the new
// block.
HRESULT CQivAudioBuffer::put_Mode(LONG newVal)
{
    if (newVal != 0 && newVal != 1) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    mode_ = newVal;
    return S_OK;
}

HRESULT CQivAudioBuffer::get_MaxBufferSize(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *pVal = maxSamples_;
    return S_OK;
}

// Counted in samples, not bytes; 0 means no limit. Lowering it trims nothing at once: the samples
// already held are measured against it at the next Append.
HRESULT CQivAudioBuffer::put_MaxBufferSize(LONG newVal)
{
    if (newVal < 0) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    maxSamples_ = newVal;
    return S_OK;
}

// The caller must hold mutex_, which is not recursive. Samples here are whole blocks of blockAlign
// bytes covering all channels: 4000 unread bytes at a blockAlign of 4 are 1000 samples.
LONG CQivAudioBuffer::HeldSamples() const
{
    if (!hasFormat_ || header_.blockAlign == 0) {
        return 0;
    }
    size_t samples = (bytes_.size() - readPos_) / header_.blockAlign;
    return samples > 2147483647u ? 2147483647 : static_cast<LONG>(samples);
}

// At 48000 samples per second, 480 samples give 10 ms. Without a format the rate is 0, and the
// result is 0 instead of a division by zero.
double CQivAudioBuffer::SamplesToMs(int64_t samples) const
{
    return header_.samplesPerSecond ? static_cast<double>(samples) * 1000.0 / header_.samplesPerSecond : 0.0;
}

HRESULT CQivAudioBuffer::get_BufferSize(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *pVal = HeldSamples();
    return S_OK;
}

HRESULT CQivAudioBuffer::get_CurrentTimeStamp(DOUBLE* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *pVal = currentTime_;
    return S_OK;
}

// Copies no samples: block.extra and block.samples point into `bytes`, which must stay alive until
// Append has run.
HRESULT CQivAudioBuffer::ParseBlock(const BYTE* bytes, LONG size, Block& block)
{
    if (!WaveFormatHeader::Read(bytes, size, block.header)) {
        return E_INVALIDARG;
    }
    const WaveFormatHeader& h = block.header;
    // Later code divides by blockAlign and samplesPerSecond, so a zero in either must stop here.
    if (h.channels == 0 || h.blockAlign == 0 || h.samplesPerSecond == 0) {
        return E_INVALIDARG;
    }
    // extraSize comes from the data itself, so the start of the samples is checked against the
    // size before any pointer is built on it.
    size_t start = static_cast<size_t>(WaveFormatHeader::kSize) + h.extraSize;
    if (start > static_cast<size_t>(size)) {
        return E_INVALIDARG;
    }
    block.extra = bytes + WaveFormatHeader::kSize;
    block.samples = bytes + start;
    block.sampleBytes = static_cast<size_t>(size) - start;
    return S_OK;
}

// Takes the lock itself, so callers must not hold it.
HRESULT CQivAudioBuffer::Append(const Block& block)
{
    std::lock_guard lock(mutex_);
    bool empty = bytes_.size() == readPos_;
    if (!empty && !block.header.SameFormat(header_)) {
        return E_INVALIDARG;
    }
    const size_t align = block.header.blockAlign;
    int64_t newSamples = static_cast<int64_t>(block.sampleBytes / align);
    // Checked before anything changes, so a refused block leaves the buffer as it was. With a
    // limit of 1000 and 900 held, a block of 100 still fits and one of 101 does not.
    if (mode_ == 1 && maxSamples_ > 0 && (empty ? 0 : HeldSamples()) + newSamples > maxSamples_) {
        return E_OUTOFMEMORY;
    }
    // An empty buffer takes over the format of the new block, even if it differs from the last
    // one.
    if (empty) {
        bytes_.clear();
        readPos_ = 0;
        hasFormat_ = true;
        header_ = block.header;
        extra_.assign(block.extra, block.extra + block.header.extraSize);
        channelsMask_ = block.channelsMask;
        // Without a time stamp the time carries on from where the last samples given out ended.
        // Stamps of blocks that join a buffer with samples in it are not used; there the time
        // follows from the sample count.
        if (block.hasTimeStamp) {
            currentTime_ = block.timeStamp;
        }
    }
    try {
        bytes_.insert(bytes_.end(), block.samples, block.samples + block.sampleBytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (maxSamples_ > 0 && HeldSamples() > maxSamples_) {
        // Mode 0: the oldest samples give way, and the time moves on past them.
        int64_t drop = HeldSamples() - maxSamples_;
        // With a limit of 1000, 900 held and 300 added, 200 samples are skipped, and at 48000
        // samples per second the time moves on by about 4.17 ms.
        readPos_ += static_cast<size_t>(drop) * align;
        currentTime_ += SamplesToMs(drop);
    }
    // Moving the rest to the front only once more than half of the bytes are spent keeps the
    // copying small against the bytes passed through, and stops bytes_ from growing without end.
    if (readPos_ > bytes_.size() / 2) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(readPos_));
        readPos_ = 0;
    }
    return S_OK;
}

HRESULT CQivAudioBuffer::SetData(IUnknown* audio)
{
    if (!audio) {
        return E_POINTER;
    }
    Com::ComPtr<IQivAudioData> data;
    if (FAILED(audio->QueryInterface(IID_IQivAudioData, data.PutVoid())) || !data) {
        return E_NOINTERFACE;
    }
    BYTE* bytes = nullptr;
    LONG size = 0;
    LONG bufferSize = 0;
    // The object may be another implementation of the interface, so its data size is checked
    // against its buffer size before the bytes are read.
    if (FAILED(data->get_Buffer(&bytes)) || FAILED(data->get_DataSize(&size)) ||
        FAILED(data->get_BufferSize(&bufferSize)) || size > bufferSize) {
        return E_INVALIDARG;
    }
    Block block;
    HRESULT hr = ParseBlock(bytes, size, block);
    if (FAILED(hr)) {
        return hr;
    }
    // A missing time is no error: the block is then added without one.
    VARIANT_BOOL hasTime = VARIANT_FALSE;
    if (SUCCEEDED(data->get_IsTimeStampExist(&hasTime)) && hasTime != VARIANT_FALSE &&
        SUCCEEDED(data->get_TimeStamp(&block.timeStamp))) {
        block.hasTimeStamp = true;
    }
    data->get_ChannelsMask(&block.channelsMask);
    return Append(block);
}

HRESULT CQivAudioBuffer::SetArrayData(SAFEARRAY* data)
{
    if (!data) {
        return E_POINTER;
    }
    std::vector<uint8_t> bytes;
    HRESULT hr = SafeArrayToBytes(data, kMaxArrayBytes, bytes);
    if (FAILED(hr)) {
        return hr;
    }
    // An array carries neither a time stamp nor a channel mask, so the block keeps its defaults
    // for both.
    Block block;
    hr = ParseBlock(bytes.data(), static_cast<LONG>(bytes.size()), block);
    if (FAILED(hr)) {
        return hr;
    }
    return Append(block);
}

HRESULT CQivAudioBuffer::GetData(LONG samples, IUnknown** audio)
{
    if (!audio) {
        return E_POINTER;
    }
    *audio = nullptr;
    if (samples <= 0) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    // All or nothing: with too few samples held the caller gets S_FALSE and a null object, and the
    // samples stay for a later call.
    if (HeldSamples() < samples) {
        return S_FALSE;
    }
    // The samples are known to be held, so this product is at most the size of bytes_ and cannot
    // overflow.
    size_t sampleBytes = static_cast<size_t>(samples) * header_.blockAlign;
    size_t total = WaveFormatHeader::kSize + extra_.size() + sampleBytes;
    if (total > static_cast<size_t>(MediaDataCore::kMaxBufferSize)) {
        return E_OUTOFMEMORY;
    }
    Com::ComPtr<IQivAudioData> block = Com::ComPtr<IQivAudioData>::Adopt(new (std::nothrow) CQivAudioData());
    if (!block) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = block->AllocateBuffer(static_cast<LONG>(total));
    if (FAILED(hr)) {
        return hr;
    }
    BYTE* out = nullptr;
    block->get_Buffer(&out);
    header_.Write(out);
    if (!extra_.empty()) {
        std::memcpy(out + WaveFormatHeader::kSize, extra_.data(), extra_.size());
    }
    std::memcpy(out + WaveFormatHeader::kSize + extra_.size(), bytes_.data() + readPos_, sampleBytes);
    double duration = SamplesToMs(samples);
    block->put_TimeStamp(currentTime_);
    block->put_Duration(duration);
    block->put_ChannelsMask(channelsMask_);
    // The read position and the time move only after the last step that can fail, so a failed call
    // loses no samples.
    readPos_ += sampleBytes;
    currentTime_ += duration;
    if (readPos_ == bytes_.size()) {
        bytes_.clear();
        readPos_ = 0;
    }
    *audio = block.Detach();
    return S_OK;
}

// Forgets the sound, its format and its time, but keeps the mode and the limit.
HRESULT CQivAudioBuffer::ClearBuffer()
{
    std::lock_guard lock(mutex_);
    bytes_.clear();
    bytes_.shrink_to_fit();
    readPos_ = 0;
    hasFormat_ = false;
    header_ = WaveFormatHeader();
    extra_.clear();
    channelsMask_ = 0;
    currentTime_ = 0.0;
    return S_OK;
}
