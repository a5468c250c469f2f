#pragma once

// Reading an existing DVD-Video folder's information files: the number of title sets in the
// video manager (VIDEO_TS.IFO) and, of one title set (VTS_nn_0.IFO), the playback time and frame
// rate of its first program chain (the title). Every offset and length is checked against the
// file's bytes, so a damaged or hostile file gives false, never a read outside it.

#include <cstdint>
#include <vector>

namespace QivDiscMenus3 {

bool ReadVmgTitlesetCount(const std::vector<uint8_t>& bytes, int& titlesets);

struct TitlesetTime
{
    // The time code's frame rate: 25 or 30000/1001 frames per second.
    double frameRate = 0;
    // The title's length in frames of that rate, as its time code counts them (hours, minutes
    // and seconds of 25 or 30 frames, and the frames).
    long frames = 0;
};
bool ReadVtsTitleTime(const std::vector<uint8_t>& bytes, TitlesetTime& time);

} // namespace QivDiscMenus3
