/*
 * Writes a fixed ten-byte body that announces a video's size, frame count and codec, but holds no
 * picture data.
 */
#pragma once

#include "platform/swf/FSMovieObject.h"

namespace transform {

// DefineVideoStream (60). CodecID 2 is Sorenson H.263.
class FSDefineVideo : public FSMovieObject
{
public:
    FSDefineVideo(int identifier, int frameCount, int width, int height, int deblocking, bool smoothing,
                  int codec)
        : FSMovieObject(60), identifier(identifier), frameCount(frameCount), width(width), height(height),
          deblocking(deblocking), smoothing(smoothing), codec(codec)
    {
    }
    const char* name() const override { return "FSDefineVideo"; }
    void EncodeBody(FSCoder& coder) const override
    {
        coder.WriteWord(identifier);
        coder.WriteWord(frameCount);
        coder.WriteWord(width);
        coder.WriteWord(height);
        // These three writes fill exactly one byte, so the codec starts on a byte boundary.
        // Deblocking has to fit three bits (0 to 7); 2 with smoothing gives 0x05.
        coder.WriteBits(0, 4);
        coder.WriteBits(static_cast<uint32_t>(deblocking), 3);
        coder.WriteBits(smoothing ? 1 : 0, 1);
        coder.WriteByte(codec);
    }

    int identifier;
    int frameCount;
    int width;
    int height;
    int deblocking;
    bool smoothing;
    int codec;
};

} // namespace transform
