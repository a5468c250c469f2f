#include "capture/AMVProfile.h"

namespace PX3 {

AMVProfile::AMVProfile() : AVProfile(29) {}

AMVProfile::~AMVProfile() = default;

std::unique_ptr<XMLProfile> AMVProfile::CreateNew()
{
    return std::make_unique<AMVProfile>();
}

int AMVProfile::GetFileType()
{
    return 29;
}

UnicodeString AMVProfile::GetFileExtension()
{
    return u".amv";
}

} // namespace PX3
