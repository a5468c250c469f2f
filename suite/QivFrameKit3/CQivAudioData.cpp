/*
 * Answers questions about a block of sound by reading the wave header at the start of the media
 * buffer anew on each call, so a changed buffer shows at once and no copy of the fields can go
 * stale. The getters go through HeaderField, which deals with null pointers and missing headers in
 * one place. The channel mask is not read from the header but kept beside the buffer, so Duplicate
 * has to carry it over itself.
 */
#include "suite/QivFrameKit3/CQivAudioData.h"

#include <new>

using namespace Qiv;

bool CQivAudioData::Header(WaveFormatHeader& header) const
{
    return WaveFormatHeader::Read(core_.Buffer(), core_.DataSize(), header);
}

// `field` picks one value out of a header that was read successfully. With no complete header the
// caller gets 0 and E_UNEXPECTED.
template <class F> HRESULT CQivAudioData::HeaderField(LONG* pVal, F field) const
{
    if (!pVal) {
        return E_POINTER;
    }
    WaveFormatHeader header;
    if (!Header(header)) {
        *pVal = 0;
        return E_UNEXPECTED;
    }
    *pVal = field(header);
    return S_OK;
}

HRESULT CQivAudioData::get_FormatTag(LONG* pVal)
{
    return HeaderField(pVal, [](const WaveFormatHeader& h) { return LONG{h.formatTag}; });
}

HRESULT CQivAudioData::get_SampleRate(LONG* pVal)
{
    return HeaderField(pVal, [](const WaveFormatHeader& h) { return static_cast<LONG>(h.samplesPerSecond); });
}

HRESULT CQivAudioData::get_Bitrate(LONG* pVal)
{
    return HeaderField(pVal, [](const WaveFormatHeader& h) {
        // Multiplied in 64 bits and capped at the largest LONG: 192000 bytes per second give
        // 1536000 bits, while 300000000 bytes would give 2400000000 and are reported as
        // 2147483647.
        uint64_t bits = uint64_t{h.averageBytesPerSecond} * 8;
        return static_cast<LONG>(bits > 2147483647u ? 2147483647u : bits);
    });
}

HRESULT CQivAudioData::get_Channels(LONG* pVal)
{
    return HeaderField(pVal, [](const WaveFormatHeader& h) { return LONG{h.channels}; });
}

HRESULT CQivAudioData::get_SampleSize(LONG* pVal)
{
    return HeaderField(pVal, [](const WaveFormatHeader& h) { return LONG{h.bitsPerSample}; });
}

HRESULT CQivAudioData::get_BlockAlign(LONG* pVal)
{
    return HeaderField(pVal, [](const WaveFormatHeader& h) { return LONG{h.blockAlign}; });
}

HRESULT CQivAudioData::Duplicate(LONG mode, IUnknown** copy)
{
    auto* audio = new (std::nothrow) CQivAudioData();
    if (!audio) {
        return E_OUTOFMEMORY;
    }
    if (mode == QivDuplicateAll) {
        HRESULT hr = audio->core_.CopyAllFrom(core_);
        if (FAILED(hr)) {
            audio->Release();
            return hr;
        }
    } else {
        // Any other mode takes over the properties without asking for the buffer's content.
        audio->core_.CopyPropertiesFrom(core_);
    }
    audio->channelsMask_ = channelsMask_;
    *copy = static_cast<IQivAudioData*>(audio);
    return S_OK;
}
