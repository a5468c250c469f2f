/*
 * Creates audio sources for media files and answers questions about their sound. Create opens the
 * file through the locked file cache and takes range and track from it, while FromValues and Clone
 * work from given values without opening it. The queries that need file data look up the file's
 * setting by name on each call and pass the stored track where one is needed. They answer 0 or
 * false when the setting or the value cannot be had.
 */
#include "timeline/model/AudioSource.h"

#include "timeline/model/FilesCacheLock.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComRuntime.h"

#include <cmath>

namespace TimeLineEditing {

AudioSource::AudioSource(const UnicodeString& fileName, double sourceBegin, double sourceEnd)
    : TimedSource(sourceBegin, sourceEnd), fileName_(fileName)
{
}

AudioSource* AudioSource::Create(const UnicodeString& fileName, HRESULT& hr)
{
    // This result stands if there is no cache to ask.
    hr = E_FAIL;
    VideoFilesCacheLock lock(gVideoFilesCache);
    IQivVideoFilesCache* cache = lock.Get();
    if (!cache) {
        return nullptr;
    }
    // Declared after the lock and therefore destroyed before it, so the file object is let go
    // while the cache is still locked.
    CacheFileReturn file(cache);
    hr = cache->GetFile(Com::Bstr(fileName.c_str()).Get(), file.Put());
    if (!file.Get()) {
        // No file object is a failure even when the cache called it success.
        if (SUCCEEDED(hr)) {
            hr = E_FAIL;
        }
        return nullptr;
    }
    if (hr != S_OK) {
        return nullptr;
    }
    Com::ComPtr<IVideoFile3> video;
    if (FAILED(file.Get()->QueryInterface(__uuidof(IVideoFile3), video.PutVoid())) || !video) {
        // A file object that is no video file is a failure, not a success without a source.
        hr = E_NOINTERFACE;
        return nullptr;
    }
    LONG count = 0;
    OLE_CHECK_REPORT(video->get_audioTracksCount(&count));
    if (count < 1) {
        hr = static_cast<HRESULT>(0x80040C02);
        return nullptr;
    }
    // The track is selected before the duration is asked for. The number is read back afterwards,
    // so the source stores what the file object reports.
    video->set_audioTrackNumber(0);
    double duration = 0;
    OLE_CHECK_REPORT(video->get_audioDuration(&duration));
    auto* source = new AudioSource(fileName, 0, duration);
    LONG track = -1;
    OLE_CHECK_REPORT(video->get_audioTrackNumber(&track));
    source->SetTrack(track);
    hr = S_OK;
    return source;
}

// Cuts both times down to whole numbers: 10.7 to 20.9 becomes 10 to 20. Create does not do this
// and keeps the duration as reported.
AudioSource* AudioSource::FromValues(const UnicodeString& fileName, double sourceBegin, double sourceEnd)
{
    return new AudioSource(fileName, std::floor(sourceBegin), std::floor(sourceEnd));
}

Source* AudioSource::Clone()
{
    AudioSource* copy = FromValues(fileName_, GetSourceBegin(), GetSourceEnd());
    // Set directly and not through SetTrack, so cloning fires no change events for the track.
    copy->audioTrack_ = audioTrack_;
    return copy;
}

bool AudioSource::GetVideoFormat(IUnknown** out)
{
    if (!out) {
        return false;
    }
    *out = nullptr;
    // The format object is newly created and not read from the file. Success needs both a good
    // result and an object, and the caller owns the reference.
    return SUCCEEDED(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, __uuidof(IUnknown),
                                      reinterpret_cast<void**>(out))) &&
           *out;
}

bool AudioSource::GetAudioFormat(IUnknown** out)
{
    if (!out) {
        return false;
    }
    *out = nullptr;
    Com::ComPtr<IQivVideoFileSetting> setting = GetVideoFileSetting(fileName_);
    if (!setting) {
        return false;
    }
    // Held here until the call is known to have worked, so the caller's pointer stays null on
    // failure; Detach then passes the reference on.
    Com::ComPtr<IUnknown> format;
    if (FAILED(setting->get_audioFormat(audioTrack_, format.Put())) || !format) {
        return false;
    }
    *out = format.Detach();
    return true;
}

double AudioSource::GetDuration()
{
    Com::ComPtr<IQivVideoFileSetting> setting = GetVideoFileSetting(fileName_);
    double duration = 0;
    if (!setting || FAILED(setting->get_audioDuration(audioTrack_, &duration))) {
        return 0;
    }
    return duration;
}

bool AudioSource::IsSeekEnabled()
{
    Com::ComPtr<IQivVideoFileSetting> setting = GetVideoFileSetting(fileName_);
    if (!setting) {
        return false;
    }
    VARIANT_BOOL seek = VARIANT_FALSE;
    if (FAILED(OLE_CHECK_REPORT(setting->get_SeekEnabled(&seek)))) {
        return false;
    }
    return seek == VARIANT_TRUE;
}

int AudioSource::GetAudioTracksCount()
{
    Com::ComPtr<IQivVideoFileSetting> setting = GetVideoFileSetting(fileName_);
    LONG count = 0;
    if (!setting || FAILED(setting->get_audioTracksCount(&count))) {
        return 0;
    }
    return count;
}

void AudioSource::GetFileName(BSTR* out) const
{
    if (!out) {
        return;
    }
    // Takes over the string the caller's variable held and frees it on return. The variable must
    // therefore be null or hold a valid BSTR on entry.
    Com::Bstr old = Com::Bstr::Attach(*out);
    *out = Com::Bstr(fileName_.c_str()).Detach();
}

// Fires the change events around the assignment, even when the track stays the same.
void AudioSource::SetTrack(int track)
{
    FireSourceChange(true);
    audioTrack_ = track;
    FireSourceChange(false);
}

} // namespace TimeLineEditing
