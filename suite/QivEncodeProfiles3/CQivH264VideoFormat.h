#pragma once

// A H.264 video format: the video properties plus the codec settings of
// IQivH264VideoFormat (CodecPropertyLists.h).

#include "suite/QivEncodeProfiles3/CodecFormatProperties.h"
#include "suite/QivEncodeProfiles3/VideoFormatObject.h"

class CQivH264VideoFormat
    : public Qiv::VideoFormatObject<IQivH264VideoFormat, IQivVideoFormat, IQivMediaFormat>
{
public:
    CQivH264VideoFormat();

    HRESULT STDMETHODCALLTYPE SetDefaultProperties() override;
#define QIV_H264_ENTRY(Name, Kind, Default) QIV_IMPLEMENT_PROPERTY(Qiv::H264VideoProperties, Name, Kind)
    QIV_H264_PROPERTIES(QIV_H264_ENTRY)
#undef QIV_H264_ENTRY
};
