#pragma once

// The output profile of Blu-ray: an M2TS file or a disc folder (file types 26 and 27).

#include "capture/AVProfile.h"
#include "capture/H264VideoFormat.h"

namespace PX3 {

class BluRayProfile : public AVProfile
{
public:
    BluRayProfile();
    ~BluRayProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    // The base read, then the variant in the `filetype` of `videoinfo`.
    bool Read(const XML::XMLNodeWrapper& node) override;
    // Never refuses; keeps the codec interfaces in step with the new object.
    bool AcceptVideoFormat(IQivVideoFormat* format, bool keepValues) override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
    // The extension while the video format is a H264 format (by its InternalCodecType); else null.
    virtual H264VideoFormat* GetH264Format();
    // Keeps 26 or 27; any other value is ignored.
    virtual void SetFileType(int fileType);

private:
    Com::ComPtr<IQivH264VideoFormat> h264_;
    H264VideoFormat h264Ex_;
    int storedFileType_;
};

} // namespace PX3
