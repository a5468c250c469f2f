#pragma once

// A source that plays a video track (title) of a media file with one of its audio tracks and,
// optionally, a subpicture track; it also says how the picture is cropped and how its aspect is
// corrected.

#include "timeline/model/AudioSource.h"

namespace TimeLineEditing {

class VideoSource : public AudioSource
{
public:
    // Opens the file through the global video files cache; a positive imageDuration is given to
    // the cache first (still pictures then open as video of that many milliseconds). Null on
    // failure, with hr: E_FAIL without a cache component, the cache's code when the file cannot
    // be opened, 0x80040C01 for a file without video, E_NOINTERFACE for a file object that is no
    // video file; 0 on success.
    static VideoSource* Create(const UnicodeString& fileName, HRESULT& hr, int imageDuration);
    // From stored values (both times rounded down to whole milliseconds); opens nothing.
    static VideoSource* FromValues(const UnicodeString& fileName, double sourceBegin, double sourceEnd);

    ~VideoSource() override = default;

    Source* Clone() override;
    bool GetVideoFormat(IUnknown** out) override;
    bool GetAudioFormat(IUnknown** out) override;
    double GetDuration() override;
    int GetAudioTracksCount() override;
    virtual int GetVideoTracksCount();
    virtual int GetSubpictureTracksCount();
    // The length of one frame of the video track in milliseconds (1000 / its frame rate); 0 when
    // the files cache cannot tell the rate.
    double GetFrameDuration();

    int GetVideoTrack() const { return videoTrack_; }
    void SetVideoTrack(int track);
    int GetSubpictureTrack() const { return subpictureTrack_; }
    void SetSubpictureTrack(int track);
    int GetCropScale() const { return cropScale_; }
    // Stores the value limited to 0..100.
    void SetCropScale(int scale);
    int GetCorrectAspectX() const { return correctAspectX_; }
    int GetCorrectAspectY() const { return correctAspectY_; }
    void SetCorrectAspectX(int value);
    void SetCorrectAspectY(int value);

protected:
    VideoSource(const UnicodeString& fileName, double sourceBegin, double sourceEnd);

private:
    // The file's settings switched to this source's video track.
    Com::ComPtr<IQivVideoFileSetting> SettingForTrack(bool checked);
    template <class T> void Change(T& field, T value);

    int videoTrack_ = -1;
    int subpictureTrack_ = -1;
    int cropScale_ = 0;
    int correctAspectX_ = -1;
    int correctAspectY_ = -1;
};

} // namespace TimeLineEditing
