#pragma once

#include "platform/swf/FSMovieObject.h"

namespace transform {

// FileAttributes (69): the movie's capability flags (bit 3 ActionScript 3, bit 0 network access
// for local files, bit 4 metadata present).
class FSFileAttributes : public FSMovieObject
{
public:
    explicit FSFileAttributes(uint32_t flags = 0) : FSMovieObject(69), flags(flags) {}
    const char* name() const override { return "FSFileAttributes"; }
    void EncodeBody(FSCoder& coder) const override { coder.WriteDWord(flags); }

    uint32_t flags;
};

} // namespace transform
