#pragma once

// The common part of the profiles whose video may be MPEG-4 or H.264 (AVI, Matroska and the
// QuickTime family): they keep both codec interfaces of their video format object and hand out
// the matching codec extension.

#include "capture/AVProfile.h"
#include "capture/H264VideoFormat.h"
#include "capture/MPEG4VideoFormat.h"

namespace PX3 {

class MPEG4H264Profile : public AVProfile
{
public:
    ~MPEG4H264Profile() override;

    // Never refuses; keeps the codec interfaces in step with the new object.
    bool AcceptVideoFormat(IQivVideoFormat* format, bool keepValues) override;
    // The extension while the video format is a H264 format (by its InternalCodecType); else null.
    virtual H264VideoFormat* GetH264Format();
    // The extension while the video format is a MPEG4 format (by its InternalCodecType); else null.
    virtual MPEG4VideoFormat* GetMPEG4Format();

protected:
    explicit MPEG4H264Profile(int fileType);
    // Drops both codec interfaces (the profile has no video format any more).
    void ForgetCodecFormats();

private:
    Com::ComPtr<IQivH264VideoFormat> h264_;
    Com::ComPtr<IQivMPEG4VideoFormat> mpeg4_;
    H264VideoFormat h264Ex_;
    MPEG4VideoFormat mpeg4Ex_;
};

} // namespace PX3
