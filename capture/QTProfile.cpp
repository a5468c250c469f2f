#include "capture/QTProfile.h"

#include "capture/CodecHolders.h"
#include "capture/ProfileAttributeReaders.h"

namespace PX3 {

QTProfile::QTProfile() : AVProfile(5), h264Ex_(h264_), mpeg4Ex_(mpeg4_), storedFileType_(5)
{
    QueryVideoFormat(Com::InterfaceIid<IQivH264VideoFormat>::value, h264_.PutVoid());
    QueryVideoFormat(Com::InterfaceIid<IQivMPEG4VideoFormat>::value, mpeg4_.PutVoid());
}

QTProfile::~QTProfile() = default;

std::unique_ptr<XMLProfile> QTProfile::CreateNew()
{
    return std::make_unique<QTProfile>();
}

bool QTProfile::Read(const XML::XMLNodeWrapper& node)
{
    if (!AVProfile::Read(node)) {
        return false;
    }
    try {
        XML::XMLNodeWrapper videoInfo = node.FindNode(u"videoinfo");
        if (videoInfo.IsValid()) {
            SetFileType(ReadIntAttribute(videoInfo, u"filetype", 5));
            if (storedFileType_ != 5 && !videoInfo.FindNode(u"format").IsValid()) {
                UseDefaultVideoFormat();
            }
        }
    } catch (...) {
        // The type stays as it was.
    }
    return true;
}

bool QTProfile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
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

void QTProfile::UseDefaultVideoFormat()
{
    Com::ComPtr<IQivVideoFormat> video;
    if (SUCCEEDED(MediaFormatInformer::Instance().GetDefaultVideoFormat(storedFileType_, 0, video.Put())) &&
        SetVideoFormat(video.Get(), true)) {
        return;
    }
    VideoFormat.Set(nullptr);
    h264_.Reset();
    mpeg4_.Reset();
}

int QTProfile::GetFileType()
{
    return storedFileType_;
}

UnicodeString QTProfile::GetFileExtension()
{
    switch (storedFileType_) {
    case 15:
    case 16:
    case 17:
        return u".3gp";
    case 18:
        return u".3g2";
    case 19:
    case 20:
    case 21:
    case 22:
        return u".mp4";
    case 23:
        return u".m4v";
    case 24:
        return u".m4a";
    default:
        return u".mov";
    }
}

void QTProfile::SetFileType(int fileType)
{
    if (fileType == 5 || (fileType >= 14 && fileType <= 24)) {
        storedFileType_ = fileType;
    }
}

H264VideoFormat* QTProfile::GetH264Format()
{
    if (h264Ex_.IsValid() && VideoFormat.GetInternalCodecType() == h264Ex_.GetCodecType()) {
        return &h264Ex_;
    }
    return nullptr;
}

MPEG4VideoFormat* QTProfile::GetMPEG4Format()
{
    if (mpeg4Ex_.IsValid() && VideoFormat.GetInternalCodecType() == mpeg4Ex_.GetCodecType()) {
        return &mpeg4Ex_;
    }
    return nullptr;
}

} // namespace PX3
