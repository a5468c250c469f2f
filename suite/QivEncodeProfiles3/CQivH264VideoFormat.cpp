/*
 * Builds a video format from the general and the H.264 property tables, then fills in its
 * defaults.
 */
#include "suite/QivEncodeProfiles3/CQivH264VideoFormat.h"

using namespace Qiv;

CQivH264VideoFormat::CQivH264VideoFormat()
    : VideoFormatObject(kH264VideoFormatClass,
                        PropertySet{VideoProperties::kTable, H264VideoProperties::kTable})
{
    SetDefaultProperties();
}

HRESULT CQivH264VideoFormat::SetDefaultProperties()
{
    PropertySet& p = core_.Properties();
    // The table defaults go in first so that the codec's own values below replace them.
    p.SetDefaults();
    p.SetLong(VideoProperties::fccHandler, FourCC("H264"));
    p.SetLong(VideoProperties::InternalCodecType, 8);
    p.SetLong(VideoProperties::ColorSpace, 2);
    p.SetLong(VideoProperties::Bitrate, 800000);
    return S_OK;
}
