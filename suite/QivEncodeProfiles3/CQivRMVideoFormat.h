#pragma once

// A RealMedia video video format: the video properties plus the codec settings of
// IQivRMVideoFormat (CodecPropertyLists.h).

#include "suite/QivEncodeProfiles3/CodecFormatProperties.h"
#include "suite/QivEncodeProfiles3/VideoFormatObject.h"

class CQivRMVideoFormat : public Qiv::VideoFormatObject<IQivRMVideoFormat, IQivVideoFormat, IQivMediaFormat>
{
public:
    CQivRMVideoFormat();

    HRESULT STDMETHODCALLTYPE SetDefaultProperties() override;
#define QIV_RM_ENTRY(Name, Kind, Default) QIV_IMPLEMENT_PROPERTY(Qiv::RMVideoProperties, Name, Kind)
    QIV_RM_VIDEO_PROPERTIES(QIV_RM_ENTRY)
#undef QIV_RM_ENTRY
};
