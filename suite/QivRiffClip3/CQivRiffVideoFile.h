#pragma once

// The AVI file object: a writer of uncompressed 32-bit AVI files. It offers five uncompressed
// video formats, of which it writes the 32-bit ones (BGRA, top row first or bottom row first);
// a frame must be a BGRA picture of the format's size. The file replaces its target only when
// CloseFile completes it; it is not flushed to disk (the files are previews, made again when
// missing). The option "AbandonFile" (any true value), or a frame that could not be written,
// makes CloseFile drop the file being written and leave the target as it was. Reading, sound and data tracks
// are not offered (E_NOTIMPL). Apartment-threaded: one caller at a time.

#include "suite/QivRiffClip3/QivRiffClip3.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <memory>
#include <string>

namespace Platform {
class AtomicFile;
}
struct AVFormatContext;
struct AVStream;

class CQivRiffVideoFile : public Com::ComObject<Com::DispatchImpl<IQivRiffVideoFile>>
{
public:
    CQivRiffVideoFile();

    HRESULT STDMETHODCALLTYPE get_Status(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE OpenFile(BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE CreateVideoFile(BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;
    HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** pVideo) override;
    HRESULT STDMETHODCALLTYPE ReadAudio(DOUBLE Duration, IUnknown** pAudio) override;
    HRESULT STDMETHODCALLTYPE ReadAudioSamples(LONG nSamples, IUnknown** pAudio) override;
    HRESULT STDMETHODCALLTYPE ReadData(IUnknown** pData) override;
    HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* pVideo) override;
    HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown* pAudio) override;
    HRESULT STDMETHODCALLTYPE WriteData(IUnknown* pData) override;
    HRESULT STDMETHODCALLTYPE get_SeekEnabled(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE get_SeekMode(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SeekMode(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE nVal) override;
    HRESULT STDMETHODCALLTYPE SkipVideo(DOUBLE nVal) override;
    HRESULT STDMETHODCALLTYPE SkipAudio(DOUBLE nVal) override;
    HRESULT STDMETHODCALLTYPE SkipData(DOUBLE nVal) override;
    HRESULT STDMETHODCALLTYPE get_CompressedVideo(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_CompressedAudio(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedAudio(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_CompressedData(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedData(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_dataFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_dataFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_videoCurrentTime(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioCurrentTime(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_dataCurrentTime(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioDuration(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_dataDuration(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_dataTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_dataTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_dataTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_dataTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableVideoFormat(LONG Index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableAudioFormat(LONG Index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableDataFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableDataFormat(LONG Index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_VideoFrameTrasformFilter(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_ExtraData(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_ExtraData(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_ExtraDataEnabled(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ExtraDataEnabled(VARIANT_BOOL newVal) override;

protected:
    ~CQivRiffVideoFile() override;
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
    void* FindInterface(REFIID riid) override;

private:
    HRESULT Fail(HRESULT hr, const std::u16string& text);
    void Abandon();

    LONG status_ = 0;
    bool loadExternalCodecs_ = true;
    bool abandon_ = false;
    bool writeFailed_ = false;
    LONG width_ = 0;
    LONG height_ = 0;
    int rateNum_ = 25;
    int rateDen_ = 1;
    Com::ComPtr<IUnknown> videoFormat_;
    std::unique_ptr<Platform::AtomicFile> file_;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    long long frames_ = 0;
};
