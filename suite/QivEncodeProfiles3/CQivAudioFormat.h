#pragma once

// The audio format: the fields of a WAVEFORMATEX, the channel mask and the extra bytes. For PCM
// (format tag 1) a change of sample rate, channels or sample size also sets the block align and
// the bit rate that follow from them.

#include "suite/QivEncodeProfiles3/MediaFormatObject.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

class CQivAudioFormat : public Qiv::MediaFormatObject<IQivAudioFormat, IQivMediaFormat>
{
public:
    CQivAudioFormat();

    HRESULT STDMETHODCALLTYPE get_FormatTag(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_FormatTag(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SampleRate(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_Bitrate(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Bitrate(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_Channels(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Channels(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_SampleSize(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SampleSize(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_BlockAlign(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_BlockAlign(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_CompressRate(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_ChannelsMask(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ChannelsMask(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_CodecName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE GetFormatHeader(SAFEARRAY** header) override;
    HRESULT STDMETHODCALLTYPE SetFormatHeader(SAFEARRAY* header) override;
    HRESULT STDMETHODCALLTYPE get_ExtraData(SAFEARRAY** pVal) override;
    HRESULT STDMETHODCALLTYPE put_ExtraData(SAFEARRAY* newVal) override;

private:
    HRESULT PutPcmField(const Qiv::FormatProperty& property, LONG value);
};
