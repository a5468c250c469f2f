#include "timeline/model/VideoSource.h"

#include "timeline/model/FilesCacheLock.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"

#include <algorithm>
#include <cmath>

namespace TimeLineEditing {

VideoSource::VideoSource(const UnicodeString& fileName, double sourceBegin, double sourceEnd)
    : AudioSource(fileName, sourceBegin, sourceEnd)
{
}

VideoSource* VideoSource::Create(const UnicodeString& fileName, HRESULT& hr, int imageDuration)
{
    hr = E_FAIL;
    VideoFilesCacheLock lock(gVideoFilesCache);
    IQivVideoFilesCache* cache = lock.Get();
    if (!cache) {
        return nullptr;
    }
    if (imageDuration > 0) {
        Com::ComPtr<IQivVideoFilesCache3> cache3;
        if (SUCCEEDED(cache->QueryInterface(__uuidof(IQivVideoFilesCache3), cache3.PutVoid())) && cache3) {
            VARIANT value;
            VariantInit(&value);
            value.vt = VT_I4;
            value.lVal = imageDuration;
            cache3->SetAdditionalParam(Com::Bstr(u"SetImageDuration").Get(), value);
        }
    }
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
    OLE_CHECK_REPORT(video->get_videoTracksCount(&count));
    if (count < 1) {
        hr = static_cast<HRESULT>(0x80040C01);
        return nullptr;
    }
    LONG track = -1;
    OLE_CHECK_REPORT(video->get_videoTrackNumber(&track));
    if (track < 0) {
        video->set_videoTrackNumber(0);
    }
    double duration = 0;
    OLE_CHECK_REPORT(video->get_videoDuration(&duration));
    auto* source = new VideoSource(fileName, 0, duration);
    LONG audioCount = 0;
    OLE_CHECK_REPORT(video->get_audioTracksCount(&audioCount));
    source->SetTrack(audioCount >= 1 ? 0 : -1);
    track = -1;
    OLE_CHECK_REPORT(video->get_videoTrackNumber(&track));
    source->SetVideoTrack(track);
    hr = S_OK;
    return source;
}

VideoSource* VideoSource::FromValues(const UnicodeString& fileName, double sourceBegin, double sourceEnd)
{
    return new VideoSource(fileName, std::floor(sourceBegin), std::floor(sourceEnd));
}

Source* VideoSource::Clone()
{
    VideoSource* copy = FromValues(FileName(), GetSourceBegin(), GetSourceEnd());
    copy->audioTrack_ = audioTrack_;
    copy->videoTrack_ = videoTrack_;
    copy->subpictureTrack_ = subpictureTrack_;
    copy->cropScale_ = cropScale_;
    copy->correctAspectX_ = correctAspectX_;
    copy->correctAspectY_ = correctAspectY_;
    return copy;
}

Com::ComPtr<IQivVideoFileSetting> VideoSource::SettingForTrack(bool checked)
{
    Com::ComPtr<IQivVideoFileSetting> setting = GetVideoFileSetting(FileName());
    if (!setting) {
        return setting;
    }
    Com::ComPtr<IQivVideoFileSetting2> setting2;
    HRESULT hr = setting->QueryInterface(__uuidof(IQivVideoFileSetting2), setting2.PutVoid());
    if (checked) {
        OLE_CHECK_REPORT(hr);
    }
    if (SUCCEEDED(hr) && setting2) {
        setting2->SelectVideoTrack(videoTrack_);
    }
    return setting;
}

bool VideoSource::GetVideoFormat(IUnknown** out)
{
    if (!out) {
        return false;
    }
    *out = nullptr;
    Com::ComPtr<IQivVideoFileSetting> setting = GetVideoFileSetting(FileName());
    if (!setting) {
        return false;
    }
    Com::ComPtr<IUnknown> format;
    if (FAILED(setting->get_videoFormat(videoTrack_, format.Put())) || !format) {
        return false;
    }
    *out = format.Detach();
    return true;
}

double VideoSource::GetFrameDuration()
{
    Com::ComPtr<IUnknown> format;
    Com::ComPtr<IQivVideoFormat> video;
    if (!GetVideoFormat(format.Put()) || FAILED(format.As(&video)) || !video) {
        return 0;
    }
    double rate = 0;
    if (FAILED(video->get_FrameRate(&rate)) || !(rate > 0)) {
        return 0;
    }
    return 1000.0 / rate;
}

bool VideoSource::GetAudioFormat(IUnknown** out)
{
    if (!out) {
        return false;
    }
    *out = nullptr;
    Com::ComPtr<IQivVideoFileSetting> setting = SettingForTrack(true);
    if (!setting) {
        return false;
    }
    Com::ComPtr<IUnknown> format;
    if (FAILED(setting->get_audioFormat(audioTrack_, format.Put())) || !format) {
        return false;
    }
    *out = format.Detach();
    return true;
}

double VideoSource::GetDuration()
{
    Com::ComPtr<IQivVideoFileSetting> setting = GetVideoFileSetting(FileName());
    double duration = 0;
    if (!setting || FAILED(setting->get_videoDuration(videoTrack_, &duration))) {
        return 0;
    }
    return duration;
}

int VideoSource::GetAudioTracksCount()
{
    Com::ComPtr<IQivVideoFileSetting> setting = SettingForTrack(true);
    LONG count = 0;
    if (!setting || FAILED(setting->get_audioTracksCount(&count))) {
        return 0;
    }
    return count;
}

int VideoSource::GetVideoTracksCount()
{
    Com::ComPtr<IQivVideoFileSetting> setting = GetVideoFileSetting(FileName());
    LONG count = 0;
    if (!setting || FAILED(setting->get_videoTracksCount(&count))) {
        return 0;
    }
    return count;
}

int VideoSource::GetSubpictureTracksCount()
{
    Com::ComPtr<IQivVideoFileSetting> setting = SettingForTrack(false);
    LONG count = 0;
    if (!setting || FAILED(setting->get_subpictureTracksCount(&count))) {
        return 0;
    }
    return count;
}

template <class T> void VideoSource::Change(T& field, T value)
{
    FireSourceChange(true);
    field = value;
    FireSourceChange(false);
}

void VideoSource::SetVideoTrack(int track)
{
    Change(videoTrack_, track);
}

void VideoSource::SetSubpictureTrack(int track)
{
    Change(subpictureTrack_, track);
}

void VideoSource::SetCropScale(int scale)
{
    Change(cropScale_, std::clamp(scale, 0, 100));
}

void VideoSource::SetCorrectAspectX(int value)
{
    Change(correctAspectX_, value);
}

void VideoSource::SetCorrectAspectY(int value)
{
    Change(correctAspectY_, value);
}

} // namespace TimeLineEditing
