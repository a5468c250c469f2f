#pragma once

// The output profile of MTV (file type 31).

#include "capture/AVProfile.h"

namespace PX3 {

class MTVProfile : public AVProfile
{
public:
    MTVProfile();
    ~MTVProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
};

} // namespace PX3
