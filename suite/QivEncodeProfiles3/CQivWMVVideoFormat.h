#pragma once

// A Windows Media video video format: the video properties plus the codec settings of
// IQivWMVVideoFormat (CodecPropertyLists.h).

#include "suite/QivEncodeProfiles3/CodecFormatProperties.h"
#include "suite/QivEncodeProfiles3/VideoFormatObject.h"

class CQivWMVVideoFormat : public Qiv::VideoFormatObject<IQivWMVVideoFormat, IQivVideoFormat, IQivMediaFormat>
{
public:
    CQivWMVVideoFormat();

    HRESULT STDMETHODCALLTYPE SetDefaultProperties() override;
#define QIV_WMV_ENTRY(Name, Kind, Default) QIV_IMPLEMENT_PROPERTY(Qiv::WMVVideoProperties, Name, Kind)
    QIV_WMV_PROPERTIES(QIV_WMV_ENTRY)
#undef QIV_WMV_ENTRY
};
