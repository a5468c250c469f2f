/*
 * Supplies file type 2 and the extension .mpg, and narrows the video formats that AVProfile
 * accepts to the MPEG interfaces.
 */
#include "capture/MPEG2Profile.h"

#include "capture/CodecHolders.h"

namespace PX3 {

MPEG2Profile::MPEG2Profile() : AVProfile(2) {}

MPEG2Profile::~MPEG2Profile() = default;

std::unique_ptr<XMLProfile> MPEG2Profile::CreateNew()
{
    return std::make_unique<MPEG2Profile>();
}

bool MPEG2Profile::AcceptVideoFormat(IQivVideoFormat* format, bool keepValues)
{
    if (!AVProfile::AcceptVideoFormat(format, keepValues)) {
        return false;
    }
    // Either interface is enough: an object without the MPEG-2 one still passes when it answers
    // for IQivMPEGsVideoFormat.
    if (Detail::QueryCodec<IQivMPEG2VideoFormat>(format)) {
        return true;
    }
    return static_cast<bool>(Detail::QueryCodec<IQivMPEGsVideoFormat>(format));
}

int MPEG2Profile::GetFileType()
{
    return 2;
}

UnicodeString MPEG2Profile::GetFileExtension()
{
    return u".mpg";
}

} // namespace PX3
