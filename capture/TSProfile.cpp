/*
 * Ties the generic AVProfile to the H264 codec for file type 28: it holds the codec interface of
 * the current video format and offers the H264 view only while that format is in use.
 */
#include "capture/TSProfile.h"

#include "capture/CodecHolders.h"

namespace PX3 {

TSProfile::TSProfile() : AVProfile(28), h264Ex_(h264_)
{
    QueryVideoFormat(Com::InterfaceIid<IQivH264VideoFormat>::value, h264_.PutVoid());
}

TSProfile::~TSProfile() = default;

std::unique_ptr<XMLProfile> TSProfile::CreateNew()
{
    return std::make_unique<TSProfile>();
}

bool TSProfile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
{
    if (!AVProfile::AcceptVideoFormat(format, keepValues)) {
        return false;
    }
    Com::ComPtr<IQivH264VideoFormat> h264 = Detail::QueryCodec<IQivH264VideoFormat>(format);
    // This has to run before the assignment below, while h264_ still refers to the previous
    // format.
    if (!keepValues) {
        Detail::CopyCodecSettings(h264_, h264);
    }
    h264_ = h264;
    return true;
}

int TSProfile::GetFileType()
{
    return 28;
}

UnicodeString TSProfile::GetFileExtension()
{
    return u".ts";
}

H264VideoFormat* TSProfile::GetH264Format()
{
    if (h264Ex_.IsValid() && VideoFormat.GetInternalCodecType() == h264Ex_.GetCodecType()) {
        return &h264Ex_;
    }
    return nullptr;
}

} // namespace PX3
