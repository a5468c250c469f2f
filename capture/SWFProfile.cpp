#include "capture/SWFProfile.h"

#include "capture/ProfileAttributeReaders.h"

namespace PX3 {

SWFProfile::SWFProfile() : AVProfile(7), storedFileType_(7) {}

SWFProfile::~SWFProfile() = default;

std::unique_ptr<XMLProfile> SWFProfile::CreateNew()
{
    return std::make_unique<SWFProfile>();
}

bool SWFProfile::Read(const XML::XMLNodeWrapper& node)
{
    if (!AVProfile::Read(node)) {
        return false;
    }
    try {
        XML::XMLNodeWrapper videoInfo = node.FindNode(u"videoinfo");
        if (videoInfo.IsValid()) {
            SetFileType(ReadIntAttribute(videoInfo, u"filetype", 7));
        }
    } catch (...) {
        // The type stays as it was.
    }
    return true;
}

int SWFProfile::GetFileType()
{
    return storedFileType_;
}

UnicodeString SWFProfile::GetFileExtension()
{
    switch (GetFileType()) {
    case 10:
        return u".flv";
    case 49:
        return u".f4v";
    default:
        return u".swf";
    }
}

void SWFProfile::SetFileType(int fileType)
{
    if (fileType == 7 || fileType == 10 || fileType == 49) {
        storedFileType_ = fileType;
    }
}

} // namespace PX3
