/*
 * Answers questions about a probed file: its track counts, durations, formats and audio languages.
 * The video members with a track index go by that index alone, whereas the audio and subpicture
 * members refer to the title in selectedVideo_, so SelectVideoTrack has to be called first when
 * another title is meant. Audio does the lookup and range check for the audio members that take an
 * index. The probe result is only read, and format objects are created anew at each call.
 */
#include "suite/QivAnyClipConverter/CQivVideoFileSetting.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <utility>

CQivVideoFileSetting::CQivVideoFileSetting(std::shared_ptr<const ProbedFile> file) : file_(std::move(file)) {}

// Answers for the base interface, reached by way of IQivVideoFileSetting2. No reference is added
// here, and null means that the identifier is not handled by this method.
void* CQivVideoFileSetting::FindInterface(REFIID riid)
{
    if (riid == __uuidof(IQivVideoFileSetting)) {
        return static_cast<IQivVideoFileSetting*>(static_cast<IQivVideoFileSetting2*>(this));
    }
    return nullptr;
}

// Null stands for both a title without an audio list and a track outside it; callers turn it into
// E_INVALIDARG. The pointer reaches into data that file_ keeps alive, so it must not outlive this
// object's hold on the file.
const ProbedStream* CQivVideoFileSetting::Audio(LONG track) const
{
    const std::vector<ProbedStream>* audio = file_->AudioOf(selectedVideo_);
    if (!audio || track < 0 || track >= static_cast<LONG>(audio->size())) {
        return nullptr;
    }
    return &(*audio)[static_cast<size_t>(track)];
}

HRESULT CQivVideoFileSetting::get_FileName(BSTR* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = SysAllocStringLen(file_->fileName.data(), static_cast<UINT>(file_->fileName.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQivVideoFileSetting::get_videoTracksCount(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = static_cast<LONG>(file_->titles.size());
    return S_OK;
}

HRESULT CQivVideoFileSetting::get_audioTracksCount(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    // A missing list counts as no tracks: the result is 0 with S_OK, not an error.
    const std::vector<ProbedStream>* audio = file_->AudioOf(selectedVideo_);
    *pVal = audio ? static_cast<LONG>(audio->size()) : 0;
    return S_OK;
}

HRESULT CQivVideoFileSetting::get_subpictureTracksCount(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    const std::vector<ProbedStream>* subpictures = file_->SubpicturesOf(selectedVideo_);
    *pVal = subpictures ? static_cast<LONG>(subpictures->size()) : 0;
    return S_OK;
}

HRESULT CQivVideoFileSetting::get_videoDuration(LONG TrackIndex, DOUBLE* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 0;
    // Checked against the titles, not the selection: with two titles, 0 and 1 pass whichever is
    // selected. A refused index leaves the 0 written above.
    if (TrackIndex < 0 || TrackIndex >= static_cast<LONG>(file_->titles.size())) {
        return E_INVALIDARG;
    }
    *pVal = file_->titles[static_cast<size_t>(TrackIndex)].video.durationMs;
    return S_OK;
}

HRESULT CQivVideoFileSetting::get_audioDuration(LONG TrackIndex, DOUBLE* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 0;
    const ProbedStream* audio = Audio(TrackIndex);
    if (!audio) {
        return E_INVALIDARG;
    }
    *pVal = audio->durationMs;
    return S_OK;
}

HRESULT CQivVideoFileSetting::get_videoFormat(LONG TrackIndex, IUnknown** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    if (TrackIndex < 0 || TrackIndex >= static_cast<LONG>(file_->titles.size())) {
        return E_INVALIDARG;
    }
    const ProbedStream& video = file_->titles[static_cast<size_t>(TrackIndex)].video;
    Com::ComPtr<IQivVideoFormat> format;
    HRESULT hr = CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFormat),
                                  format.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    // The defaults have to come first, as they would otherwise overwrite the probed values set
    // below.
    format->SetDefaultProperties();
    format->put_Width(video.width);
    format->put_Height(video.height);
    format->put_AspectRatioX(video.aspectX);
    format->put_AspectRatioY(video.aspectY);
    format->put_FrameRate(video.frameRate);
    format->put_Bitrate(video.bitrate);
    // 0 means the probe has no value here, so the default stays in place; the codec type below is
    // treated the same way.
    if (video.fourCC != 0) {
        format->put_fccHandler(video.fourCC);
    }
    if (video.internalCodecType != 0) {
        format->put_InternalCodecType(video.internalCodecType);
    }
    *pVal = format.Detach();
    return S_OK;
}

HRESULT CQivVideoFileSetting::get_audioFormat(LONG TrackIndex, IUnknown** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    // The index counts within the selected title, so the same number can mean another stream after
    // SelectVideoTrack.
    const ProbedStream* audio = Audio(TrackIndex);
    if (!audio) {
        return E_INVALIDARG;
    }
    Com::ComPtr<IQivAudioFormat> format;
    HRESULT hr = CoCreateInstance(CLSID_CQivAudioFormat, nullptr, CLSCTX_ALL, __uuidof(IQivAudioFormat),
                                  format.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    // Unlike in get_videoFormat, each probed value set here replaces its default, even when it is
    // 0.
    format->SetDefaultProperties();
    format->put_FormatTag(audio->formatTag);
    format->put_SampleRate(audio->sampleRate);
    format->put_Channels(audio->channels);
    format->put_SampleSize(audio->bitsPerSample);
    format->put_BlockAlign(audio->blockAlign);
    format->put_Bitrate(audio->bitrate);
    *pVal = format.Detach();
    return S_OK;
}

// VARIANT_TRUE is -1, not 1, so the flag is mapped explicitly instead of being cast.
HRESULT CQivVideoFileSetting::get_SeekEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = file_->seekable ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CQivVideoFileSetting::SelectVideoTrack(LONG TrackIndex)
{
    // Track 0 is accepted even when the file has no titles, so its audio can still be asked for.
    // With no titles 0 passes and 1 is refused; with three titles 0 to 2 pass.
    if (TrackIndex < 0 || (TrackIndex >= static_cast<LONG>(file_->titles.size()) && TrackIndex != 0)) {
        return E_INVALIDARG;
    }
    selectedVideo_ = TrackIndex;
    return S_OK;
}

HRESULT CQivVideoFileSetting::get_SelectedVideoTrack(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = selectedVideo_;
    return S_OK;
}

HRESULT CQivVideoFileSetting::get_LanguageCodeExists(LONG TrackIndex, VARIANT_BOOL* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    // "und" is the ISO 639-2 code for an undetermined language, so it counts as no language, like
    // an empty tag. A track out of range also writes VARIANT_FALSE, but the call then fails.
    const ProbedStream* audio = Audio(TrackIndex);
    *pVal = audio && !audio->language.empty() && audio->language != "und" ? VARIANT_TRUE : VARIANT_FALSE;
    return audio ? S_OK : E_INVALIDARG;
}

HRESULT CQivVideoFileSetting::get_LanguageText(LONG TrackIndex, BSTR* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    const ProbedStream* audio = Audio(TrackIndex);
    if (!audio) {
        return E_INVALIDARG;
    }
    // The tag is handed out as probed, "und" included, so get_LanguageCodeExists is the one to ask
    // whether it names a language. An empty tag gives an empty string with S_OK, since a null
    // result here only means that the allocation failed.
    std::u16string text = Platform::Utf8ToUtf16(audio->language);
    *pVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQivVideoFileSetting::OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*)
{
    return DISP_E_MEMBERNOTFOUND;
}
