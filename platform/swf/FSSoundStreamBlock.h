#pragma once

#include "platform/swf/FSMovieObject.h"

#include <vector>

namespace transform {

// SoundStreamBlock (19): the streaming sound of one frame, as the stream head's format lays it
// out (for MP3: sample count, seek samples, frames).
class FSSoundStreamBlock : public FSMovieObject
{
public:
    explicit FSSoundStreamBlock(std::vector<uint8_t> data) : FSMovieObject(19), data(std::move(data)) {}
    const char* name() const override { return "FSSoundStreamBlock"; }
    int length() const override { return static_cast<int>(data.size()); }
    void EncodeBody(FSCoder& coder) const override { coder.WriteBytes(data); }

    std::vector<uint8_t> data;
};

} // namespace transform
