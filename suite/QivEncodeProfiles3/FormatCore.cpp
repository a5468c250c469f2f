/*
 * Holds the values and named options behind one format object and carries out the COM-style gets
 * and puts on them. A put converts the COM type where needed and passes the value to the property
 * set, whose HRESULT goes back to the caller; a get converts the other way into the caller's
 * pointer. Duplicate creates a fresh object through the class record and assigns both members to
 * it. TakeOver first asks the other object for IQivFormatState and copies from its core directly,
 * and otherwise reads the public video or audio getters one at a time.
 */
#include "suite/QivEncodeProfiles3/FormatCore.h"

#include "suite/QivEncodeProfiles3/ByteArrays.h"
#include "suite/QivEncodeProfiles3/FormatProperties.h"
#include "suite/QivEncodeProfiles3/IQivFormatState.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComPtr.h"

namespace Qiv {

namespace {

// Reads an outside format through its public interface, property by property; values the
// other object cannot give, or that this class refuses, are left as they are.
template <class I> void TakeLong(PropertySet& set, const FormatProperty& p, I* from, HRESULT (I::*get)(LONG*))
{
    LONG v = 0;
    if (SUCCEEDED((from->*get)(&v))) {
        set.SetLong(p, v);
    }
}

// Each getter stands alone: a failure or refusal affects just that property, and TakeOver reports
// S_OK even when nothing could be read.
void TakeOverVideo(PropertySet& set, IQivVideoFormat* from)
{
    namespace P = VideoProperties;
    TakeLong(set, P::fccHandler, from, &IQivVideoFormat::get_fccHandler);
    TakeLong(set, P::Bitrate, from, &IQivVideoFormat::get_Bitrate);
    DOUBLE rate = 0;
    if (SUCCEEDED(from->get_FrameRate(&rate))) {
        set.SetDouble(P::FrameRate, rate);
    }
    TakeLong(set, P::Width, from, &IQivVideoFormat::get_Width);
    TakeLong(set, P::Height, from, &IQivVideoFormat::get_Height);
    TakeLong(set, P::ColorSpace, from, &IQivVideoFormat::get_ColorSpace);
    TakeLong(set, P::AspectRatioX, from, &IQivVideoFormat::get_AspectRatioX);
    TakeLong(set, P::AspectRatioY, from, &IQivVideoFormat::get_AspectRatioY);
    TakeLong(set, P::InternalCodecType, from, &IQivVideoFormat::get_InternalCodecType);
}

void TakeOverAudio(PropertySet& set, IQivAudioFormat* from)
{
    namespace P = AudioProperties;
    TakeLong(set, P::FormatTag, from, &IQivAudioFormat::get_FormatTag);
    TakeLong(set, P::SampleRate, from, &IQivAudioFormat::get_SampleRate);
    TakeLong(set, P::Bitrate, from, &IQivAudioFormat::get_Bitrate);
    TakeLong(set, P::Channels, from, &IQivAudioFormat::get_Channels);
    TakeLong(set, P::SampleSize, from, &IQivAudioFormat::get_SampleSize);
    TakeLong(set, P::BlockAlign, from, &IQivAudioFormat::get_BlockAlign);
    TakeLong(set, P::ChannelsMask, from, &IQivAudioFormat::get_ChannelsMask);
    // The array that get_ExtraData hands over belongs to this function, which destroys it whether
    // or not its bytes could be converted.
    SAFEARRAY* extra = nullptr;
    if (SUCCEEDED(from->get_ExtraData(&extra))) {
        std::vector<uint8_t> bytes;
        if (SUCCEEDED(SafeArrayToBytes(extra, static_cast<size_t>(P::ExtraData.maximum), bytes))) {
            set.SetBytes(P::ExtraData, std::move(bytes));
        }
        if (extra) {
            SafeArrayDestroy(extra);
        }
    }
}

} // namespace

FormatCore::FormatCore(const FormatClassInfo& info, PropertySet properties)
    : info_(&info), properties_(std::move(properties))
{
}

HRESULT FormatCore::GetLong(const FormatProperty& property, LONG* value) const
{
    if (!value) {
        return E_POINTER;
    }
    *value = properties_.GetLong(property);
    return S_OK;
}

HRESULT FormatCore::SetLong(const FormatProperty& property, LONG value)
{
    return properties_.SetLong(property, value);
}

HRESULT FormatCore::GetDouble(const FormatProperty& property, DOUBLE* value) const
{
    if (!value) {
        return E_POINTER;
    }
    *value = properties_.GetDouble(property);
    return S_OK;
}

HRESULT FormatCore::SetDouble(const FormatProperty& property, DOUBLE value)
{
    return properties_.SetDouble(property, value);
}

HRESULT FormatCore::GetBytes(const FormatProperty& property, SAFEARRAY** value) const
{
    return BytesToSafeArray(properties_.GetBytes(property), value);
}

HRESULT FormatCore::SetBytes(const FormatProperty& property, SAFEARRAY* value)
{
    std::vector<uint8_t> bytes;
    // Conversion comes before the put, so an array that cannot be read leaves the stored bytes
    // unchanged.
    HRESULT hr = SafeArrayToBytes(value, static_cast<size_t>(property.maximum), bytes);
    if (FAILED(hr)) {
        return hr;
    }
    return properties_.SetBytes(property, std::move(bytes));
}

HRESULT FormatCore::GetBool(const FormatProperty& property, VARIANT_BOOL* value) const
{
    if (!value) {
        return E_POINTER;
    }
    *value = properties_.GetLong(property) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT FormatCore::SetBool(const FormatProperty& property, VARIANT_BOOL value)
{
    return properties_.SetLong(property, value != 0 ? -1 : 0);
}

HRESULT FormatCore::GetText(const FormatProperty& property, BSTR* value) const
{
    if (!value) {
        return E_POINTER;
    }
    std::u16string text = properties_.GetText(property);
    *value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // SysAllocStringLen gives a real zero-length BSTR for empty text, so null here means the
    // allocation failed.
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT FormatCore::SetText(const FormatProperty& property, BSTR value)
{
    // The length comes from the BSTR's own prefix, so embedded null characters are kept.
    return properties_.SetText(property,
                               value ? std::u16string(value, SysStringLen(value)) : std::u16string());
}

HRESULT FormatCore::GetIndexedLong(const FormatProperty& property, LONG index, LONG count, LONG* value) const
{
    if (!value) {
        return E_POINTER;
    }
    if (index < 0 || index >= count) {
        return E_INVALIDARG;
    }
    std::vector<uint8_t> bytes = properties_.GetBytes(property);
    // Index 2 covers bytes 8 to 11; 10 27 00 00 there reads as 0x2710, or 10000. With fewer than
    // 12 bytes stored, v stays 0.
    size_t at = static_cast<size_t>(index) * 4;
    uint32_t v = 0;
    if (at + 4 <= bytes.size()) {
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        }
    }
    *value = static_cast<LONG>(v);
    return S_OK;
}

HRESULT FormatCore::SetIndexedLong(const FormatProperty& property, LONG index, LONG count, LONG value)
{
    if (index < 0 || index >= count) {
        return E_INVALIDARG;
    }
    std::vector<uint8_t> bytes = properties_.GetBytes(property);
    size_t at = static_cast<size_t>(index) * 4;
    // Grows just far enough for this index, with zeros in the gap: writing index 3 into an empty
    // value gives 16 bytes, and indexes 0 to 2 then read as 0.
    if (bytes.size() < at + 4) {
        bytes.resize(at + 4, 0);
    }
    // The unsigned cast keeps sign bits out of the shift; -2 is stored as FE FF FF FF.
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
    return properties_.SetBytes(property, std::move(bytes));
}

HRESULT FormatCore::Duplicate(IUnknown** copy) const
{
    if (!copy) {
        return E_POINTER;
    }
    *copy = nullptr;
    Com::ComPtr<IQivFormatState> state;
    // The class record's own create function gives the copy the same class as this object; *copy
    // is already null should it fail.
    HRESULT hr = info_->create(IID_IQivFormatState, state.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    // The new object's defaults are replaced whole, not matched by name as in TakeOver, since both
    // objects are of one class.
    FormatCore& target = state->State();
    target.properties_ = properties_;
    target.params_ = params_;
    // This reference belongs to the caller; the one in state is released on return.
    return state->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(copy));
}

HRESULT FormatCore::TakeOver(IUnknown* other)
{
    if (!other) {
        return E_POINTER;
    }
    Com::ComPtr<IQivFormatState> state;
    // state keeps the other object alive for as long as from refers into it.
    if (SUCCEEDED(other->QueryInterface(IID_IQivFormatState, state.PutVoid())) && state) {
        FormatCore& from = state->State();
        // Taking over from itself ends here, before source and target would be the same property
        // set and option list.
        if (&from == this) {
            return S_OK;
        }
        // Checked before anything is written, so a refused format leaves this one unchanged.
        if (from.info_->mediaType != info_->mediaType) {
            return E_INVALIDARG;
        }
        properties_.TakeOver(from.properties_);
        params_ = from.params_;
        return S_OK;
    }
    // An outside format is asked for the interface of this object's media type, so a video object
    // refuses one that offers only audio. Named options are not read on this path, and params_
    // keeps what it had.
    if (info_->mediaType == QivMediaFormatVideo) {
        Com::ComPtr<IQivVideoFormat> video;
        if (FAILED(other->QueryInterface(IID_IQivVideoFormat, video.PutVoid())) || !video) {
            return E_INVALIDARG;
        }
        TakeOverVideo(properties_, video.Get());
        return S_OK;
    }
    Com::ComPtr<IQivAudioFormat> audio;
    if (FAILED(other->QueryInterface(IID_IQivAudioFormat, audio.PutVoid())) || !audio) {
        return E_INVALIDARG;
    }
    TakeOverAudio(properties_, audio.Get());
    return S_OK;
}

} // namespace Qiv
