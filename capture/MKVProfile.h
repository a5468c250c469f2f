#pragma once

// The output profile of Matroska (file type 8).

#include "capture/MPEG4H264Profile.h"

namespace PX3 {

class MKVProfile : public MPEG4H264Profile
{
public:
    MKVProfile();
    ~MKVProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
};

} // namespace PX3
