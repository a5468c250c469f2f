/*
 * Ties the plain AVProfile behaviour to file type 31 and the extension .mtv, with no codec
 * extensions.
 */
#include "capture/MTVProfile.h"

namespace PX3 {

MTVProfile::MTVProfile() : AVProfile(31) {}

MTVProfile::~MTVProfile() = default;

std::unique_ptr<XMLProfile> MTVProfile::CreateNew()
{
    return std::make_unique<MTVProfile>();
}

int MTVProfile::GetFileType()
{
    return 31;
}

UnicodeString MTVProfile::GetFileExtension()
{
    return u".mtv";
}

} // namespace PX3
