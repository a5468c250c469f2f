#pragma once

// The output profile of DPG (file type 33).

#include "capture/AVProfile.h"

namespace PX3 {

class DPGProfile : public AVProfile
{
public:
    DPGProfile();
    ~DPGProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
};

} // namespace PX3
