#include "suite/QivEncodeProfiles3/CQivRMAudioFormat.h"

using namespace Qiv;

CQivRMAudioFormat::CQivRMAudioFormat()
    : AudioFormatObject(kRMAudioFormatClass, PropertySet{AudioProperties::kTable, RMAudioProperties::kTable})
{
    SetDefaultProperties();
}

HRESULT CQivRMAudioFormat::SetDefaultProperties()
{
    PropertySet& p = core_.Properties();
    p.SetDefaults();
    p.SetLong(AudioProperties::FormatTag, 0x2004);
    p.SetLong(AudioProperties::Bitrate, 64000);
    return S_OK;
}
