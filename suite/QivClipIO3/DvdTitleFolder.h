#pragma once

// The information files of a DVD-Video folder around one title written as VTS_01_1.VOB by
// FFmpeg's DVD muxer: the video manager (VIDEO_TS.IFO: title search pointers, title set
// attributes) and the title set (VTS_01_0.IFO: chapter search pointers, one program chain of one
// program and one cell, the cell addresses and the VOBU map found from the VOB's navigation
// packs), each with its .BUP copy, so that players and outside readers find the title.

#include <cstdint>
#include <filesystem>
#include <string>

namespace ClipIO {

struct DvdTitle
{
    enum class Sound
    {
        None,
        Ac3,
        Mpeg,
        Pcm,
    };
    double frameRate = 25.0; // 25: PAL; otherwise NTSC
    int width = 720;
    int height = 576;
    bool wide = false; // 16:9 rather than 4:3
    int64_t durationUs = 0;
    Sound sound = Sound::None;
    int channels = 2;
};

// Empty when written; otherwise what failed. `videoTs` holds VTS_01_1.VOB.
std::string WriteDvdTitleInfo(const std::filesystem::path& videoTs, const DvdTitle& title);

// The Blu-ray structure around a folder's one stream BDMV/STREAM/<name>.m2ts: its clip
// information, a playlist that plays it whole, the movie object and the index, each with its
// copy in BDMV/BACKUP. Empty when written; otherwise what failed.
std::string WriteBluRayTitleInfo(const std::filesystem::path& streamFile);

} // namespace ClipIO
