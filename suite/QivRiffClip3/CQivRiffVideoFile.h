#pragma once

// The AVI file object: a writer of uncompressed 32-bit AVI files. It offers five uncompressed
// video formats, of which it writes the 32-bit ones (BGRA, top row first or bottom row first);
// a frame must be a BGRA picture of the format's size. The file replaces its target only when
// CloseFile completes it; it is not flushed to disk (the files are previews, made again when
// missing). The option "AbandonFile" (any true value), or a frame that could not be written,
// makes CloseFile drop the file being written and leave the target as it was. Reading, sound and data tracks
// are not offered (E_NOTIMPL). Apartment-threaded: one caller at a time.

#include "suite/QivRiffClip3/QivRiffClip3.h"

#include "suite/QivBdVideoWriter/CQivVideoFileWriter.h"

#include <memory>
#include <string>

struct AVFormatContext;
struct AVStream;

class CQivRiffVideoFile : public CQivVideoFileWriter<IQivRiffVideoFile>
{
public:
    CQivRiffVideoFile();

    HRESULT STDMETHODCALLTYPE CreateVideoFile(BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;
    HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* pVideo) override;
    HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableVideoFormat(LONG Index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableAudioFormat(LONG Index, IUnknown** pVal) override;

protected:
    ~CQivRiffVideoFile() override;
    void* FindInterface(REFIID riid) override;

private:
    void Abandon();

    bool loadExternalCodecs_ = true;
    bool abandon_ = false;
    bool writeFailed_ = false;
    LONG width_ = 0;
    LONG height_ = 0;
    int rateNum_ = 25;
    int rateDen_ = 1;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    long long frames_ = 0;
};
