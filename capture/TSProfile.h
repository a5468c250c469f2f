#pragma once

// The output profile of MPEG transport stream (file type 28).

#include "capture/AVProfile.h"
#include "capture/H264VideoFormat.h"

namespace PX3 {

class TSProfile : public AVProfile
{
public:
    TSProfile();
    ~TSProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    // Never refuses; keeps the codec interfaces in step with the new object.
    bool AcceptVideoFormat(IQivVideoFormat* format, bool keepValues) override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
    // The extension while the video format is a H264 format (by its InternalCodecType); else null.
    virtual H264VideoFormat* GetH264Format();

private:
    Com::ComPtr<IQivH264VideoFormat> h264_;
    H264VideoFormat h264Ex_;
};

} // namespace PX3
