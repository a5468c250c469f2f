#include "capture/DPGProfile.h"

namespace PX3 {

DPGProfile::DPGProfile() : AVProfile(33) {}

DPGProfile::~DPGProfile() = default;

std::unique_ptr<XMLProfile> DPGProfile::CreateNew()
{
    return std::make_unique<DPGProfile>();
}

int DPGProfile::GetFileType()
{
    return 33;
}

UnicodeString DPGProfile::GetFileExtension()
{
    return u".dpg";
}

} // namespace PX3
