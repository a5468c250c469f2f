#include "capture/AVIProfile.h"

namespace PX3 {

AVIProfile::AVIProfile() : MPEG4H264Profile(1) {}

AVIProfile::~AVIProfile() = default;

std::unique_ptr<XMLProfile> AVIProfile::CreateNew()
{
    return std::make_unique<AVIProfile>();
}

int AVIProfile::GetFileType()
{
    return 1;
}

UnicodeString AVIProfile::GetFileExtension()
{
    return u".avi";
}

} // namespace PX3
