#pragma once

// The output profile of AVI (file type 1).

#include "capture/AVProfile.h"
#include "capture/H264VideoFormat.h"
#include "capture/MPEG4VideoFormat.h"

namespace PX3 {

class AVIProfile : public AVProfile
{
public:
    AVIProfile();
    ~AVIProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    // Never refuses; keeps the codec interfaces in step with the new object.
    bool AcceptVideoFormat(IQivVideoFormat* format, bool keepValues) override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
    // The extension while the video format is a H264 format (by its InternalCodecType); else null.
    virtual H264VideoFormat* GetH264Format();
    // The extension while the video format is a MPEG4 format (by its InternalCodecType); else null.
    virtual MPEG4VideoFormat* GetMPEG4Format();

private:
    Com::ComPtr<IQivH264VideoFormat> h264_;
    Com::ComPtr<IQivMPEG4VideoFormat> mpeg4_;
    H264VideoFormat h264Ex_;
    MPEG4VideoFormat mpeg4Ex_;
};

} // namespace PX3
