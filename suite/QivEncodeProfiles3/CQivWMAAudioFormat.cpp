#include "suite/QivEncodeProfiles3/CQivWMAAudioFormat.h"

using namespace Qiv;

CQivWMAAudioFormat::CQivWMAAudioFormat()
    : AudioFormatObject(kWMAAudioFormatClass,
                        PropertySet{AudioProperties::kTable, WMAAudioProperties::kTable})
{
    SetDefaultProperties();
}

HRESULT CQivWMAAudioFormat::SetDefaultProperties()
{
    PropertySet& p = core_.Properties();
    p.SetDefaults();
    p.SetLong(AudioProperties::FormatTag, 0x0161);
    p.SetLong(AudioProperties::Bitrate, 128000);
    return S_OK;
}
