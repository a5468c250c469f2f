#pragma once

// The video-file object: works for one output file type at a time (0, none, at first) and offers
// that type's default video and audio format. The format objects are made when the type is
// selected and kept until the next selection; callers duplicate them before changing them.
// Through IVideoFile3Reader it also reads a file frame by frame; through IQivVideoFileTemplate
// (CVideoFile3Template) it writes the pictures and sound blocks pushed into it.

#include "suite/QivClipIO3/CVideoFile3Template.h"
#include "suite/QivClipIO3/CaptureFileWriter.h"
#include "suite/QivClipIO3/FrameFileReader.h"
#include "suite/QivClipIO3/QivClipIO3.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <vector>

class CVideoFile3
    : public Com::ComObject<Com::DispatchImpl<IVideoFile3>, IVideoFile3Reader, IVideoFile3Writer>
{
public:
    CVideoFile3();

    // Without an opened file: no name, no tracks, no durations.
    HRESULT STDMETHODCALLTYPE get_FileName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE set_videoTrackNumber(LONG newVal) override;
    // Also the reader's: the opened file's video duration.
    HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE set_audioTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioDuration(DOUBLE* pVal) override;

    HRESULT STDMETHODCALLTYPE get_VideoFileType(LONG* pVal) override;
    // E_INVALIDARG for an unknown type, E_FAIL when a format of the type cannot be made; the
    // object keeps its previous type then.
    HRESULT STDMETHODCALLTYPE put_VideoFileType(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableVideoFormat(LONG index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableAudioFormat(LONG index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE GetFileType(BSTR fileName, LONG* fileType) override;

    HRESULT STDMETHODCALLTYPE OpenFile(BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** frame) override;
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE timeMs) override;
    HRESULT STDMETHODCALLTYPE get_videoCurrentTime(DOUBLE* pVal) override;

    HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE put_videoTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedAudio(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* format) override;
    HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* format) override;
    // "FileSize": E_FAIL before any file was written or named.
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE BeginWrite(BSTR fileName, LONG width, LONG height, DOUBLE frameRate,
                                         LONG sampleRate, LONG channels, VARIANT_BOOL deinterlace) override;
    HRESULT STDMETHODCALLTYPE WriteVideoFrame(void* frame, LONGLONG microseconds) override;
    HRESULT STDMETHODCALLTYPE WriteAudioSamples(const SHORT* samples, LONG frames) override;
    HRESULT STDMETHODCALLTYPE EndWrite() override;

protected:
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;
    void* FindInterface(REFIID riid) override;

private:
    friend class CVideoFile3Template;

    LONG fileType_ = 0;
    Com::ComPtr<IUnknown> video_;
    Com::ComPtr<IUnknown> audio_;
    FrameFileReader reader_;
    std::vector<unsigned char> pixels_;
    // The output the writing side was given.
    LONG outVideoTracks_ = 0;
    LONG outAudioTracks_ = 0;
    LONG outVideoTrack_ = -1;
    LONG outAudioTrack_ = -1;
    bool compressedVideo_ = false;
    bool compressedAudio_ = false;
    Com::ComPtr<IUnknown> outVideoFormat_;
    Com::ComPtr<IUnknown> outAudioFormat_;
    ClipIO::CaptureFileWriter writer_;
    CVideoFile3Template template_{*this};
};
