#pragma once

// The output profile of animated GIF (file type 50).

#include "capture/AVProfile.h"

namespace PX3 {

class GIFProfile : public AVProfile
{
public:
    GIFProfile();
    ~GIFProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
};

} // namespace PX3
