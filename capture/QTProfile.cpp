/*
 * Serves several file types with one class: the type read from the `videoinfo` element decides the
 * extension and, when no `format` element is given, the default video format. Until a type is read
 * it is 5.
 */
#include "capture/QTProfile.h"

#include "capture/ProfileAttributeReaders.h"

namespace PX3 {

QTProfile::QTProfile() : MPEG4H264Profile(5), storedFileType_(5) {}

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
            // Type 5 is left out because the constructor already gave the profile that type's
            // video format.
            if (storedFileType_ != 5 && !videoInfo.FindNode(u"format").IsValid()) {
                UseDefaultVideoFormat();
            }
        }
    } catch (...) {
        // The type stays as it was.
    }
    return true;
}

void QTProfile::UseDefaultVideoFormat()
{
    Com::ComPtr<IQivVideoFormat> video;
    // Uses storedFileType_, so SetFileType has to run first.
    if (SUCCEEDED(MediaFormatInformer::Instance().GetDefaultVideoFormat(storedFileType_, 0, video.Put())) &&
        SetVideoFormat(video.Get(), true)) {
        return;
    }
    VideoFormat.Set(nullptr);
    // Without this the holders would keep the old format object alive and the codec extensions
    // would still count as valid.
    ForgetCodecFormats();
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
    // Takes in types 5 and 14.
    default:
        return u".mov";
    }
}

void QTProfile::SetFileType(int fileType)
{
    // An unknown number in a file, such as 13, leaves the type as it was.
    if (fileType == 5 || (fileType >= 14 && fileType <= 24)) {
        storedFileType_ = fileType;
    }
}

} // namespace PX3
