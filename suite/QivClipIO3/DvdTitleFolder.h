#pragma once

// The information files of a DVD-Video folder around the titles written one after another as
// VTS_01_1.VOB by FFmpeg's DVD muxer: the video manager (VIDEO_TS.IFO: title search pointers
// with each title's chapter count, title set attributes) and the title set (VTS_01_0.IFO: the
// chapter search pointers, one program chain per title with one program and one cell per
// chapter, the cell addresses and the VOBU map found from the VOB's navigation packs), each with
// its .BUP copy, so that players and outside readers find the titles and their chapters.
//
// A chapter starts at the first VOBU that begins at or after its time (half a picture earlier
// counts as at it): a cell can only begin at a navigation pack. A chapter at the title's start
// is the title's first, one past the title's last VOBU start has nothing to play and is left
// out, as is one that falls on the VOBU of the chapter before it; a title has at most 99
// chapters, the rest play as part of its 99th.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
    // The chapters' starts after the title's start, in microseconds; the title's start itself
    // always begins a chapter.
    std::vector<int64_t> chaptersUs;
};

// Empty when written; otherwise what failed. `videoTs` holds VTS_01_1.VOB.
std::string WriteDvdTitleInfo(const std::filesystem::path& videoTs, const DvdTitle& title);
// Several titles: the first starts with the stream, each next one where the one before it ends
// (its durationUs). The picture and sound attributes are the first title's.
std::string WriteDvdTitleInfo(const std::filesystem::path& videoTs, const std::vector<DvdTitle>& titles);

// The Blu-ray structure around a folder's one stream BDMV/STREAM/<name>.m2ts: its clip
// information, a playlist that plays it whole, the movie object and the index, each with its
// copy in BDMV/BACKUP. Empty when written; otherwise what failed.
std::string WriteBluRayTitleInfo(const std::filesystem::path& streamFile);

} // namespace ClipIO
