#pragma once

// Holds the audio format object of a profile (one counted reference, or none); a profile
// without one records video only.

#include "platform/com/ComPtr.h"
#include "platform/vcl/UnicodeString.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

namespace PX3 {

class AudioFormatHandler
{
public:
    AudioFormatHandler() = default;
    virtual ~AudioFormatHandler() = default;

    // Empty text without a format.
    virtual UnicodeString GetCodecName();
    // The wave format tag; 0 without a format.
    virtual int GetFormatTag();

    IQivAudioFormat* Get() const { return format_.Get(); }
    void Set(IQivAudioFormat* format) { format_ = Com::ComPtr<IQivAudioFormat>(format); }

private:
    Com::ComPtr<IQivAudioFormat> format_;
};

} // namespace PX3
