/*
 * Ties the shared MPEG-4 and H.264 profile behaviour to file type 8 and the extension .mkv.
 */
#include "capture/MKVProfile.h"

namespace PX3 {

MKVProfile::MKVProfile() : MPEG4H264Profile(8) {}

MKVProfile::~MKVProfile() = default;

std::unique_ptr<XMLProfile> MKVProfile::CreateNew()
{
    return std::make_unique<MKVProfile>();
}

int MKVProfile::GetFileType()
{
    return 8;
}

UnicodeString MKVProfile::GetFileExtension()
{
    return u".mkv";
}

} // namespace PX3
