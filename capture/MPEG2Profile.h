#pragma once

// The output profile of MPEG-2 program stream (file types 2 and 12).

#include "capture/AVProfile.h"

namespace PX3 {

class MPEG2Profile : public AVProfile
{
public:
    MPEG2Profile();
    ~MPEG2Profile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    // Only an MPEG-2 (or other MPEG family) video format.
    bool AcceptVideoFormat(IQivVideoFormat* format, bool keepValues) override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
};

} // namespace PX3
