#pragma once

// The audio format: the fields of a WAVEFORMATEX, the channel mask and the extra bytes. For PCM
// (format tag 1) a change of sample rate, channels or sample size also sets the block align and
// the bit rate that follow from them.

#include "suite/QivEncodeProfiles3/AudioFormatObject.h"

class CQivAudioFormat : public Qiv::AudioFormatObject<IQivAudioFormat, IQivMediaFormat>
{
public:
    CQivAudioFormat();
};
