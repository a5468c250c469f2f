#include "capture/WebMProfile.h"

#include "capture/CodecHolders.h"

namespace PX3 {

WebMProfile::WebMProfile() : AVProfile(55), vpxEx_(vpx_)
{
    QueryVideoFormat(Com::InterfaceIid<IQivVPXVideoFormat>::value, vpx_.PutVoid());
}

WebMProfile::~WebMProfile() = default;

std::unique_ptr<XMLProfile> WebMProfile::CreateNew()
{
    return std::make_unique<WebMProfile>();
}

bool WebMProfile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
{
    if (!AVProfile::AcceptVideoFormat(format, keepValues)) {
        return false;
    }
    Com::ComPtr<IQivVPXVideoFormat> vpx = Detail::QueryCodec<IQivVPXVideoFormat>(format);
    if (!keepValues) {
        Detail::CopyCodecSettings(vpx_, vpx);
    }
    vpx_ = vpx;
    return true;
}

int WebMProfile::GetFileType()
{
    return 55;
}

UnicodeString WebMProfile::GetFileExtension()
{
    return u".webm";
}

VPXVideoFormat* WebMProfile::GetVPXFormat()
{
    if (vpxEx_.IsValid() && VideoFormat.GetInternalCodecType() == vpxEx_.GetCodecType()) {
        return &vpxEx_;
    }
    return nullptr;
}

} // namespace PX3
