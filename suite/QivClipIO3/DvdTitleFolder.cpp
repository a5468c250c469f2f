#include "suite/QivClipIO3/DvdTitleFolder.h"

#include "suite/QivBdSealer/BdmvStructure.h"

#include "platform/win/WinAtomicFile.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

namespace ClipIO {

namespace {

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
    void Text(size_t at, std::string_view text) { std::copy(text.begin(), text.end(), data.begin() + at); }
    std::vector<uint8_t> data;
};

uint8_t Bcd(int value)
{
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

// A navigation pack: a pack header, the system header, then the PCI packet (private stream 2).
bool IsNavigationPack(const uint8_t* s)
{
    if (s[0] != 0 || s[1] != 0 || s[2] != 1 || s[3] != 0xBA || (s[4] & 0xC0) != 0x40) {
        return false;
    }
    size_t at = 14 + (s[13] & 7);
    if (at + 6 > kSector || s[at] != 0 || s[at + 1] != 0 || s[at + 2] != 1 || s[at + 3] != 0xBB) {
        return false;
    }
    at += 6 + ((size_t(s[at + 4]) << 8) | s[at + 5]);
    return at + 4 <= kSector && s[at] == 0 && s[at + 1] == 0 && s[at + 2] == 1 && s[at + 3] == 0xBF;
}

std::string WriteIfo(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes)
{
    const std::string_view content(reinterpret_cast<const char*>(bytes.data.data()), bytes.data.size());
    for (const char* extension : {".IFO", ".BUP"}) {
        const std::filesystem::path path = folder / (name + extension);
        if (!Platform::AtomicFile::WriteWhole(path.string(), content)) {
            return "The DVD information file " + path.string() + " cannot be written.";
        }
    }
    return {};
}

uint32_t Sectors(size_t bytes)
{
    return static_cast<uint32_t>((bytes + kSector - 1) / kSector);
}

} // namespace

std::string WriteDvdTitleInfo(const std::filesystem::path& videoTs, const DvdTitle& title)
{
    const std::filesystem::path vobPath = videoTs / "VTS_01_1.VOB";
    std::ifstream vob(vobPath, std::ios::binary);
    if (!vob) {
        return "The DVD title " + vobPath.string() + " cannot be read.";
    }
    // The VOBUs start at the navigation packs the muxer put before each group of pictures.
    std::vector<uint32_t> vobus;
    uint32_t vobSectors = 0;
    std::vector<uint8_t> sector(kSector);
    while (vob.read(reinterpret_cast<char*>(sector.data()), kSector)) {
        if (IsNavigationPack(sector.data())) {
            vobus.push_back(vobSectors);
        }
        ++vobSectors;
    }
    if (vobSectors == 0 || vobus.empty() || vobus.front() != 0) {
        return "The DVD title " + vobPath.string() + " holds no navigation packs.";
    }

    const bool pal = title.frameRate < 27.5;
    const int fps = pal ? 25 : 30;
    // Playback time: BCD hours, minutes, seconds, and frames with the rate in the top bits.
    const int64_t frames = (title.durationUs * fps + 500000) / 1000000;
    auto time = [&](Bytes& b, size_t at) {
        const int64_t seconds = frames / fps;
        b.U8(at, Bcd(int(seconds / 3600 % 100)));
        b.U8(at + 1, Bcd(int(seconds / 60 % 60)));
        b.U8(at + 2, Bcd(int(seconds % 60)));
        b.U8(at + 3, (pal ? 0x40 : 0xC0) | Bcd(int(frames % fps)));
    };
    // Video attributes: MPEG-2, the standard, the aspect and the picture size.
    const int pictureSize = title.width >= 720 ? 0 : title.width >= 704 ? 1 : title.height > 288 ? 2 : 3;
    const uint32_t video = (1u << 14) | ((pal ? 1u : 0u) << 12) | ((title.wide ? 3u : 0u) << 10) |
                           ((title.wide ? 0u : 3u) << 8) | (uint32_t(pictureSize) << 2);
    // Audio attributes of the one stream: coding, 48 kHz, channels.
    const int audioStreams = title.sound == DvdTitle::Sound::None ? 0 : 1;
    const uint32_t coding = title.sound == DvdTitle::Sound::Ac3    ? 0
                            : title.sound == DvdTitle::Sound::Mpeg ? 2
                                                                   : 4;
    auto attributes = [&](Bytes& b, size_t videoAt) {
        b.U16(videoAt, video);
        b.U8(videoAt + 3, uint32_t(audioStreams));
        if (audioStreams) {
            b.U8(videoAt + 4, coding << 5);
            b.U8(videoAt + 5, uint32_t(std::max(1, std::min(title.channels, 8)) - 1));
        }
    };

    // ---- the title set: VTSI_MAT, PTT_SRPT, PGCIT, C_ADT, then the VOBU map ----
    const size_t admapBytes = 4 + 4 * vobus.size();
    const uint32_t vtsiSectors = 4 + Sectors(admapBytes);
    Bytes vts(vtsiSectors * kSector);
    vts.Text(0, "DVDVIDEO-VTS");
    vts.U32(0x0C, vtsiSectors * 2 + vobSectors - 1); // the set's last sector (IFO, VOB, BUP)
    vts.U32(0x1C, vtsiSectors - 1);
    vts.U8(0x21, 0x10);
    vts.U32(0x80, 0x3FF);
    vts.U32(0xC4, vtsiSectors); // the title's VOB follows the IFO
    vts.U32(0xC8, 1);
    vts.U32(0xCC, 2);
    vts.U32(0xE0, 3);
    vts.U32(0xE4, 4);
    attributes(vts, 0x200);
    // PTT_SRPT: one title of one chapter, program 1 of program chain 1.
    const size_t ptt = 1 * kSector;
    vts.U16(ptt, 1);
    vts.U32(ptt + 4, 12 + 4 - 1);
    vts.U32(ptt + 8, 12);
    vts.U16(ptt + 12, 1);
    vts.U16(ptt + 14, 1);
    // PGCIT: one program chain, one program of one cell; the audio stream's control enabled.
    const size_t pgcit = 2 * kSector;
    const size_t pgc = pgcit + 16;
    const size_t programMap = 236, cellPlayback = programMap + 2, cellPosition = cellPlayback + 24;
    const size_t pgcSize = cellPosition + 4;
    vts.U16(pgcit, 1);
    vts.U32(pgcit + 4, uint32_t(16 + pgcSize - 1));
    vts.U8(pgcit + 8, 0x81); // the entry program chain of title 1
    vts.U32(pgcit + 12, 16);
    vts.U8(pgc + 2, 1);
    vts.U8(pgc + 3, 1);
    time(vts, pgc + 4);
    if (audioStreams) {
        vts.U8(pgc + 0x0C, 0x80); // stream 0 available, its number 0
    }
    vts.U16(pgc + 0xE6, uint32_t(programMap));
    vts.U16(pgc + 0xE8, uint32_t(cellPlayback));
    vts.U16(pgc + 0xEA, uint32_t(cellPosition));
    vts.U8(pgc + programMap, 1);
    const size_t cell = pgc + cellPlayback;
    time(vts, cell + 4);
    vts.U32(cell + 8, 0);
    vts.U32(cell + 16, vobus.back());
    vts.U32(cell + 20, vobSectors - 1);
    vts.U16(pgc + cellPosition, 1);
    vts.U8(pgc + cellPosition + 3, 1);
    // C_ADT: the one cell of VOB 1.
    const size_t cadt = 3 * kSector;
    vts.U16(cadt, 1);
    vts.U32(cadt + 4, 8 + 12 - 1);
    vts.U16(cadt + 8, 1);
    vts.U8(cadt + 10, 1);
    vts.U32(cadt + 12, 0);
    vts.U32(cadt + 16, vobSectors - 1);
    // VOBU_ADMAP: every VOBU's first sector.
    const size_t admap = 4 * kSector;
    vts.U32(admap, uint32_t(admapBytes - 1));
    for (size_t i = 0; i < vobus.size(); ++i) {
        vts.U32(admap + 4 + 4 * i, vobus[i]);
    }
    if (std::string error = WriteIfo(videoTs, "VTS_01_0", vts); !error.empty()) {
        return error;
    }

    // ---- the video manager: VMGI_MAT, TT_SRPT, VTS_ATRT ----
    const uint32_t vmgiSectors = 3;
    Bytes vmg(vmgiSectors * kSector);
    vmg.Text(0, "DVDVIDEO-VMG");
    vmg.U32(0x0C, vmgiSectors * 2 - 1);
    vmg.U32(0x1C, vmgiSectors - 1);
    vmg.U8(0x21, 0x10);
    vmg.U16(0x26, 1); // volumes
    vmg.U16(0x28, 1); // this volume
    vmg.U8(0x2A, 1);  // side
    vmg.U16(0x3E, 1); // title sets
    vmg.U32(0x80, 0x3FF);
    vmg.U32(0xC4, 1);
    vmg.U32(0xD0, 2);
    // TT_SRPT: title 1 is title 1 of title set 1, which starts after VIDEO_TS.IFO and .BUP.
    const size_t tt = 1 * kSector;
    vmg.U16(tt, 1);
    vmg.U32(tt + 4, 8 + 12 - 1);
    vmg.U8(tt + 8, 0x3C);
    vmg.U8(tt + 9, 1);
    vmg.U16(tt + 10, 1);
    vmg.U8(tt + 14, 1);
    vmg.U8(tt + 15, 1);
    vmg.U32(tt + 16, vmgiSectors * 2);
    // VTS_ATRT: the attributes of title set 1 (the title's at 0x108 of the entry).
    const size_t atrt = 2 * kSector;
    const uint32_t attributesSize = 0x308;
    vmg.U16(atrt, 1);
    vmg.U32(atrt + 4, 8 + 4 + attributesSize - 1);
    vmg.U32(atrt + 8, 12);
    vmg.U32(atrt + 12, attributesSize - 1);
    attributes(vmg, atrt + 12 + 0x108);
    return WriteIfo(videoTs, "VIDEO_TS", vmg);
}

std::string WriteBluRayTitleInfo(const std::filesystem::path& streamFile)
{
    const QivBdSealer::ClipScan clip = QivBdSealer::ScanClip(streamFile.string());
    if (!clip.error.empty()) {
        return "The Blu-ray stream " + streamFile.string() + " cannot be read: " + clip.error + ".";
    }
    const std::filesystem::path bdmv = streamFile.parent_path().parent_path();
    const std::string clipName = streamFile.stem().string();
    const std::pair<std::string, std::vector<uint8_t>> outputs[] = {
        {"CLIPINF/" + clipName + ".clpi", QivBdSealer::ClipInfoBytes(clip)},
        {"PLAYLIST/00000.mpls", QivBdSealer::PlaylistBytes(clipName, clip, {})},
        {"MovieObject.bdmv", QivBdSealer::MovieObjectBytes(0)},
        {"index.bdmv", QivBdSealer::IndexBytes()}, // last: the structure is whole once it is there
    };
    for (const auto& [name, bytes] : outputs) {
        for (const std::filesystem::path& root : {bdmv, bdmv / "BACKUP"}) {
            const std::filesystem::path path = root / name;
            std::error_code ignored;
            std::filesystem::create_directories(path.parent_path(), ignored);
            if (!Platform::AtomicFile::WriteWhole(
                    path.string(),
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
                return "The Blu-ray file " + path.string() + " cannot be written.";
            }
        }
    }
    return {};
}

} // namespace ClipIO
