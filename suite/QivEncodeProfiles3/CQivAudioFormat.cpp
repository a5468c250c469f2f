/*
 * Builds an audio format whose properties come from the audio table alone.
 */
#include "suite/QivEncodeProfiles3/CQivAudioFormat.h"

using namespace Qiv;

CQivAudioFormat::CQivAudioFormat()
    : AudioFormatObject(kAudioFormatClass, PropertySet{AudioProperties::kTable})
{
}
