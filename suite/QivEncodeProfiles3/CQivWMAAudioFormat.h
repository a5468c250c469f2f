#pragma once

// A Windows Media audio format: the audio properties plus the settings of IQivWMAAudioFormat
// (CodecPropertyLists.h).

#include "suite/QivEncodeProfiles3/AudioFormatObject.h"
#include "suite/QivEncodeProfiles3/CodecFormatProperties.h"

class CQivWMAAudioFormat : public Qiv::AudioFormatObject<IQivWMAAudioFormat, IQivAudioFormat, IQivMediaFormat>
{
public:
    CQivWMAAudioFormat();

    HRESULT STDMETHODCALLTYPE SetDefaultProperties() override;
#define QIV_WMA_AUDIO_ENTRY(Name, Kind, Default) QIV_IMPLEMENT_PROPERTY(Qiv::WMAAudioProperties, Name, Kind)
    QIV_WMA_PROPERTIES(QIV_WMA_AUDIO_ENTRY)
#undef QIV_WMA_AUDIO_ENTRY
};
