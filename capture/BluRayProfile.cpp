/*
 * Keeps two variants, 26 and 27, in one profile class, together with a H264 interface to the
 * current video format. Read sets the variant after the base has read the formats, and
 * AcceptVideoFormat renews the interface whenever the format object is replaced.
 */
#include "capture/BluRayProfile.h"

#include "capture/CodecHolders.h"
#include "capture/ProfileAttributeReaders.h"

namespace PX3 {

BluRayProfile::BluRayProfile() : AVProfile(27), h264Ex_(h264_), storedFileType_(27)
{
    // While the base constructor runs, this class's AcceptVideoFormat cannot be reached, so the
    // interface to the default format is fetched here.
    QueryVideoFormat(Com::InterfaceIid<IQivH264VideoFormat>::value, h264_.PutVoid());
}

BluRayProfile::~BluRayProfile() = default;

std::unique_ptr<XMLProfile> BluRayProfile::CreateNew()
{
    return std::make_unique<BluRayProfile>();
}

bool BluRayProfile::Read(const XML::XMLNodeWrapper& node)
{
    if (!AVProfile::Read(node)) {
        return false;
    }
    try {
        XML::XMLNodeWrapper videoInfo = node.FindNode(u"videoinfo");
        if (videoInfo.IsValid()) {
            // A missing `filetype` counts as 27; SetFileType ignores unknown values.
            SetFileType(ReadIntAttribute(videoInfo, u"filetype", 27));
        }
    } catch (...) {
        // The type stays as it was.
    }
    return true;
}

bool BluRayProfile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
{
    if (!AVProfile::AcceptVideoFormat(format, keepValues)) {
        return false;
    }
    Com::ComPtr<IQivH264VideoFormat> h264 = Detail::QueryCodec<IQivH264VideoFormat>(format);
    if (!keepValues) {
        // The copy must come before h264_ is replaced, while it still refers to the old format.
        Detail::CopyCodecSettings(h264_, h264);
    }
    h264_ = h264;
    return true;
}

int BluRayProfile::GetFileType()
{
    return storedFileType_;
}

UnicodeString BluRayProfile::GetFileExtension()
{
    return storedFileType_ == 26 ? UnicodeString(u".m2ts") : UnicodeString();
}

void BluRayProfile::SetFileType(int fileType)
{
    if (fileType == 26 || fileType == 27) {
        storedFileType_ = fileType;
    }
}

H264VideoFormat* BluRayProfile::GetH264Format()
{
    if (h264Ex_.IsValid() && VideoFormat.GetInternalCodecType() == h264Ex_.GetCodecType()) {
        return &h264Ex_;
    }
    return nullptr;
}

} // namespace PX3
