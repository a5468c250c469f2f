#pragma once

// Holds the video format object of a profile (one counted reference, or none) and answers the
// codec questions the capture engine asks about it.

#include "platform/com/ComPtr.h"
#include "platform/vcl/UnicodeString.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <cstdint>

namespace PX3 {

class VideoFormatHandler
{
public:
    VideoFormatHandler() = default;
    virtual ~VideoFormatHandler() = default;

    // Empty text without a format.
    virtual UnicodeString GetCodecName();
    // The four-character code, first character in the low byte; 0 without a format.
    virtual uint32_t GetFccHandler();
    // 0 without a format.
    virtual int GetInternalCodecType();

    IQivVideoFormat* Get() const { return format_.Get(); }
    // Takes a reference to the new object before releasing the old one.
    void Set(IQivVideoFormat* format) { format_ = Com::ComPtr<IQivVideoFormat>(format); }

private:
    Com::ComPtr<IQivVideoFormat> format_;
};

} // namespace PX3
