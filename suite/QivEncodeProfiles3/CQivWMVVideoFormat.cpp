#include "suite/QivEncodeProfiles3/CQivWMVVideoFormat.h"

using namespace Qiv;

CQivWMVVideoFormat::CQivWMVVideoFormat()
    : VideoFormatObject(kWMVVideoFormatClass,
                        PropertySet{VideoProperties::kTable, WMVVideoProperties::kTable})
{
    SetDefaultProperties();
}

HRESULT CQivWMVVideoFormat::SetDefaultProperties()
{
    PropertySet& p = core_.Properties();
    p.SetDefaults();
    p.SetLong(VideoProperties::fccHandler, FourCC("WMV3"));
    p.SetLong(VideoProperties::InternalCodecType, 0);
    p.SetLong(VideoProperties::ColorSpace, 2);
    return S_OK;
}
