#include "capture/AVIProfile.h"

#include "capture/CodecHolders.h"

namespace PX3 {

AVIProfile::AVIProfile() : AVProfile(1), h264Ex_(h264_), mpeg4Ex_(mpeg4_)
{
    QueryVideoFormat(Com::InterfaceIid<IQivH264VideoFormat>::value, h264_.PutVoid());
    QueryVideoFormat(Com::InterfaceIid<IQivMPEG4VideoFormat>::value, mpeg4_.PutVoid());
}

AVIProfile::~AVIProfile() = default;

std::unique_ptr<XMLProfile> AVIProfile::CreateNew()
{
    return std::make_unique<AVIProfile>();
}

bool AVIProfile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
{
    if (!AVProfile::AcceptVideoFormat(format, keepValues)) {
        return false;
    }
    Com::ComPtr<IQivMPEG4VideoFormat> mpeg4 = Detail::QueryCodec<IQivMPEG4VideoFormat>(format);
    Com::ComPtr<IQivH264VideoFormat> h264 = Detail::QueryCodec<IQivH264VideoFormat>(format);
    if (!keepValues) {
        Detail::CopyCodecSettings(mpeg4_, mpeg4);
        Detail::CopyCodecSettings(h264_, h264);
    }
    mpeg4_ = mpeg4;
    h264_ = h264;
    return true;
}

int AVIProfile::GetFileType()
{
    return 1;
}

UnicodeString AVIProfile::GetFileExtension()
{
    return u".avi";
}

H264VideoFormat* AVIProfile::GetH264Format()
{
    if (h264Ex_.IsValid() && VideoFormat.GetInternalCodecType() == h264Ex_.GetCodecType()) {
        return &h264Ex_;
    }
    return nullptr;
}

MPEG4VideoFormat* AVIProfile::GetMPEG4Format()
{
    if (mpeg4Ex_.IsValid() && VideoFormat.GetInternalCodecType() == mpeg4Ex_.GetCodecType()) {
        return &mpeg4Ex_;
    }
    return nullptr;
}

} // namespace PX3
