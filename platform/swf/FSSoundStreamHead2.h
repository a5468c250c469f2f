#pragma once

#include "platform/swf/FSMovieObject.h"

namespace transform {

// SoundStreamHead2 (45). Rates are the SWF codes (0 5512 Hz, 1 11025 Hz, 2 22050 Hz, 3 44100
// Hz); sizes 1 for 16-bit; types 1 for stereo; format 2 is MP3, which adds LatencySeek.
class FSSoundStreamHead2 : public FSMovieObject
{
public:
    FSSoundStreamHead2() : FSMovieObject(45) {}
    const char* name() const override { return "FSSoundStreamHead2"; }
    void EncodeBody(FSCoder& coder) const override
    {
        coder.WriteBits(0, 4);
        coder.WriteBits(static_cast<uint32_t>(playbackRate), 2);
        coder.WriteBits(static_cast<uint32_t>(playbackSampleSize), 1);
        coder.WriteBits(static_cast<uint32_t>(playbackChannels), 1);
        coder.WriteBits(static_cast<uint32_t>(format), 4);
        coder.WriteBits(static_cast<uint32_t>(streamRate), 2);
        coder.WriteBits(static_cast<uint32_t>(streamSampleSize), 1);
        coder.WriteBits(static_cast<uint32_t>(streamChannels), 1);
        coder.WriteWord(streamSampleCount);
        if (format == 2) {
            coder.WriteWord(latency);
        }
    }

    // The rate code of a sample rate, or -1 when SWF has none for it.
    static int RateCode(int sampleRate)
    {
        switch (sampleRate) {
        case 5512:
        case 5513:
            return 0;
        case 11025:
            return 1;
        case 22050:
            return 2;
        case 44100:
            return 3;
        default:
            return -1;
        }
    }

    int playbackRate = 3;
    int playbackSampleSize = 1;
    int playbackChannels = 1;
    int format = 2;
    int streamRate = 3;
    int streamSampleSize = 1;
    int streamChannels = 1;
    int streamSampleCount = 0;
    int latency = 0;
};

} // namespace transform
