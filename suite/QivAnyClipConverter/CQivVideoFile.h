#pragma once

// The file object the video files cache hands out: an opened file with its current video and
// audio track. The parsed data is shared with the cache; the track selection is the object's
// own. One caller at a time (the cache's users hold its lock).
//
// Asked for IQivVideoFileTemplate, it answers with the file template of a video-file object of the
// file-I/O component opened on the same file (made at the first such query and kept with this
// object), through which callers read the file's extra data, its chapters. That interface's
// IUnknown is the video-file object's; a file that object cannot open gives E_NOINTERFACE.

#include "suite/QivAnyClipConverter/MediaFileProbe.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <memory>

class CQivVideoFile : public Com::ComObject<Com::DispatchImpl<IVideoFile3>, IQivVideoFileStreams>
{
public:
    explicit CQivVideoFile(std::shared_ptr<const ProbedFile> file);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;

    HRESULT STDMETHODCALLTYPE get_FileName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE set_videoTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE set_audioTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioDuration(DOUBLE* pVal) override;
    // An opened file is no output: the output-type members are not implemented.
    HRESULT STDMETHODCALLTYPE get_VideoFileType(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_VideoFileType(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableVideoFormat(LONG index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableAudioFormat(LONG index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE GetFileType(BSTR fileName, LONG* fileType) override;
    HRESULT STDMETHODCALLTYPE GetStreamNumbers(LONG* videoStream, LONG* audioStream) override;

protected:
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    const std::vector<ProbedStream>& CurrentAudio() const;

    std::shared_ptr<const ProbedFile> file_;
    LONG videoTrack_;
    LONG audioTrack_;
    Com::ComPtr<IQivVideoFileTemplate> fileTemplate_;
};
