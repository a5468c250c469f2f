#include "capture/RMProfile.h"

#include "capture/CodecHolders.h"

#include "platform/com/ComCheck.h"

namespace PX3 {

RMProfile::RMProfile() : AVProfile(4)
{
    QueryVideoFormat(Com::InterfaceIid<IQivRMVideoFormat>::value, rmVideo_.PutVoid());
    QueryAudioFormat(Com::InterfaceIid<IQivRMAudioFormat>::value, rmAudio_.PutVoid());
}

RMProfile::~RMProfile() = default;

std::unique_ptr<XMLProfile> RMProfile::CreateNew()
{
    return std::make_unique<RMProfile>();
}

int RMProfile::GetFileType()
{
    return 4;
}

UnicodeString RMProfile::GetFileExtension()
{
    return u".rm";
}

bool RMProfile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
{
    if (!AVProfile::AcceptVideoFormat(format, keepValues)) {
        return false;
    }
    Com::ComPtr<IQivRMVideoFormat> fresh = Detail::QueryCodec<IQivRMVideoFormat>(format);
    if (!fresh) {
        return false;
    }
    if (!keepValues) {
        fresh->put_Quality(GetQuality());
        fresh->put_VideoMode(GetVideoMode());
        fresh->put_EncodingType(GetEncodingType());
        fresh->put_Complexity(GetComplexity());
    }
    rmVideo_ = fresh;
    return true;
}

bool RMProfile::AcceptAudioFormat(IQivAudioFormat* format, bool keepValues)
{
    if (!AVProfile::AcceptAudioFormat(format, keepValues)) {
        return false;
    }
    Com::ComPtr<IQivRMAudioFormat> fresh = Detail::QueryCodec<IQivRMAudioFormat>(format);
    if (!fresh) {
        return false;
    }
    if (!keepValues) {
        fresh->put_AudioMode(GetAudioMode());
        fresh->put_Complexity(GetAudioComplexity());
    }
    rmAudio_ = fresh;
    return true;
}

int RMProfile::GetQuality()
{
    if (!rmVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(rmVideo_->get_Quality(&value));
    return value;
}

int RMProfile::GetVideoMode()
{
    if (!rmVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(rmVideo_->get_VideoMode(&value));
    return value;
}

int RMProfile::GetEncodingType()
{
    if (!rmVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(rmVideo_->get_EncodingType(&value));
    return value;
}

int RMProfile::GetComplexity()
{
    if (!rmVideo_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(rmVideo_->get_Complexity(&value));
    return value;
}

int RMProfile::GetAudioMode()
{
    if (!rmAudio_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(rmAudio_->get_AudioMode(&value));
    return value;
}

int RMProfile::GetAudioComplexity()
{
    if (!rmAudio_) {
        return 0;
    }
    LONG value = 0;
    OLE_CHECK_REPORT(rmAudio_->get_Complexity(&value));
    return value;
}

void RMProfile::SetQuality(int value)
{
    if (rmVideo_) {
        rmVideo_->put_Quality(value);
    }
}

void RMProfile::SetVideoMode(int value)
{
    if (rmVideo_) {
        rmVideo_->put_VideoMode(value);
    }
}

void RMProfile::SetEncodingType(int value)
{
    if (rmVideo_) {
        rmVideo_->put_EncodingType(value);
    }
}

void RMProfile::SetComplexity(int value)
{
    if (rmVideo_) {
        rmVideo_->put_Complexity(value);
    }
}

void RMProfile::SetAudioMode(int value)
{
    if (rmAudio_) {
        rmAudio_->put_AudioMode(value);
    }
}

void RMProfile::SetAudioComplexity(int value)
{
    if (rmAudio_) {
        rmAudio_->put_Complexity(value);
    }
}

} // namespace PX3
