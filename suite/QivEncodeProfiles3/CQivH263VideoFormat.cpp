#include "suite/QivEncodeProfiles3/CQivH263VideoFormat.h"

#include "suite/QivEncodeProfiles3/FormatClasses.h"

using namespace Qiv;

CQivH263VideoFormat::CQivH263VideoFormat()
    : VideoFormatObject(kH263VideoFormatClass, PropertySet{VideoProperties::kTable})
{
    SetDefaultProperties();
}

HRESULT CQivH263VideoFormat::SetDefaultProperties()
{
    PropertySet& p = core_.Properties();
    p.SetDefaults();
    p.SetLong(VideoProperties::fccHandler, FourCC("S263"));
    p.SetLong(VideoProperties::InternalCodecType, 270);
    // The coded pictures are 4:2:0; the bit rate is a common one for SWF video at 320x240.
    p.SetLong(VideoProperties::ColorSpace, 2);
    p.SetLong(VideoProperties::Bitrate, 400000);
    return S_OK;
}
