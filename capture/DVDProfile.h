#pragma once

// The output profile of a DVD-Video folder (file type 11): an MPEG-2 profile with another type
// and no file extension.

#include "capture/MPEG2Profile.h"

namespace PX3 {

class DVDProfile : public MPEG2Profile
{
public:
    DVDProfile() = default;
    ~DVDProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
};

} // namespace PX3
