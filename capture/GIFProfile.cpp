#include "capture/GIFProfile.h"

namespace PX3 {

GIFProfile::GIFProfile() : AVProfile(50) {}

GIFProfile::~GIFProfile() = default;

std::unique_ptr<XMLProfile> GIFProfile::CreateNew()
{
    return std::make_unique<GIFProfile>();
}

int GIFProfile::GetFileType()
{
    return 50;
}

UnicodeString GIFProfile::GetFileExtension()
{
    return u".gif";
}

} // namespace PX3
