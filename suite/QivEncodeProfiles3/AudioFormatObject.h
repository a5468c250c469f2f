/*
 * Implements the audio format methods once, as a template over the COM interfaces of the concrete
 * class. Plain getters and setters go straight to the property store in core_, while sample rate,
 * channels and sample size are set through PutPcmField, which may update two more properties.
 * GetFormatHeader and SetFormatHeader turn the same properties into a little-endian wave header
 * and back, using the helpers in AudioHeader. The channel mask is not part of that header, so it
 * does not travel with it.
 */
#pragma once

// The IQivAudioFormat methods, shared by every audio format class: the fields of a
// WAVEFORMATEX, the channel mask and the extra bytes. For PCM (format tag 1) a change of sample
// rate, channels or sample size also sets the block align and the bit rate that follow from them.

#include "suite/QivEncodeProfiles3/ByteArrays.h"
#include "suite/QivEncodeProfiles3/CodecNames.h"
#include "suite/QivEncodeProfiles3/FormatProperties.h"
#include "suite/QivEncodeProfiles3/MediaFormatObject.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Qiv {

namespace AudioHeader {

// Seven fields of 2, 2, 4, 4, 2, 2 and 2 bytes: tag, channels, sample rate, bytes per second,
// block align, sample size and the count of extra bytes.
inline constexpr size_t kWaveHeaderSize = 18;

// Appends the low bytes of value, lowest first, whatever the byte order of the machine. With bytes
// = 2, 8000 (0x1F40) is appended as 40 1F; higher bytes are dropped.
inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// The reverse of PutLe: 40 1F read with bytes = 2 gives 0x40 + 0x1F00 = 8000. The caller must have
// checked that p holds that many bytes, and bytes may be at most 4, the width of the result.
inline uint32_t GetLe(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return v;
}

} // namespace AudioHeader

