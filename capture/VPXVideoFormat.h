#pragma once

// The VPX settings extension of a profile (WebM profiles): works on
// the profile's IQivVPXVideoFormat holder, which the profile refills whenever it takes a new video
// format object, so the extension always reaches the current object.

#include "capture/IMediaFormatEx.h"

#include "platform/com/ComPtr.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

namespace PX3 {

class VPXVideoFormat : public IMediaFormatEx
{
public:
    // The holder is the profile's member and outlives the extension.
    explicit VPXVideoFormat(const Com::ComPtr<IQivVPXVideoFormat>& holder) : holder_(holder) {}

    void SetDefaults() override;
    // The profile holds a VPX interface now.
    virtual bool IsValid() { return static_cast<bool>(holder_); }
    // The InternalCodecType of a VPX format: 25.
    virtual int GetCodecType() { return 25; }

private:
    const Com::ComPtr<IQivVPXVideoFormat>& holder_;
};

} // namespace PX3
