#pragma once

// The audio compression component: codes PCM sound to MP3 (libmp3lame through libavcodec) with
// an MP3 format object that holds the coding settings, and converts sounds to a PCM format
// (libswresample).
//
//   format = CQivMPEG3AudioFormat (FormatTag 85, Bitrate, SampleRate, Channels, coding flags)
//   compressor.SetFormatAudio(format); compressor.InitConverter(2);
//   compressor.ConvertArray2(pcm, &coded) ...
//
// ConvertArray2 takes an IQivAudioData of 16-bit PCM with the format's sample rate and channels
// and hands out a new IQivAudioData whose buffer holds a WAVEFORMATEX for MPEG layer 3 (format
// tag 85, 12 extra bytes) followed by the MP3 frames finished by this call. The coder keeps up
// to a frame of samples between calls, so a call may hand out no frame at all (DataSize is then
// the header's 30 bytes). Failures are negative HRESULTs with a text in the thread's error object.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

// The MP3 coding settings. Only the values the coder uses are acted upon: FormatTag (85),
// Bitrate (bits per second), SampleRate, Channels; VBRCodingMethod -1 is constant bit rate and
// the remaining flags are kept for the caller.
struct IQivMPEG3AudioFormat : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_FormatTag(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FormatTag(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bitrate(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Bitrate(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SampleRate(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Channels(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Channels(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VBRCodingMethod(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_VBRCodingMethod(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BitReservoir(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BitReservoir(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BlockTypeControl(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BlockTypeControl(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ShortBlocks(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ShortBlocks(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_StrictISOCompliance(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_StrictISOCompliance(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WritingVBRHeader(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WritingVBRHeader(LONG newVal) = 0;
};
COM_INTERFACE_IID(IQivMPEG3AudioFormat, "{0BF215D8-5DD3-4EBF-B185-DC90F4FFF824}")

struct IAudioCompress4 : IDispatch
{
    // An IQivMPEG3AudioFormat; its values are taken by InitConverter.
    virtual HRESULT STDMETHODCALLTYPE SetFormatAudio(IUnknown* format) = 0;
    // Mode 2 (PCM to the format) is the only mode offered; others are E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE InitConverter(LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConvertArray2(IUnknown* input, IUnknown** output) = 0;
    // The PCM format that mode 20 converts to: sample rate, channels (1 to 8) and bits per sample
    // (8 or 16); the last argument is reserved (0).
    virtual HRESULT STDMETHODCALLTYPE SetFormatPCM(LONG sampleRate, LONG channels, LONG bitsPerSample,
                                                   LONG reserved) = 0;
};
COM_INTERFACE_IID(IAudioCompress4, "{D59056F1-595F-45BE-9FF5-A3A4219146EA}")

inline constexpr LONG QivAudioCompressEncode = 2;
// Converts whole sounds of any PCM or floating-point format to the format of SetFormatPCM: each
// ConvertArray2 hands out one IQivAudioData holding an 18-byte WAVEFORMATEX (PCM) followed by the
// resampled samples of that sound.
inline constexpr LONG QivAudioCompressToPCM = 20;
inline constexpr LONG QivWaveFormatMPEGLayer3 = 85;

inline constexpr CLSID CLSID_AudioCompress4 = Platform::GuidLiteral("{75724698-0312-4AE4-AB60-DC23333527F2}");
inline constexpr CLSID CLSID_CQivMPEG3AudioFormat =
    Platform::GuidLiteral("{E12FBC48-E7B8-4C0F-ABCC-16198088A1AF}");
