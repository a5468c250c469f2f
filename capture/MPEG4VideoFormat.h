#pragma once

// The MPEG-4 settings extension of a profile (AVI, QuickTime and Matroska profiles): works on
// the profile's IQivMPEG4VideoFormat holder, which the profile refills whenever it takes a new video
// format object, so the extension always reaches the current object.

#include "capture/IMediaFormatEx.h"

#include "platform/com/ComPtr.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

namespace PX3 {

class MPEG4VideoFormat : public IMediaFormatEx
{
public:
    // The holder is the profile's member and outlives the extension.
    explicit MPEG4VideoFormat(const Com::ComPtr<IQivMPEG4VideoFormat>& holder) : holder_(holder) {}

    void SetDefaults() override;
    // The profile holds a MPEG-4 interface now.
    virtual bool IsValid() { return static_cast<bool>(holder_); }
    // The InternalCodecType of a MPEG-4 format: 1.
    virtual int GetCodecType() { return 1; }

private:
    const Com::ComPtr<IQivMPEG4VideoFormat>& holder_;
};

} // namespace PX3
