#include "capture/DVDProfile.h"

namespace PX3 {

DVDProfile::~DVDProfile() = default;

std::unique_ptr<XMLProfile> DVDProfile::CreateNew()
{
    return std::make_unique<DVDProfile>();
}

int DVDProfile::GetFileType()
{
    return 11;
}

UnicodeString DVDProfile::GetFileExtension()
{
    return UnicodeString();
}

} // namespace PX3
