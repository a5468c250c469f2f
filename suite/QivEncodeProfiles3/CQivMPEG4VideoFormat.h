/*
 * Declares the format class, with most of its accessors generated from property lists by macros.
 * Plain properties get a getter and a setter from QIV_IMPLEMENT_PROPERTY, while zone properties
 * get a pair that takes a zone index and forwards to the private helpers. ZonesCount is declared
 * by hand because the zone helpers depend on it.
 */
#pragma once

// A MPEG-4 part 2 video format: the video properties plus the codec settings of
// IQivMPEG4VideoFormat (CodecPropertyLists.h).

#include "suite/QivEncodeProfiles3/CodecFormatProperties.h"
#include "suite/QivEncodeProfiles3/VideoFormatObject.h"

// Each generated method is marked override, so an entry whose name or type does not match the
// interface fails to compile.
class CQivMPEG4VideoFormat
    : public Qiv::VideoFormatObject<IQivMPEG4VideoFormat, IQivVideoFormat, IQivMediaFormat>
{
public:
    CQivMPEG4VideoFormat();

    // Also called by the constructor, so a new object starts with these values.
    HRESULT STDMETHODCALLTYPE SetDefaultProperties() override;
// Default is accepted because the list supplies it, but it is not used here.
#define QIV_MPEG4_ENTRY(Name, Kind, Default) QIV_IMPLEMENT_PROPERTY(Qiv::MPEG4VideoProperties, Name, Kind)
    QIV_MPEG4_PROPERTIES(QIV_MPEG4_ENTRY)
#undef QIV_MPEG4_ENTRY
    HRESULT STDMETHODCALLTYPE get_ZonesCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ZonesCount(LONG newVal) override;
// Kind is pasted into the helper's name: Long leads to GetZoneLong and SetZoneLong, Bool to
// GetZoneBool and SetZoneBool. A list entry of another kind would need its own pair of helpers.
#define QIV_MPEG4_ZONE(Name, Kind)                                                                           \
    HRESULT STDMETHODCALLTYPE get_##Name(LONG zone, QIV_PROPERTY_TYPE(Kind) * pVal) override                 \
    {                                                                                                        \
        return GetZone##Kind(Qiv::MPEG4VideoProperties::Name, zone, pVal);                                   \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE put_##Name(LONG zone, QIV_PROPERTY_TYPE(Kind) newVal) override                 \
    {                                                                                                        \
        return SetZone##Kind(Qiv::MPEG4VideoProperties::Name, zone, newVal);                                 \
    }
    QIV_MPEG4_ZONE_PROPERTIES(QIV_MPEG4_ZONE)
#undef QIV_MPEG4_ZONE

private:
    // The property argument selects the setting, so one pair of helpers serves all zone properties
    // of a kind.
    HRESULT GetZoneLong(const Qiv::FormatProperty& property, LONG zone, LONG* value) const;
    HRESULT SetZoneLong(const Qiv::FormatProperty& property, LONG zone, LONG value);
    HRESULT GetZoneBool(const Qiv::FormatProperty& property, LONG zone, VARIANT_BOOL* value) const;
    HRESULT SetZoneBool(const Qiv::FormatProperty& property, LONG zone, VARIANT_BOOL value);
};
