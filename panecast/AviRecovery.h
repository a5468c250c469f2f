#pragma once

// A take whose recording was cut off (the program killed or crashed): its AVI file holds the
// header and the chunks written up to then, but neither the index nor the sizes and frame counts
// written when a take ends, so players see no duration. RebuildAviIndex cuts a last chunk that
// was written only in part, writes the index (idx1) of the chunks of the "movi" list and sets the
// RIFF and list sizes, the frame count of the main header and each stream's length.

#include <cstdint>
#include <string>

struct AviRecoveryResult
{
    bool ok = false;
    int64_t videoFrames = 0; // chunks of the first video stream
    std::string error;       // why the file could not be mended
};

// The file is changed in place; a file that is no AVI or holds no "movi" list is left as it is.
AviRecoveryResult RebuildAviIndex(const std::string& path);
