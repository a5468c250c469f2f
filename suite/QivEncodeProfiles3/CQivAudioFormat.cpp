#include "suite/QivEncodeProfiles3/CQivAudioFormat.h"

#include "suite/QivEncodeProfiles3/ByteArrays.h"
#include "suite/QivEncodeProfiles3/CodecNames.h"
#include "suite/QivEncodeProfiles3/FormatProperties.h"

#include <cmath>

using namespace Qiv;
namespace P = Qiv::AudioProperties;

namespace {

constexpr size_t kWaveHeaderSize = 18;

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

uint32_t GetLe(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return v;
}

} // namespace

CQivAudioFormat::CQivAudioFormat() : MediaFormatObject(kAudioFormatClass, PropertySet{P::kTable}) {}

HRESULT CQivAudioFormat::PutPcmField(const FormatProperty& property, LONG value)
{
    PropertySet& p = core_.Properties();
    HRESULT hr = p.SetLong(property, value);
    if (FAILED(hr) || p.GetLong(P::FormatTag) != 1) {
        return hr;
    }
    int64_t blockAlign = int64_t{p.GetLong(P::Channels)} * p.GetLong(P::SampleSize) / 8;
    int64_t bitrate = blockAlign * p.GetLong(P::SampleRate) * 8;
    if (blockAlign <= 65535 && bitrate <= 2147483647) {
        p.SetLong(P::BlockAlign, static_cast<LONG>(blockAlign));
        p.SetLong(P::Bitrate, static_cast<LONG>(bitrate));
    }
    return S_OK;
}

HRESULT CQivAudioFormat::get_FormatTag(LONG* pVal)
{
    return core_.GetLong(P::FormatTag, pVal);
}
HRESULT CQivAudioFormat::put_FormatTag(LONG newVal)
{
    return core_.SetLong(P::FormatTag, newVal);
}
HRESULT CQivAudioFormat::get_SampleRate(LONG* pVal)
{
    return core_.GetLong(P::SampleRate, pVal);
}
HRESULT CQivAudioFormat::put_SampleRate(LONG newVal)
{
    return PutPcmField(P::SampleRate, newVal);
}
HRESULT CQivAudioFormat::get_Bitrate(LONG* pVal)
{
    return core_.GetLong(P::Bitrate, pVal);
}
HRESULT CQivAudioFormat::put_Bitrate(LONG newVal)
{
    return core_.SetLong(P::Bitrate, newVal);
}
HRESULT CQivAudioFormat::get_Channels(LONG* pVal)
{
    return core_.GetLong(P::Channels, pVal);
}
HRESULT CQivAudioFormat::put_Channels(LONG newVal)
{
    return PutPcmField(P::Channels, newVal);
}
HRESULT CQivAudioFormat::get_SampleSize(LONG* pVal)
{
    return core_.GetLong(P::SampleSize, pVal);
}
HRESULT CQivAudioFormat::put_SampleSize(LONG newVal)
{
    return PutPcmField(P::SampleSize, newVal);
}
HRESULT CQivAudioFormat::get_BlockAlign(LONG* pVal)
{
    return core_.GetLong(P::BlockAlign, pVal);
}
HRESULT CQivAudioFormat::put_BlockAlign(LONG newVal)
{
    return core_.SetLong(P::BlockAlign, newVal);
}
HRESULT CQivAudioFormat::get_ChannelsMask(LONG* pVal)
{
    return core_.GetLong(P::ChannelsMask, pVal);
}
HRESULT CQivAudioFormat::put_ChannelsMask(LONG newVal)
{
    return core_.SetLong(P::ChannelsMask, newVal);
}
HRESULT CQivAudioFormat::get_ExtraData(SAFEARRAY** pVal)
{
    return core_.GetBytes(P::ExtraData, pVal);
}
HRESULT CQivAudioFormat::put_ExtraData(SAFEARRAY* newVal)
{
    return core_.SetBytes(P::ExtraData, newVal);
}

HRESULT CQivAudioFormat::get_CompressRate(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    const PropertySet& p = core_.Properties();
    double pcm = double{static_cast<double>(p.GetLong(P::SampleRate))} * p.GetLong(P::Channels) *
                 p.GetLong(P::SampleSize);
    LONG bitrate = p.GetLong(P::Bitrate);
    *pVal = bitrate > 0 ? static_cast<LONG>(std::lround(pcm / bitrate)) : 0;
    return S_OK;
}

HRESULT CQivAudioFormat::get_CodecName(BSTR* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    std::u16string name = AudioCodecName(core_.Properties().GetLong(P::FormatTag));
    *pVal = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQivAudioFormat::GetFormatHeader(SAFEARRAY** header)
{
    if (!header) {
        return E_POINTER;
    }
    const PropertySet& p = core_.Properties();
    std::vector<uint8_t> extra = p.GetBytes(P::ExtraData);
    std::vector<uint8_t> bytes;
    bytes.reserve(kWaveHeaderSize + extra.size());
    PutLe(bytes, static_cast<uint32_t>(p.GetLong(P::FormatTag)), 2);
    PutLe(bytes, static_cast<uint32_t>(p.GetLong(P::Channels)), 2);
    PutLe(bytes, static_cast<uint32_t>(p.GetLong(P::SampleRate)), 4);
    PutLe(bytes, static_cast<uint32_t>(p.GetLong(P::Bitrate) / 8), 4);
    PutLe(bytes, static_cast<uint32_t>(p.GetLong(P::BlockAlign)), 2);
    PutLe(bytes, static_cast<uint32_t>(p.GetLong(P::SampleSize)), 2);
    PutLe(bytes, static_cast<uint32_t>(extra.size()), 2);
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return BytesToSafeArray(bytes, header);
}

HRESULT CQivAudioFormat::SetFormatHeader(SAFEARRAY* header)
{
    std::vector<uint8_t> bytes;
    HRESULT hr = SafeArrayToBytes(header, kWaveHeaderSize + 65535, bytes);
    if (FAILED(hr)) {
        return hr;
    }
    if (bytes.size() < kWaveHeaderSize) {
        return E_INVALIDARG;
    }
    const uint8_t* b = bytes.data();
    uint32_t extraSize = GetLe(b + 16, 2);
    uint32_t avgBytes = GetLe(b + 8, 4);
    uint32_t rate = GetLe(b + 4, 4);
    if (kWaveHeaderSize + extraSize > bytes.size() || rate > 2147483647u || avgBytes > 2147483647u / 8) {
        return E_INVALIDARG;
    }
    // Every field fits its property, so the puts below cannot fail half-way.
    PropertySet& p = core_.Properties();
    p.SetLong(P::FormatTag, static_cast<LONG>(GetLe(b, 2)));
    p.SetLong(P::Channels, static_cast<LONG>(GetLe(b + 2, 2)));
    p.SetLong(P::SampleRate, static_cast<LONG>(rate));
    p.SetLong(P::Bitrate, static_cast<LONG>(avgBytes * 8));
    p.SetLong(P::BlockAlign, static_cast<LONG>(GetLe(b + 12, 2)));
    p.SetLong(P::SampleSize, static_cast<LONG>(GetLe(b + 14, 2)));
    p.SetBytes(P::ExtraData, std::vector<uint8_t>(b + kWaveHeaderSize, b + kWaveHeaderSize + extraSize));
    return S_OK;
}
