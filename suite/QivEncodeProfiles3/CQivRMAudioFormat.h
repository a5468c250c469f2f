#pragma once

// A RealMedia audio format: the audio properties plus the settings of IQivRMAudioFormat
// (CodecPropertyLists.h).

#include "suite/QivEncodeProfiles3/AudioFormatObject.h"
#include "suite/QivEncodeProfiles3/CodecFormatProperties.h"

class CQivRMAudioFormat : public Qiv::AudioFormatObject<IQivRMAudioFormat, IQivAudioFormat, IQivMediaFormat>
{
public:
    CQivRMAudioFormat();

    HRESULT STDMETHODCALLTYPE SetDefaultProperties() override;
#define QIV_RM_AUDIO_ENTRY(Name, Kind, Default) QIV_IMPLEMENT_PROPERTY(Qiv::RMAudioProperties, Name, Kind)
    QIV_RM_AUDIO_PROPERTIES(QIV_RM_AUDIO_ENTRY)
#undef QIV_RM_AUDIO_ENTRY
    QIV_IMPLEMENT_PROPERTY(Qiv::RMAudioProperties, FormatIndex, Long)
    QIV_IMPLEMENT_PROPERTY(Qiv::RMAudioProperties, CodecIndex, Long)
};
