#pragma once

// The H.264 settings extension of a profile (AVI, QuickTime, Matroska, transport stream and Blu-ray
// profiles): works on the profile's IQivH264VideoFormat holder, which the profile refills whenever it takes a
// new video format object, so the extension always reaches the current object.

#include "capture/IMediaFormatEx.h"

#include "platform/com/ComPtr.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

namespace PX3 {

class H264VideoFormat : public IMediaFormatEx
{
public:
    // The holder is the profile's member and outlives the extension.
    explicit H264VideoFormat(const Com::ComPtr<IQivH264VideoFormat>& holder) : holder_(holder) {}

    void SetDefaults() override;
    // The profile holds a H.264 interface now.
    virtual bool IsValid() { return static_cast<bool>(holder_); }
    // The InternalCodecType of a H.264 format: 8.
    virtual int GetCodecType() { return 8; }

private:
    const Com::ComPtr<IQivH264VideoFormat>& holder_;
};

} // namespace PX3
