/*
 * Builds a video format from the general and the MPEG family tables and fills in its defaults. The
 * accessors hand thread count and extra bytes straight to core_.
 */
#include "suite/QivEncodeProfiles3/CQivMPEGsVideoFormat.h"

using namespace Qiv;

CQivMPEGsVideoFormat::CQivMPEGsVideoFormat()
    : VideoFormatObject(kMPEGsVideoFormatClass,
                        PropertySet{VideoProperties::kTable, MPEGsVideoProperties::kTable})
{
    SetDefaultProperties();
}

HRESULT CQivMPEGsVideoFormat::SetDefaultProperties()
{
    PropertySet& p = core_.Properties();
    // Resets both tables' properties, so the three puts must follow it. The bit rate is not among
    // them and keeps its table default.
    p.SetDefaults();
    p.SetLong(VideoProperties::fccHandler, FourCC("MPG2"));
    p.SetLong(VideoProperties::InternalCodecType, 21);
    p.SetLong(VideoProperties::ColorSpace, 2);
    return S_OK;
}

HRESULT CQivMPEGsVideoFormat::get_ThreadCount(LONG* pVal)
{
    return core_.GetLong(MPEGsVideoProperties::ThreadCount, pVal);
}

HRESULT CQivMPEGsVideoFormat::put_ThreadCount(LONG newVal)
{
    return core_.SetLong(MPEGsVideoProperties::ThreadCount, newVal);
}

HRESULT CQivMPEGsVideoFormat::get_ExtraData(SAFEARRAY** pVal)
{
    return core_.GetBytes(MPEGsVideoProperties::ExtraData, pVal);
}

// The bytes are stored as they come; no other property is derived from them.
HRESULT CQivMPEGsVideoFormat::put_ExtraData(SAFEARRAY* newVal)
{
    return core_.SetBytes(MPEGsVideoProperties::ExtraData, newVal);
}
