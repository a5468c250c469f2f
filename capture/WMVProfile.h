#pragma once

// The output profile of Windows Media (file type 3): besides the general formats it keeps the
// IQivWMVVideoFormat and IQivWMAAudioFormat interfaces of its format objects, gives their
// settings, refuses format objects of another kind and carries its settings over into new
// ones.

#include "capture/AVProfile.h"

namespace PX3 {

class WMVProfile : public AVProfile
{
public:
    WMVProfile();
    ~WMVProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
    // Only an object with the profile's video (audio) interface; unless keepValues is set the
    // profile's settings are carried over into it.
    bool AcceptVideoFormat(IQivVideoFormat* format, bool keepValues) override;
    bool AcceptAudioFormat(IQivAudioFormat* format, bool keepValues) override;

    // 0 or false while the interface is empty; the setters then do nothing.
    virtual bool GetHasSMPTE();
    virtual int GetBufferWindow();
    virtual int GetFormat();
    virtual int GetQuality();
    virtual int GetVBRQuality();
    virtual bool GetIsVBR();
    virtual int GetMode();
    virtual int GetMaxBitrate();
    virtual int GetMaxBuffer();
    virtual int GetKeyInterval();
    virtual int GetProfileNum();
    virtual void SetHasSMPTE(bool value);
    virtual void SetBufferWindow(int value);
    virtual void SetFormat(int value);
    virtual void SetQuality(int value);
    virtual void SetVBRQuality(int value);
    virtual void SetIsVBR(bool value);
    virtual void SetMode(int value);
    virtual void SetMaxBitrate(int value);
    virtual void SetMaxBuffer(int value);
    virtual void SetKeyInterval(int value);
    virtual void SetProfileNum(int value);

private:
    Com::ComPtr<IQivWMVVideoFormat> wmvVideo_;
    // Set with the audio format object; removing the audio leaves it as it was.
    Com::ComPtr<IQivWMAAudioFormat> wmaAudio_;
};

} // namespace PX3
