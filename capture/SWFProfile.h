#pragma once

// The output profile of Flash: SWF, FLV and F4V (file types 7, 10 and 49).

#include "capture/AVProfile.h"

namespace PX3 {

class SWFProfile : public AVProfile
{
public:
    SWFProfile();
    ~SWFProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    // The base read, then the variant in the `filetype` of `videoinfo`.
    bool Read(const XML::XMLNodeWrapper& node) override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
    // Keeps 7, 10 or 49; any other value is ignored.
    virtual void SetFileType(int fileType);

private:
    int storedFileType_;
};

} // namespace PX3
