#pragma once

#include "platform/swf/FSMovieObject.h"

#include <vector>

namespace transform {

// VideoFrame (61): one coded picture of a video stream.
class FSVideoFrame : public FSMovieObject
{
public:
    FSVideoFrame(int identifier, int frameNumber, std::vector<uint8_t> data)
        : FSMovieObject(61), identifier(identifier), frameNumber(frameNumber), data(std::move(data))
    {
    }
    const char* name() const override { return "FSVideoFrame"; }
    int length() const override { return 4 + static_cast<int>(data.size()); }
    void EncodeBody(FSCoder& coder) const override
    {
        coder.WriteWord(identifier);
        coder.WriteWord(frameNumber);
        coder.WriteBytes(data);
    }

    int identifier;
    int frameNumber;
    std::vector<uint8_t> data;
};

} // namespace transform
