#pragma once

// A VP8 video format: the video properties plus the codec settings of
// IQivVPXVideoFormat (CodecPropertyLists.h).

#include "suite/QivEncodeProfiles3/CodecFormatProperties.h"
#include "suite/QivEncodeProfiles3/VideoFormatObject.h"

class CQivVPXVideoFormat : public Qiv::VideoFormatObject<IQivVPXVideoFormat, IQivVideoFormat, IQivMediaFormat>
{
public:
    CQivVPXVideoFormat();

    HRESULT STDMETHODCALLTYPE SetDefaultProperties() override;
#define QIV_VPX_ENTRY(Name, Kind, Default) QIV_IMPLEMENT_PROPERTY(Qiv::VPXVideoProperties, Name, Kind)
    QIV_VPX_PROPERTIES(QIV_VPX_ENTRY)
#undef QIV_VPX_ENTRY
};
