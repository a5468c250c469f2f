#pragma once

// Sound: a WAVEFORMATEX header and the samples after it, in the media buffer.

#include "suite/QivFrameKit3/MediaDataObject.h"
#include "suite/QivFrameKit3/WaveFormatHeader.h"

class CQivAudioData : public Qiv::MediaDataObject<IQivAudioData>
{
public:
    HRESULT STDMETHODCALLTYPE get_FormatTag(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_Bitrate(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_Channels(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_SampleSize(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_BlockAlign(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_ChannelsMask(LONG* pVal) override { return Out(pVal, channelsMask_); }
    HRESULT STDMETHODCALLTYPE put_ChannelsMask(LONG newVal) override
    {
        channelsMask_ = newVal;
        return S_OK;
    }

    // The header of the bytes in use; false while DataSize is below its size.
    bool Header(Qiv::WaveFormatHeader& header) const;

protected:
    LONG MediaTypeCode() const override { return QivMediaDataAudio; }
    HRESULT Duplicate(LONG mode, IUnknown** copy) override;

private:
    template <class F> HRESULT HeaderField(LONG* pVal, F field) const;

    LONG channelsMask_ = 0;
};