// Interface and Bases are passed on to MediaFormatObject, which supplies core_. Since the base
// depends on template parameters, its members have to be reached through this->.
template <class Interface, class... Bases>
class AudioFormatObject : public MediaFormatObject<Interface, Bases...>
{
    using Base = MediaFormatObject<Interface, Bases...>;

public:
    HRESULT STDMETHODCALLTYPE get_FormatTag(LONG* pVal) override
    {
        return this->core_.GetLong(AudioProperties::FormatTag, pVal);
    }
    // Changing the tag derives nothing: block align and bit rate keep their values until the next
    // change of rate, channels or sample size.
    HRESULT STDMETHODCALLTYPE put_FormatTag(LONG newVal) override
    {
        return this->core_.SetLong(AudioProperties::FormatTag, newVal);
    }
    HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* pVal) override
    {
        return this->core_.GetLong(AudioProperties::SampleRate, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_SampleRate(LONG newVal) override
    {
        return PutPcmField(AudioProperties::SampleRate, newVal);
    }
    HRESULT STDMETHODCALLTYPE get_Bitrate(LONG* pVal) override
    {
        return this->core_.GetLong(AudioProperties::Bitrate, pVal);
    }
    // Stored as given, even for PCM, where a later change of rate, channels or sample size can
    // replace it with the derived value.
    HRESULT STDMETHODCALLTYPE put_Bitrate(LONG newVal) override
    {
        return this->core_.SetLong(AudioProperties::Bitrate, newVal);
    }
    HRESULT STDMETHODCALLTYPE get_Channels(LONG* pVal) override
    {
        return this->core_.GetLong(AudioProperties::Channels, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Channels(LONG newVal) override
    {
        return PutPcmField(AudioProperties::Channels, newVal);
    }
    HRESULT STDMETHODCALLTYPE get_SampleSize(LONG* pVal) override
    {
        return this->core_.GetLong(AudioProperties::SampleSize, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_SampleSize(LONG newVal) override
    {
        return PutPcmField(AudioProperties::SampleSize, newVal);
    }
    HRESULT STDMETHODCALLTYPE get_BlockAlign(LONG* pVal) override
    {
        return this->core_.GetLong(AudioProperties::BlockAlign, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_BlockAlign(LONG newVal) override
    {
        return this->core_.SetLong(AudioProperties::BlockAlign, newVal);
    }
    HRESULT STDMETHODCALLTYPE get_ChannelsMask(LONG* pVal) override
    {
        return this->core_.GetLong(AudioProperties::ChannelsMask, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_ChannelsMask(LONG newVal) override
    {
        return this->core_.SetLong(AudioProperties::ChannelsMask, newVal);
    }
    HRESULT STDMETHODCALLTYPE get_ExtraData(SAFEARRAY** pVal) override
    {
        return this->core_.GetBytes(AudioProperties::ExtraData, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_ExtraData(SAFEARRAY* newVal) override
    {
        return this->core_.SetBytes(AudioProperties::ExtraData, newVal);
    }

    // The ratio of the uncompressed bit rate to the stored one, rounded to the nearest whole
    // number. 44100 Hz, 2 channels and 16 bits make 1411200 bits per second; at a bit rate of
    // 128000 that is 11.025, so the result is 11. A bit rate of zero or less gives 0, which avoids
    // the division.
    HRESULT STDMETHODCALLTYPE get_CompressRate(LONG* pVal) override
    {
        if (!pVal) {
            return E_POINTER;
        }
        const PropertySet& p = this->core_.Properties();
        // Calculated in double because the product of three LONG values can exceed 32 bits.
        double pcm = double{static_cast<double>(p.GetLong(AudioProperties::SampleRate))} *
                     p.GetLong(AudioProperties::Channels) * p.GetLong(AudioProperties::SampleSize);
        LONG bitrate = p.GetLong(AudioProperties::Bitrate);
        *pVal = bitrate > 0 ? static_cast<LONG>(std::lround(pcm / bitrate)) : 0;
        return S_OK;
    }

    // The name is looked up from the format tag at each call. The caller owns the new BSTR and
    // frees it.
    HRESULT STDMETHODCALLTYPE get_CodecName(BSTR* pVal) override
    {
        if (!pVal) {
            return E_POINTER;
        }
        std::u16string name = AudioCodecName(this->core_.Properties().GetLong(AudioProperties::FormatTag));
        *pVal = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }

    // Writes the fields in the fixed order of the wave header, followed by the extra bytes. For
    // 8000 Hz mono 16-bit PCM with no extra bytes the result is 01 00, 01 00, 40 1F 00 00, 80 3E
    // 00 00, 02 00, 10 00, 00 00. SetFormatHeader reads by these offsets, so the two must change
    // together.
    HRESULT STDMETHODCALLTYPE GetFormatHeader(SAFEARRAY** header) override
    {
        if (!header) {
            return E_POINTER;
        }
        const PropertySet& p = this->core_.Properties();
        std::vector<uint8_t> extra = p.GetBytes(AudioProperties::ExtraData);
        std::vector<uint8_t> bytes;
        bytes.reserve(AudioHeader::kWaveHeaderSize + extra.size());
        AudioHeader::PutLe(bytes, static_cast<uint32_t>(p.GetLong(AudioProperties::FormatTag)), 2);
        AudioHeader::PutLe(bytes, static_cast<uint32_t>(p.GetLong(AudioProperties::Channels)), 2);
        AudioHeader::PutLe(bytes, static_cast<uint32_t>(p.GetLong(AudioProperties::SampleRate)), 4);
        // The property counts bits per second but the header counts bytes: 128000 is written as
        // 16000. A remainder below 8 bits is lost.
        AudioHeader::PutLe(bytes, static_cast<uint32_t>(p.GetLong(AudioProperties::Bitrate) / 8), 4);
        AudioHeader::PutLe(bytes, static_cast<uint32_t>(p.GetLong(AudioProperties::BlockAlign)), 2);
        AudioHeader::PutLe(bytes, static_cast<uint32_t>(p.GetLong(AudioProperties::SampleSize)), 2);
        AudioHeader::PutLe(bytes, static_cast<uint32_t>(extra.size()), 2);
        bytes.insert(bytes.end(), extra.begin(), extra.end());
        return BytesToSafeArray(bytes, header);
    }

    // Checks the whole header before the first property is changed, so a refused header leaves the
    // format as it was. A null array reads as no bytes and is refused by the size check. Bytes
    // after the announced extra data are ignored.
    HRESULT STDMETHODCALLTYPE SetFormatHeader(SAFEARRAY* header) override
    {
        std::vector<uint8_t> bytes;
        // The extra size is a 16-bit field, so a header with its extra bytes can be at most 18 +
        // 65535 bytes long.
        HRESULT hr = SafeArrayToBytes(header, AudioHeader::kWaveHeaderSize + 65535, bytes);
        if (FAILED(hr)) {
            return hr;
        }
        if (bytes.size() < AudioHeader::kWaveHeaderSize) {
            return E_INVALIDARG;
        }
        const uint8_t* b = bytes.data();
        uint32_t extraSize = AudioHeader::GetLe(b + 16, 2);
        uint32_t avgBytes = AudioHeader::GetLe(b + 8, 4);
        uint32_t rate = AudioHeader::GetLe(b + 4, 4);
        // The rate must fit a LONG, and so must the byte rate after it is multiplied by 8: the
        // largest accepted value, 268435455, becomes 2147483640.
        if (AudioHeader::kWaveHeaderSize + extraSize > bytes.size() || rate > 2147483647u ||
            avgBytes > 2147483647u / 8) {
            return E_INVALIDARG;
        }
        // Every field fits its property, so the puts below cannot fail half-way.
        PropertySet& p = this->core_.Properties();
        // These puts go to the property set directly and not through PutPcmField, so block align
        // and bit rate are the ones in the header, even for PCM.
        p.SetLong(AudioProperties::FormatTag, static_cast<LONG>(AudioHeader::GetLe(b, 2)));
        p.SetLong(AudioProperties::Channels, static_cast<LONG>(AudioHeader::GetLe(b + 2, 2)));
        p.SetLong(AudioProperties::SampleRate, static_cast<LONG>(rate));
        p.SetLong(AudioProperties::Bitrate, static_cast<LONG>(avgBytes * 8));
        p.SetLong(AudioProperties::BlockAlign, static_cast<LONG>(AudioHeader::GetLe(b + 12, 2)));
        p.SetLong(AudioProperties::SampleSize, static_cast<LONG>(AudioHeader::GetLe(b + 14, 2)));
        // An extra size of 0 stores an empty vector, which replaces extra bytes left from an
        // earlier format.
        p.SetBytes(AudioProperties::ExtraData,
                   std::vector<uint8_t>(b + AudioHeader::kWaveHeaderSize,
                                        b + AudioHeader::kWaveHeaderSize + extraSize));
        return S_OK;
    }

protected:
    using Base::Base;

private:
    // Stores one field, then derives block align and bit rate if the tag is PCM. The value has to
    // be stored first because the calculation reads all three fields back. With 2 channels and 16
    // bits at 44100 Hz, block align is 2 * 16 / 8 = 4 and the bit rate 4 * 44100 * 8 = 1411200.
    HRESULT PutPcmField(const FormatProperty& property, LONG value)
    {
        PropertySet& p = this->core_.Properties();
        HRESULT hr = p.SetLong(property, value);
        if (FAILED(hr) || p.GetLong(AudioProperties::FormatTag) != 1) {
            return hr;
        }
        // Worked out in 64 bits so that large field values can be compared with the limits below
        // instead of overflowing.
        int64_t blockAlign =
            int64_t{p.GetLong(AudioProperties::Channels)} * p.GetLong(AudioProperties::SampleSize) / 8;
        int64_t bitrate = blockAlign * p.GetLong(AudioProperties::SampleRate) * 8;
        // The two derived values are set together or not at all. If either is too large, both keep
        // their old values and the call still succeeds, since the field itself was stored.
        if (blockAlign <= 65535 && bitrate <= 2147483647) {
            p.SetLong(AudioProperties::BlockAlign, static_cast<LONG>(blockAlign));
            p.SetLong(AudioProperties::Bitrate, static_cast<LONG>(bitrate));
        }
        return S_OK;
    }
};

} // namespace Qiv
