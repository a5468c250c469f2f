#pragma once

// A DVD-Video folder for the DVD compiler's tests: one title set whose title plays a VOB that
// ffmpeg's DVD muxer writes, with the information files of the DVD-Video layout (the video
// manager's VIDEO_TS.IFO with its title search pointers and title set attributes, the title
// set's VTS_01_0.IFO with its chapter search pointers, program chain, cell addresses and VOBU
// map; each with its .BUP copy), so that an outside reader lists the title and its chapters.

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace DvdTree {

constexpr size_t kSector = 2048;

class Bytes
{
public:
    explicit Bytes(size_t size) : data(size, 0) {}
    void U8(size_t at, uint32_t v) { data[at] = static_cast<uint8_t>(v); }
    void U16(size_t at, uint32_t v)
    {
        U8(at, v >> 8);
        U8(at + 1, v);
    }
    void U32(size_t at, uint32_t v)
    {
        U16(at, v >> 16);
        U16(at + 2, v & 0xFFFF);
    }
    void Text(size_t at, const std::string& text) { std::copy(text.begin(), text.end(), data.begin() + at); }
    std::vector<uint8_t> data;
};

inline uint8_t Bcd(int value)
{
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

// Writes the file and its backup copy.
inline void WriteIfo(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes)
{
    for (const std::string& extension : {".IFO", ".BUP"}) {
        std::ofstream out(folder / (name + extension), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data.data()),
                  static_cast<std::streamsize>(bytes.data.size()));
    }
}

// The title's VOB (seconds long, NTSC 720 x 480) and the information files, chapters (one per
// program, one cell each) splitting it evenly. Fails the test when ffmpeg cannot make the VOB.
inline void Write(const std::filesystem::path& videoTs, int seconds, int chapters)
{
    std::filesystem::create_directories(videoTs);
    const std::filesystem::path vob = videoTs / "VTS_01_1.VOB";
    const auto made = TestSupport::RunTool({"ffmpeg",    "-v",
                                            "error",     "-y",
                                            "-f",        "lavfi",
                                            "-i",        "testsrc=size=720x480:rate=30000/1001",
                                            "-f",        "lavfi",
                                            "-i",        "sine",
                                            "-t",        std::to_string(seconds),
                                            "-c:v",      "mpeg2video",
                                            "-b:v",      "4M",
                                            "-c:a",      "ac3",
                                            "-f",        "dvd",
                                            vob.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const uint32_t vobSectors = static_cast<uint32_t>(std::filesystem::file_size(vob) / kSector);
    ASSERT_GT(vobSectors, 0u);

    // ---- the title set: VTSI_MAT, PTT_SRPT, PGCIT, C_ADT, VOBU_ADMAP, one sector each ----
    const uint32_t vtsiSectors = 5;
    Bytes vts(vtsiSectors * kSector);
    vts.Text(0, "DVDVIDEO-VTS");
    vts.U32(0x0C, vtsiSectors * 2 + vobSectors - 1); // the set's last sector (IFO, VOB, BUP)
    vts.U32(0x1C, vtsiSectors - 1);
    vts.U8(0x21, 0x10);
    vts.U32(0x80, 0x3FF);
    vts.U32(0xC4, vtsiSectors); // title VOBs follow the IFO
    vts.U32(0xC8, 1);
    vts.U32(0xCC, 2);
    vts.U32(0xE0, 3);
    vts.U32(0xE4, 4);
    vts.U16(0x200, 0x4000 | 0x0C00); // NTSC, 4:3 letterbox allowed bits left 0
    // PTT_SRPT: one title, one entry (pgc 1, program n) per chapter.
    const size_t ptt = 1 * kSector;
    vts.U16(ptt, 1);
    vts.U32(ptt + 4, static_cast<uint32_t>(12 + 4 * chapters - 1));
    vts.U32(ptt + 8, 12);
    for (int c = 0; c < chapters; ++c) {
        vts.U16(ptt + 12 + 4 * c, 1);
        vts.U16(ptt + 14 + 4 * c, static_cast<uint32_t>(c + 1));
    }
    // PGCIT: one program chain, chapters programs of one cell each.
    const size_t pgcit = 2 * kSector;
    const size_t pgc = pgcit + 16;
    const size_t programMap = 236;
    const size_t cellPlayback = programMap + ((chapters + 1) & ~1);
    const size_t cellPosition = cellPlayback + 24 * chapters;
    const size_t pgcSize = cellPosition + 4 * chapters;
    vts.U16(pgcit, 1);
    vts.U32(pgcit + 4, static_cast<uint32_t>(16 + pgcSize - 1));
    vts.U8(pgcit + 8, 0x81); // entry program chain of title 1
    vts.U32(pgcit + 12, 16);
    vts.U8(pgc + 2, static_cast<uint32_t>(chapters));
    vts.U8(pgc + 3, static_cast<uint32_t>(chapters));
    auto time = [&](size_t at, int totalSeconds) {
        vts.U8(at, Bcd(totalSeconds / 3600));
        vts.U8(at + 1, Bcd(totalSeconds / 60 % 60));
        vts.U8(at + 2, Bcd(totalSeconds % 60));
        vts.U8(at + 3, 0xC0); // 30 frames per second, frame 0
    };
    time(pgc + 4, seconds);
    vts.U16(pgc + 0xE6, static_cast<uint32_t>(programMap));
    vts.U16(pgc + 0xE8, static_cast<uint32_t>(cellPlayback));
    vts.U16(pgc + 0xEA, static_cast<uint32_t>(cellPosition));
    const uint32_t perCell = vobSectors / static_cast<uint32_t>(chapters);
    for (int c = 0; c < chapters; ++c) {
        vts.U8(pgc + programMap + c, static_cast<uint32_t>(c + 1));
        const size_t cell = pgc + cellPlayback + 24 * c;
        const uint32_t first = perCell * static_cast<uint32_t>(c);
        const uint32_t last = c + 1 == chapters ? vobSectors - 1 : first + perCell - 1;
        time(cell + 4, seconds / chapters);
        vts.U32(cell + 8, first);
        vts.U32(cell + 16, first);
        vts.U32(cell + 20, last);
        vts.U16(pgc + cellPosition + 4 * c, 1);
        vts.U8(pgc + cellPosition + 4 * c + 3, static_cast<uint32_t>(c + 1));
    }
    // C_ADT: the cells of VOB 1.
    const size_t cadt = 3 * kSector;
    vts.U16(cadt, 1);
    vts.U32(cadt + 4, static_cast<uint32_t>(8 + 12 * chapters - 1));
    for (int c = 0; c < chapters; ++c) {
        const uint32_t first = perCell * static_cast<uint32_t>(c);
        const uint32_t last = c + 1 == chapters ? vobSectors - 1 : first + perCell - 1;
        vts.U16(cadt + 8 + 12 * c, 1);
        vts.U8(cadt + 10 + 12 * c, static_cast<uint32_t>(c + 1));
        vts.U32(cadt + 12 + 12 * c, first);
        vts.U32(cadt + 16 + 12 * c, last);
    }
    // VOBU_ADMAP: each cell starts a VOBU.
    const size_t admap = 4 * kSector;
    vts.U32(admap, static_cast<uint32_t>(4 + 4 * chapters - 1));
    for (int c = 0; c < chapters; ++c) {
        vts.U32(admap + 4 + 4 * c, perCell * static_cast<uint32_t>(c));
    }
    WriteIfo(videoTs, "VTS_01_0", vts);

    // ---- the video manager: VMGI_MAT, TT_SRPT, VTS_ATRT ----
    const uint32_t vmgiSectors = 3;
    Bytes vmg(vmgiSectors * kSector);
    vmg.Text(0, "DVDVIDEO-VMG");
    vmg.U32(0x0C, vmgiSectors * 2 - 1);
    vmg.U32(0x1C, vmgiSectors - 1);
    vmg.U8(0x21, 0x10);
    vmg.U16(0x26, 1);
    vmg.U16(0x28, 1);
    vmg.U8(0x2A, 1);
    vmg.U16(0x3E, 1);
    vmg.U32(0x80, 0x3FF);
    vmg.U32(0xC4, 1);
    vmg.U32(0xD0, 2);
    // TT_SRPT: title 1 = title 1 of title set 1, at the set's first sector.
    const size_t tt = 1 * kSector;
    vmg.U16(tt, 1);
    vmg.U32(tt + 4, 8 + 12 - 1);
    vmg.U8(tt + 8, 0x3C);
    vmg.U8(tt + 9, 1);
    vmg.U16(tt + 10, static_cast<uint32_t>(chapters));
    vmg.U8(tt + 14, 1);
    vmg.U8(tt + 15, 1);
    vmg.U32(tt + 16, vmgiSectors * 2); // after VIDEO_TS.IFO and .BUP
    // VTS_ATRT: the attributes of title set 1.
    const size_t atrt = 2 * kSector;
    const uint32_t attributesSize = 0x308;
    vmg.U16(atrt, 1);
    vmg.U32(atrt + 4, 8 + 4 + attributesSize - 1);
    vmg.U32(atrt + 8, 12);
    vmg.U32(atrt + 12, attributesSize - 1);
    vmg.U16(atrt + 12 + 0x108, 0x4000 | 0x0C00);
    WriteIfo(videoTs, "VIDEO_TS", vmg);
}

} // namespace DvdTree
