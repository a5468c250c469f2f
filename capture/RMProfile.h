#pragma once

// The output profile of RealMedia (file type 4): besides the general formats it keeps the
// IQivRMVideoFormat and IQivRMAudioFormat interfaces of its format objects, gives their
// settings, refuses format objects of another kind and carries its settings over into new
// ones.

#include "capture/AVProfile.h"

namespace PX3 {

class RMProfile : public AVProfile
{
public:
    RMProfile();
    ~RMProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
    // Only an object with the profile's video (audio) interface; unless keepValues is set the
    // profile's settings are carried over into it.
    bool AcceptVideoFormat(IQivVideoFormat* format, bool keepValues) override;
    bool AcceptAudioFormat(IQivAudioFormat* format, bool keepValues) override;

    // 0 or false while the interface is empty; the setters then do nothing.
    virtual int GetQuality();
    virtual int GetVideoMode();
    virtual int GetEncodingType();
    virtual int GetComplexity();
    virtual int GetAudioMode();
    virtual int GetAudioComplexity();
    virtual void SetQuality(int value);
    virtual void SetVideoMode(int value);
    virtual void SetEncodingType(int value);
    virtual void SetComplexity(int value);
    virtual void SetAudioMode(int value);
    virtual void SetAudioComplexity(int value);

private:
    Com::ComPtr<IQivRMVideoFormat> rmVideo_;
    // Set with the audio format object; removing the audio leaves it as it was.
    Com::ComPtr<IQivRMAudioFormat> rmAudio_;
};

} // namespace PX3
