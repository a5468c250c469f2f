#pragma once

// A source that plays one audio track of a media file.

#include "timeline/model/TimedSource.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ComPtr.h"
#include "platform/com/OleAuto.h"
#include "platform/vcl/UnicodeString.h"

namespace TimeLineEditing {

class AudioSource : public TimedSource
{
public:
    // Opens the file through the global video files cache and selects its audio track 0. Null
    // on failure, with hr: E_FAIL without a cache component, the cache's code when the file
    // cannot be opened, 0x80040C02 for a file without audio, E_NOINTERFACE for a file object that
    // is no video file; 0 on success.
    static AudioSource* Create(const UnicodeString& fileName, HRESULT& hr);
    // From stored values (both times rounded down to whole milliseconds); opens nothing.
    static AudioSource* FromValues(const UnicodeString& fileName, double sourceBegin, double sourceEnd);

    ~AudioSource() override = default;

    Source* Clone() override;
    bool GetVideoFormat(IUnknown** out) override;
    bool GetAudioFormat(IUnknown** out) override;
    double GetDuration() override;
    bool IsSeekEnabled() override;
    virtual int GetAudioTracksCount();

    // Frees the string in *out and puts a copy of the file name there; nothing for a null out.
    void GetFileName(BSTR* out) const;
    const UnicodeString& FileName() const { return fileName_; }
    int GetTrack() const { return audioTrack_; }
    void SetTrack(int track);

protected:
    AudioSource(const UnicodeString& fileName, double sourceBegin, double sourceEnd);

    int audioTrack_ = -1;

private:
    UnicodeString fileName_;
};

} // namespace TimeLineEditing
