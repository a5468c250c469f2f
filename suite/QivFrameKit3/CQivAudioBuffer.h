#pragma once

// Collects blocks of sound and hands them out again in blocks of a chosen number of samples.
// Safe to use from several threads.

#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivFrameKit3/WaveFormatHeader.h"

#include "suite/QivEncodeProfiles3/QivDispatchObject.h"

#include <mutex>
#include <vector>

class CQivAudioBuffer : public Qiv::DispatchObject<IQivAudioBuffer>
{
public:
    HRESULT STDMETHODCALLTYPE get_Mode(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Mode(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_MaxBufferSize(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_MaxBufferSize(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_BufferSize(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_CurrentTimeStamp(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE SetArrayData(SAFEARRAY* data) override;
    HRESULT STDMETHODCALLTYPE SetData(IUnknown* audio) override;
    HRESULT STDMETHODCALLTYPE GetData(LONG samples, IUnknown** audio) override;
    HRESULT STDMETHODCALLTYPE ClearBuffer() override;

private:
    struct Block
    {
        Qiv::WaveFormatHeader header;
        const BYTE* extra = nullptr;
        const BYTE* samples = nullptr;
        size_t sampleBytes = 0;
        bool hasTimeStamp = false;
        double timeStamp = 0.0;
        LONG channelsMask = 0;
    };
    // Splits an audio data buffer into its header, extra bytes and samples.
    static HRESULT ParseBlock(const BYTE* bytes, LONG size, Block& block);
    HRESULT Append(const Block& block);
    LONG HeldSamples() const;
    double SamplesToMs(int64_t samples) const;

    std::mutex mutex_;
    LONG mode_ = 0;
    LONG maxSamples_ = 0;
    bool hasFormat_ = false;
    Qiv::WaveFormatHeader header_;
    std::vector<BYTE> extra_;
    LONG channelsMask_ = 0;
    double currentTime_ = 0.0;
    std::vector<BYTE> bytes_;
    size_t readPos_ = 0;
};
