#pragma once

// The output profile of QuickTime and its MPEG-4 family (file types 5 and 14 to 24).

#include "capture/AVProfile.h"
#include "capture/H264VideoFormat.h"
#include "capture/MPEG4VideoFormat.h"

namespace PX3 {

class QTProfile : public AVProfile
{
public:
    QTProfile();
    ~QTProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    // The base read, then the variant in the `filetype` of `videoinfo`.
    bool Read(const XML::XMLNodeWrapper& node) override;
    // Never refuses; keeps the codec interfaces in step with the new object.
    bool AcceptVideoFormat(IQivVideoFormat* format, bool keepValues) override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
    // Keeps one of 5 and 14 to 24; any other value is ignored.
    virtual void SetFileType(int fileType);
    // The extension while the video format is a H264 format (by its InternalCodecType); else null.
    virtual H264VideoFormat* GetH264Format();
    // The extension while the video format is a MPEG4 format (by its InternalCodecType); else null.
    virtual MPEG4VideoFormat* GetMPEG4Format();

private:
    // The constructor seeded the video format of type 5: a variant read without a video format
    // takes the default of its own type instead (none for the sound-only M4A).
    void UseDefaultVideoFormat();

    Com::ComPtr<IQivH264VideoFormat> h264_;
    Com::ComPtr<IQivMPEG4VideoFormat> mpeg4_;
    H264VideoFormat h264Ex_;
    MPEG4VideoFormat mpeg4Ex_;
    int storedFileType_;
};

} // namespace PX3
