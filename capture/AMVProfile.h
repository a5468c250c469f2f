#pragma once

// The output profile of AMV (file type 29).

#include "capture/AVProfile.h"

namespace PX3 {

class AMVProfile : public AVProfile
{
public:
    AMVProfile();
    ~AMVProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
};

} // namespace PX3
