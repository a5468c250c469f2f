#pragma once

// The output profile of AVI (file type 1).

#include "capture/MPEG4H264Profile.h"

namespace PX3 {

class AVIProfile : public MPEG4H264Profile
{
public:
    AVIProfile();
    ~AVIProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
};

} // namespace PX3
