#pragma once

// The output profile of WebM (file type 55).

#include "capture/AVProfile.h"
#include "capture/VPXVideoFormat.h"

namespace PX3 {

class WebMProfile : public AVProfile
{
public:
    WebMProfile();
    ~WebMProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    // Never refuses; keeps the codec interfaces in step with the new object.
    bool AcceptVideoFormat(IQivVideoFormat* format, bool keepValues) override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
    // The extension while the video format is a VPX format (by its InternalCodecType); else null.
    virtual VPXVideoFormat* GetVPXFormat();

private:
    Com::ComPtr<IQivVPXVideoFormat> vpx_;
    VPXVideoFormat vpxEx_;
};

} // namespace PX3
