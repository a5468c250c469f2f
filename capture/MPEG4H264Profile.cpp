/*
 * Holds the H.264 and MPEG-4 interfaces of the current video format object and refreshes both
 * whenever a new object is accepted. The two extensions refer to these holders, so they follow
 * each change without being told.
 */
#include "capture/MPEG4H264Profile.h"

#include "capture/CodecHolders.h"

namespace PX3 {

MPEG4H264Profile::MPEG4H264Profile(int fileType) : AVProfile(fileType), h264Ex_(h264_), mpeg4Ex_(mpeg4_)
{
    // Queried here because a virtual call made while AVProfile is being constructed cannot reach
    // the AcceptVideoFormat of this class.
    QueryVideoFormat(Com::InterfaceIid<IQivH264VideoFormat>::value, h264_.PutVoid());
    QueryVideoFormat(Com::InterfaceIid<IQivMPEG4VideoFormat>::value, mpeg4_.PutVoid());
}

MPEG4H264Profile::~MPEG4H264Profile() = default;

bool MPEG4H264Profile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
{
    if (!AVProfile::AcceptVideoFormat(format, keepValues)) {
        return false;
    }
    Com::ComPtr<IQivMPEG4VideoFormat> mpeg4 = Detail::QueryCodec<IQivMPEG4VideoFormat>(format);
    Com::ComPtr<IQivH264VideoFormat> h264 = Detail::QueryCodec<IQivH264VideoFormat>(format);
    // Must come before the assignments below: the copy needs the former interfaces, which the
    // members still hold here.
    if (!keepValues) {
        Detail::CopyCodecSettings(mpeg4_, mpeg4);
        Detail::CopyCodecSettings(h264_, h264);
    }
    mpeg4_ = mpeg4;
    h264_ = h264;
    return true;
}

H264VideoFormat* MPEG4H264Profile::GetH264Format()
{
    // Both tests count: the object may offer the interface while its codec type names another
    // codec.
    if (h264Ex_.IsValid() && VideoFormat.GetInternalCodecType() == h264Ex_.GetCodecType()) {
        return &h264Ex_;
    }
    return nullptr;
}

MPEG4VideoFormat* MPEG4H264Profile::GetMPEG4Format()
{
    if (mpeg4Ex_.IsValid() && VideoFormat.GetInternalCodecType() == mpeg4Ex_.GetCodecType()) {
        return &mpeg4Ex_;
    }
    return nullptr;
}

void MPEG4H264Profile::ForgetCodecFormats()
{
    h264_.Reset();
    mpeg4_.Reset();
}

} // namespace PX3
