#include "suite/QivEncodeProfiles3/CQivRMVideoFormat.h"

using namespace Qiv;

CQivRMVideoFormat::CQivRMVideoFormat()
    : VideoFormatObject(kRMVideoFormatClass, PropertySet{VideoProperties::kTable, RMVideoProperties::kTable})
{
    SetDefaultProperties();
}

HRESULT CQivRMVideoFormat::SetDefaultProperties()
{
    PropertySet& p = core_.Properties();
    p.SetDefaults();
    p.SetLong(VideoProperties::fccHandler, FourCC("RV40"));
    p.SetLong(VideoProperties::InternalCodecType, 0);
    p.SetLong(VideoProperties::ColorSpace, 2);
    return S_OK;
}
