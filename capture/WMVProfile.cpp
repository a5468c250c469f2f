#include "capture/WMVProfile.h"

#include "capture/CodecHolders.h"

#include "platform/com/ComCheck.h"

namespace PX3 {

WMVProfile::WMVProfile() : AVProfile(3)
{
    QueryVideoFormat(Com::InterfaceIid<IQivWMVVideoFormat>::value, wmvVideo_.PutVoid());
    QueryAudioFormat(Com::InterfaceIid<IQivWMAAudioFormat>::value, wmaAudio_.PutVoid());
}

WMVProfile::~WMVProfile() = default;

std::unique_ptr<XMLProfile> WMVProfile::CreateNew()
{
    return std::make_unique<WMVProfile>();
}

int WMVProfile::GetFileType()
{
    return 3;
}

UnicodeString WMVProfile::GetFileExtension()
{
    return u".wmv";
}

bool WMVProfile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
{
    if (!AVProfile::AcceptVideoFormat(format, keepValues)) {
        return false;
    }
    Com::ComPtr<IQivWMVVideoFormat> fresh = Detail::QueryCodec<IQivWMVVideoFormat>(format);
    if (!fresh) {
        return false;
    }
    if (!keepValues) {
        fresh->put_HasSMPTE((GetHasSMPTE() ? VARIANT_TRUE : VARIANT_FALSE));
        fresh->put_BufferWindow(GetBufferWindow());
        fresh->put_Format(GetFormat());
        fresh->put_Quality(GetQuality());
        fresh->put_VBRQuality(GetVBRQuality());
        fresh->put_IsVBR((GetIsVBR() ? VARIANT_TRUE : VARIANT_FALSE));
        fresh->put_Mode(GetMode());
        fresh->put_MaxBitrate(GetMaxBitrate());
        fresh->put_MaxBuffer(GetMaxBuffer());
        fresh->put_KeyInterval(GetKeyInterval());
    }
    wmvVideo_ = fresh;
    return true;
}

bool WMVProfile::AcceptAudioFormat(IQivAudioFormat* format, bool keepValues)
{
    if (!AVProfile::AcceptAudioFormat(format, keepValues)) {
        return false;
    }
    Com::ComPtr<IQivWMAAudioFormat> fresh = Detail::QueryCodec<IQivWMAAudioFormat>(format);
    if (!fresh) {
        return false;
    }
    if (!keepValues) {
        fresh->put_ProfileNum(GetProfileNum());
    }
    wmaAudio_ = fresh;
    return true;
}

bool WMVProfile::GetHasSMPTE()
{
    if (!wmvVideo_) {
        return false;
    }
    VARIANT_BOOL value = VARIANT_FALSE;
    OLE_CHECK_REPORT(wmvVideo_->get_HasSMPTE(&value));
    return value != VARIANT_FALSE;
}

int WMVProfile::GetBufferWindow()
{
    if (!wmvVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(wmvVideo_->get_BufferWindow(&value));
    return value;
}

int WMVProfile::GetFormat()
{
    if (!wmvVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(wmvVideo_->get_Format(&value));
    return value;
}

int WMVProfile::GetQuality()
{
    if (!wmvVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(wmvVideo_->get_Quality(&value));
    return value;
}

int WMVProfile::GetVBRQuality()
{
    if (!wmvVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(wmvVideo_->get_VBRQuality(&value));
    return value;
}

bool WMVProfile::GetIsVBR()
{
    if (!wmvVideo_) {
        return false;
    }
    VARIANT_BOOL value = VARIANT_FALSE;
    OLE_CHECK_REPORT(wmvVideo_->get_IsVBR(&value));
    return value != VARIANT_FALSE;
}

int WMVProfile::GetMode()
{
    if (!wmvVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(wmvVideo_->get_Mode(&value));
    return value;
}

int WMVProfile::GetMaxBitrate()
{
    if (!wmvVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(wmvVideo_->get_MaxBitrate(&value));
    return value;
}

int WMVProfile::GetMaxBuffer()
{
    if (!wmvVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(wmvVideo_->get_MaxBuffer(&value));
    return value;
}

int WMVProfile::GetKeyInterval()
{
    if (!wmvVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(wmvVideo_->get_KeyInterval(&value));
    return value;
}

int WMVProfile::GetProfileNum()
{
    if (!wmaAudio_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(wmaAudio_->get_ProfileNum(&value));
    return value;
}

void WMVProfile::SetHasSMPTE(bool value)
{
    if (wmvVideo_) {
        wmvVideo_->put_HasSMPTE((value ? VARIANT_TRUE : VARIANT_FALSE));
    }
}

void WMVProfile::SetBufferWindow(int value)
{
    if (wmvVideo_) {
        wmvVideo_->put_BufferWindow(value);
    }
}

void WMVProfile::SetFormat(int value)
{
    if (wmvVideo_) {
        wmvVideo_->put_Format(value);
    }
}

void WMVProfile::SetQuality(int value)
{
    if (wmvVideo_) {
        wmvVideo_->put_Quality(value);
    }
}

void WMVProfile::SetVBRQuality(int value)
{
    if (wmvVideo_) {
        wmvVideo_->put_VBRQuality(value);
    }
}

void WMVProfile::SetIsVBR(bool value)
{
    if (wmvVideo_) {
        wmvVideo_->put_IsVBR((value ? VARIANT_TRUE : VARIANT_FALSE));
    }
}

void WMVProfile::SetMode(int value)
{
    if (wmvVideo_) {
        wmvVideo_->put_Mode(value);
    }
}

void WMVProfile::SetMaxBitrate(int value)
{
    if (wmvVideo_) {
        wmvVideo_->put_MaxBitrate(value);
    }
}

void WMVProfile::SetMaxBuffer(int value)
{
    if (wmvVideo_) {
        wmvVideo_->put_MaxBuffer(value);
    }
}

void WMVProfile::SetKeyInterval(int value)
{
    if (wmvVideo_) {
        wmvVideo_->put_KeyInterval(value);
    }
}

void WMVProfile::SetProfileNum(int value)
{
    if (wmaAudio_) {
        wmaAudio_->put_ProfileNum(value);
    }
}

} // namespace PX3
