#include "capture/MKVProfile.h"

#include "capture/CodecHolders.h"

namespace PX3 {

MKVProfile::MKVProfile() : AVProfile(8), h264Ex_(h264_), mpeg4Ex_(mpeg4_)
{
    QueryVideoFormat(Com::InterfaceIid<IQivH264VideoFormat>::value, h264_.PutVoid());
    QueryVideoFormat(Com::InterfaceIid<IQivMPEG4VideoFormat>::value, mpeg4_.PutVoid());
}

MKVProfile::~MKVProfile() = default;

std::unique_ptr<XMLProfile> MKVProfile::CreateNew()
{
    return std::make_unique<MKVProfile>();
}

bool MKVProfile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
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

int MKVProfile::GetFileType()
{
    return 8;
}

UnicodeString MKVProfile::GetFileExtension()
{
    return u".mkv";
}

H264VideoFormat* MKVProfile::GetH264Format()
{
    if (h264Ex_.IsValid() && VideoFormat.GetInternalCodecType() == h264Ex_.GetCodecType()) {
        return &h264Ex_;
    }
    return nullptr;
}

MPEG4VideoFormat* MKVProfile::GetMPEG4Format()
{
    if (mpeg4Ex_.IsValid() && VideoFormat.GetInternalCodecType() == mpeg4Ex_.GetCodecType()) {
        return &mpeg4Ex_;
    }
    return nullptr;
}

} // namespace PX3
