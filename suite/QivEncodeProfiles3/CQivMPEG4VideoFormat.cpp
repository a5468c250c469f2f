/*
 * Sets up a video format from two property tables and serves its per-zone settings. The zone
 * accessors generated in the header end in the four helpers here, which pass the zone index and
 * the current ZonesCount to core_. Booleans take one step more, through the LONG helpers, and are
 * stored as 0 or -1.
 */
#include "suite/QivEncodeProfiles3/CQivMPEG4VideoFormat.h"

using namespace Qiv;

CQivMPEG4VideoFormat::CQivMPEG4VideoFormat()
    : VideoFormatObject(kMPEG4VideoFormatClass,
                        PropertySet{VideoProperties::kTable, MPEG4VideoProperties::kTable})
{
    SetDefaultProperties();
}

HRESULT CQivMPEG4VideoFormat::SetDefaultProperties()
{
    PropertySet& p = core_.Properties();
    // Must come before the puts, which replace some table defaults, and before ZonesCount is read
    // below.
    p.SetDefaults();
    p.SetLong(VideoProperties::fccHandler, FourCC("XVID"));
    p.SetLong(VideoProperties::InternalCodecType, 1);
    p.SetLong(VideoProperties::ColorSpace, 2);
    p.SetLong(VideoProperties::Bitrate, 700000);
    // Zone 0 as the codec's defaults describe it.
    LONG zones = p.GetLong(MPEG4VideoProperties::ZonesCount);
    core_.SetIndexedLong(MPEG4VideoProperties::ZoneGrayscaleEnabled, 0, zones, 0);
    // -1 is the stored form of true, the same that SetZoneBool writes.
    core_.SetIndexedLong(MPEG4VideoProperties::ZoneChromaOptimizerEnabled, 0, zones, -1);
    core_.SetIndexedLong(MPEG4VideoProperties::ZoneCartoonModeEnabled, 0, zones, 0);
    return S_OK;
}

HRESULT CQivMPEG4VideoFormat::get_ZonesCount(LONG* pVal)
{
    return core_.GetLong(MPEG4VideoProperties::ZonesCount, pVal);
}

HRESULT CQivMPEG4VideoFormat::put_ZonesCount(LONG newVal)
{
    return core_.SetLong(MPEG4VideoProperties::ZonesCount, newVal);
}

// The count is read at each call, so a change made by put_ZonesCount counts from the next access
// on.
HRESULT CQivMPEG4VideoFormat::GetZoneLong(const FormatProperty& property, LONG zone, LONG* value) const
{
    return core_.GetIndexedLong(property, zone, core_.Properties().GetLong(MPEG4VideoProperties::ZonesCount),
                                value);
}

HRESULT CQivMPEG4VideoFormat::SetZoneLong(const FormatProperty& property, LONG zone, LONG value)
{
    return core_.SetIndexedLong(property, zone, core_.Properties().GetLong(MPEG4VideoProperties::ZonesCount),
                                value);
}

HRESULT CQivMPEG4VideoFormat::GetZoneBool(const FormatProperty& property, LONG zone,
                                          VARIANT_BOOL* value) const
{
    if (!value) {
        return E_POINTER;
    }
    // Starts at 0 so that a failed read that leaves v alone gives VARIANT_FALSE along with the
    // error code.
    LONG v = 0;
    HRESULT hr = GetZoneLong(property, zone, &v);
    *value = v != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}

HRESULT CQivMPEG4VideoFormat::SetZoneBool(const FormatProperty& property, LONG zone, VARIANT_BOOL value)
{
    // Any nonzero value becomes -1, the value of VARIANT_TRUE: a caller passing 1 has -1 stored.
    return SetZoneLong(property, zone, value != 0 ? -1 : 0);
}
