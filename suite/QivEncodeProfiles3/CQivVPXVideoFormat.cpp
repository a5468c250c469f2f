#include "suite/QivEncodeProfiles3/CQivVPXVideoFormat.h"

using namespace Qiv;

CQivVPXVideoFormat::CQivVPXVideoFormat()
    : VideoFormatObject(kVPXVideoFormatClass,
                        PropertySet{VideoProperties::kTable, VPXVideoProperties::kTable})
{
    SetDefaultProperties();
}

HRESULT CQivVPXVideoFormat::SetDefaultProperties()
{
    PropertySet& p = core_.Properties();
    p.SetDefaults();
    p.SetLong(VideoProperties::fccHandler, FourCC("VP80"));
    p.SetLong(VideoProperties::InternalCodecType, 25);
    p.SetLong(VideoProperties::ColorSpace, 2);
    return S_OK;
}
