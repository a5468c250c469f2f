#pragma once

// The output profile of QuickTime and its MPEG-4 family (file types 5 and 14 to 24).

#include "capture/MPEG4H264Profile.h"

namespace PX3 {

class QTProfile : public MPEG4H264Profile
{
public:
    QTProfile();
    ~QTProfile() override;

    std::unique_ptr<XMLProfile> CreateNew() override;
    // The base read, then the variant in the `filetype` of `videoinfo`.
    bool Read(const XML::XMLNodeWrapper& node) override;
    int GetFileType() override;
    UnicodeString GetFileExtension() override;
    // Keeps one of 5 and 14 to 24; any other value is ignored.
    virtual void SetFileType(int fileType);

private:
    // The constructor seeded the video format of type 5: a variant read without a video format
    // takes the default of its own type instead (none for the sound-only M4A).
    void UseDefaultVideoFormat();

    int storedFileType_;
};

} // namespace PX3
