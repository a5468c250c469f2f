/*
 * Presents one probed file through COM, with a current video and audio track selected in it. The
 * probe result is shared and only read, while the selection belongs to the object. The audio
 * members work on the list that CurrentAudio picks for the current video track, so changing the
 * video track also resets the audio track. GetStreamNumbers translates the selection into the
 * stream indexes the probe recorded.
 */
#include "suite/QivAnyClipConverter/CQivVideoFile.h"

#include "suite/QivClipIO3/QivClipIO3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"

#include <utility>

namespace {
// The empty list handed out where a file has no audio: a function-local static, so loading the
// module runs no constructor.
const std::vector<ProbedStream>& NoStreams()
{
    static const std::vector<ProbedStream> none;
    return none;
}
} // namespace

CQivVideoFile::CQivVideoFile(std::shared_ptr<const ProbedFile> file) : file_(std::move(file))
{
    // The video track has to be set first, because CurrentAudio reads it. Each selection starts at
    // the first track, or at -1 where there is none.
    videoTrack_ = file_->titles.empty() ? -1 : 0;
    audioTrack_ = CurrentAudio().empty() ? -1 : 0;
}

HRESULT CQivVideoFile::QueryInterface(REFIID riid, void** object)
{
    if (!object || riid != __uuidof(IQivVideoFileTemplate)) {
        return ComObject::QueryInterface(riid, object);
    }
    *object = nullptr;
    // The inner object is kept only once it has opened the file, so a failed attempt is repeated
    // at the next query. Each failure on this path, even a lack of memory, is reported as
    // E_NOINTERFACE.
    if (!fileTemplate_) {
        Com::ComPtr<IQivVideoFileTemplate> made;
        if (FAILED(CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_INPROC_SERVER,
                                    __uuidof(IQivVideoFileTemplate), made.PutVoid())) ||
            !made) {
            return E_NOINTERFACE;
        }
        const Com::Bstr name(file_->fileName);
        const HRESULT opened = name ? made->OpenFile(name.Get()) : E_OUTOFMEMORY;
        if (FAILED(opened)) {
            return E_NOINTERFACE;
        }
        fileTemplate_ = made;
    }
    return fileTemplate_->QueryInterface(riid, object);
}

const std::vector<ProbedStream>& CQivVideoFile::CurrentAudio() const
{
    // Title 0 is asked for even when the file has no titles, so that sound without video can still
    // be found. Titles with the video track set to -1 give the empty list instead. The reference
    // points into file_ or to the static list, so it stays good after the call.
    const std::vector<ProbedStream>* audio = file_->AudioOf(videoTrack_ < 0 ? 0 : videoTrack_);
    if (videoTrack_ < 0 && !file_->titles.empty()) {
        return NoStreams();
    }
    return audio ? *audio : NoStreams();
}

HRESULT CQivVideoFile::get_FileName(BSTR* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = SysAllocStringLen(file_->fileName.data(), static_cast<UINT>(file_->fileName.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQivVideoFile::get_videoTracksCount(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = static_cast<LONG>(file_->titles.size());
    return S_OK;
}

HRESULT CQivVideoFile::get_videoTrackNumber(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = videoTrack_;
    return S_OK;
}

HRESULT CQivVideoFile::set_videoTrackNumber(LONG newVal)
{
    // -1 deselects the video. The cast matters: compared with an unsigned size, -1 would turn into
    // a huge number and be refused.
    if (newVal < -1 || newVal >= static_cast<LONG>(file_->titles.size())) {
        return E_INVALIDARG;
    }
    // Selecting the current track again keeps the audio choice. A real change goes back to the
    // first audio track, as the old number may not exist in the new title.
    if (newVal != videoTrack_) {
        videoTrack_ = newVal;
        audioTrack_ = CurrentAudio().empty() ? -1 : 0;
    }
    return S_OK;
}

HRESULT CQivVideoFile::get_videoDuration(DOUBLE* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = videoTrack_ >= 0 ? file_->titles[static_cast<size_t>(videoTrack_)].video.durationMs : 0.0;
    return S_OK;
}

HRESULT CQivVideoFile::get_audioTracksCount(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = static_cast<LONG>(CurrentAudio().size());
    return S_OK;
}

HRESULT CQivVideoFile::get_audioTrackNumber(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = audioTrack_;
    return S_OK;
}

HRESULT CQivVideoFile::set_audioTrackNumber(LONG newVal)
{
    // The range is that of the current video track's audio, so the video track has to be chosen
    // first. With two audio tracks, -1, 0 and 1 pass and 2 is refused.
    const LONG count = static_cast<LONG>(CurrentAudio().size());
    if (newVal < -1 || newVal >= count) {
        return E_INVALIDARG;
    }
    audioTrack_ = newVal;
    return S_OK;
}

HRESULT CQivVideoFile::get_audioDuration(DOUBLE* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    // With no audio track selected the duration is 0 and the call still succeeds.
    const std::vector<ProbedStream>& audio = CurrentAudio();
    *pVal = audioTrack_ >= 0 && audioTrack_ < static_cast<LONG>(audio.size())
                ? audio[static_cast<size_t>(audioTrack_)].durationMs
                : 0.0;
    return S_OK;
}

HRESULT CQivVideoFile::get_VideoFileType(LONG* pVal)
{
    // Clearing the result lets a caller that ignores E_NOTIMPL read 0 instead of leftover data;
    // the getters below do likewise.
    if (pVal) {
        *pVal = 0;
    }
    return E_NOTIMPL;
}

HRESULT CQivVideoFile::put_VideoFileType(LONG)
{
    return E_NOTIMPL;
}

HRESULT CQivVideoFile::get_availableVideoFormatsCount(LONG* pVal)
{
    if (pVal) {
        *pVal = 0;
    }
    return E_NOTIMPL;
}

HRESULT CQivVideoFile::get_availableVideoFormat(LONG, IUnknown** pVal)
{
    if (pVal) {
        *pVal = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CQivVideoFile::get_availableAudioFormatsCount(LONG* pVal)
{
    if (pVal) {
        *pVal = 0;
    }
    return E_NOTIMPL;
}

HRESULT CQivVideoFile::get_availableAudioFormat(LONG, IUnknown** pVal)
{
    if (pVal) {
        *pVal = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CQivVideoFile::GetFileType(BSTR, LONG* fileType)
{
    if (fileType) {
        *fileType = 0;
    }
    return E_NOTIMPL;
}

HRESULT CQivVideoFile::OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*)
{
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CQivVideoFile::GetStreamNumbers(LONG* videoStream, LONG* audioStream)
{
    // Both pointers are checked before either is written, so a failing call changes nothing.
    if (!videoStream || !audioStream) {
        return E_POINTER;
    }
    *videoStream = videoTrack_ >= 0 ? file_->titles[videoTrack_].video.streamIndex : -1;
    // A track number is a position in the list, not a stream index: if the second audio track was
    // recorded with stream index 2, track 1 gives 2. No selection gives -1.
    const std::vector<ProbedStream>& audio = CurrentAudio();
    *audioStream = audioTrack_ >= 0 && audioTrack_ < static_cast<LONG>(audio.size())
                       ? audio[audioTrack_].streamIndex
                       : -1;
    return S_OK;
}
