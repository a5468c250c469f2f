#include "suite/QivClipIO3/DvdTitleFolder.h"

#include "suite/QivBdSealer/BdmvStructure.h"

#include "platform/win/WinAtomicFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>
#include <vector>

namespace ClipIO {

namespace {

constexpr size_t kSector = 2048;
// The programs of a program chain a title's chapters can be.
constexpr size_t kMaxChapters = 99;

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

// A time stamp of a pack header (the system clock) or of a PES header, in 90 kHz ticks.
int64_t ScrOf(const uint8_t* p)
{
    return (int64_t((p[0] >> 3) & 0x07) << 30) | (int64_t(p[0] & 0x03) << 28) | (int64_t(p[1]) << 20) |
           (int64_t((p[2] >> 3) & 0x1F) << 15) | (int64_t(p[2] & 0x03) << 13) | (int64_t(p[3]) << 5) |
           (p[4] >> 3);
}
int64_t PtsOf(const uint8_t* p)
{
    return (int64_t((p[0] >> 1) & 0x07) << 30) | (int64_t(p[1]) << 22) | (int64_t(p[2] >> 1) << 15) |
           (int64_t(p[3]) << 7) | (p[4] >> 1);
}

// The presentation time of a pack's first video packet, when the pack opens with one that has
// one; -1 otherwise.
int64_t VideoPtsOf(const uint8_t* s)
{
    if (s[0] != 0 || s[1] != 0 || s[2] != 1 || s[3] != 0xBA || (s[4] & 0xC0) != 0x40) {
        return -1;
    }
    const size_t at = 14 + (s[13] & 7);
    if (at + 14 > kSector || s[at] != 0 || s[at + 1] != 0 || s[at + 2] != 1 || (s[at + 3] & 0xF0) != 0xE0 ||
        (s[at + 6] & 0xC0) != 0x80 || (s[at + 7] & 0x80) == 0) {
        return -1;
    }
    return PtsOf(s + at + 9);
}

struct Vobu
{
    uint32_t sector = 0;
    int64_t time = -1; // 90 kHz ticks after the stream's first picture
};

struct Cell
{
    uint32_t firstVobu = 0; // index into the VOBUs
    uint32_t lastVobu = 0;
    int64_t frames = 0; // playback time in pictures
};

struct TitleCells
{
    std::vector<Cell> cells;
    int64_t frames = 0;
};

// Each title's cells (one per chapter) over the stream's VOBUs; empty with the reason set when
// a title has no VOBU of its own.
std::vector<TitleCells> LayCells(const std::vector<Vobu>& vobus, const std::vector<DvdTitle>& titles,
                                 double rate, std::string& error)
{
    const int64_t halfPicture = static_cast<int64_t>(90000 / rate / 2);
    auto ticks = [](int64_t us) { return us * 9 / 100; };
    // The first VOBU that begins at or after time (ticks), from index `from` on; vobus.size()
    // when there is none.
    auto vobuAt = [&](int64_t time, size_t from) {
        while (from < vobus.size() && vobus[from].time + halfPicture < time) {
            ++from;
        }
        return from;
    };
    auto framesOf = [&](int64_t ticks) { return std::max<int64_t>(0, std::llround(ticks * rate / 90000)); };
    std::vector<TitleCells> out;
    std::vector<size_t> titleStart;
    int64_t start = 0;
    for (const DvdTitle& title : titles) {
        titleStart.push_back(title.durationUs >= 0 ? vobuAt(ticks(start), 0) : vobus.size());
        start += std::max<int64_t>(0, title.durationUs);
    }
    titleStart.push_back(vobus.size());
    start = 0;
    for (size_t t = 0; t < titles.size(); ++t) {
        const size_t first = titleStart[t];
        const size_t end = std::max(first, titleStart[t + 1]);
        if (first >= end) {
            error = "title " + std::to_string(t + 1) + " has no VOBU of its own in the DVD title stream";
            return {};
        }
        std::vector<size_t> starts{first};
        std::vector<int64_t> chapters = titles[t].chaptersUs;
        std::sort(chapters.begin(), chapters.end());
        for (int64_t chapter : chapters) {
            const size_t at = vobuAt(ticks(start + chapter), first);
            if (at > starts.back() && at < end && starts.size() < kMaxChapters) {
                starts.push_back(at);
            }
        }
        // The title's end: where the next title begins, or its own length for the last one.
        const int64_t endTime = t + 1 < titles.size() && end < vobus.size()
                                    ? vobus[end].time
                                    : ticks(start + std::max<int64_t>(0, titles[t].durationUs));
        TitleCells title;
        for (size_t c = 0; c < starts.size(); ++c) {
            Cell cell;
            cell.firstVobu = static_cast<uint32_t>(starts[c]);
            cell.lastVobu = static_cast<uint32_t>((c + 1 < starts.size() ? starts[c + 1] : end) - 1);
            const int64_t to = c + 1 < starts.size() ? vobus[starts[c + 1]].time : endTime;
            cell.frames = framesOf(to - vobus[starts[c]].time);
            title.frames += cell.frames;
            title.cells.push_back(cell);
        }
        out.push_back(std::move(title));
        start += std::max<int64_t>(0, titles[t].durationUs);
    }
    return out;
}

} // namespace

std::string WriteDvdTitleInfo(const std::filesystem::path& videoTs, const DvdTitle& title)
{
    return WriteDvdTitleInfo(videoTs, std::vector<DvdTitle>{title});
}

std::string WriteDvdTitleInfo(const std::filesystem::path& videoTs, const std::vector<DvdTitle>& titles)
{
    if (titles.empty() || titles.size() > 99) {
        return "A DVD title set holds from 1 to 99 titles.";
    }
    const DvdTitle& title = titles.front();
    const std::filesystem::path vobPath = videoTs / "VTS_01_1.VOB";
    std::ifstream vob(vobPath, std::ios::binary);
    if (!vob) {
        return "The DVD title " + vobPath.string() + " cannot be read.";
    }
    // The VOBUs start at the navigation packs the muxer put before each group of pictures; each
    // one's time is that of its first picture (the system clock where no picture says it).
    std::vector<Vobu> vobus;
    std::vector<int64_t> scrs;
    uint32_t vobSectors = 0;
    std::vector<uint8_t> sector(kSector);
    while (vob.read(reinterpret_cast<char*>(sector.data()), kSector)) {
        if (IsNavigationPack(sector.data())) {
            vobus.push_back({vobSectors, -1});
            scrs.push_back(ScrOf(sector.data() + 4));
        } else if (!vobus.empty() && vobus.back().time < 0) {
            vobus.back().time = VideoPtsOf(sector.data());
        }
        ++vobSectors;
    }
    if (vobSectors == 0 || vobus.empty() || vobus.front().sector != 0) {
        return "The DVD title " + vobPath.string() + " holds no navigation packs.";
    }
    const int64_t firstPts = vobus.front().time >= 0 ? vobus.front().time : scrs.front();
    for (size_t i = 0; i < vobus.size(); ++i) {
        const int64_t time = vobus[i].time >= 0 ? vobus[i].time : scrs[i] - scrs.front() + firstPts;
        vobus[i].time = std::max<int64_t>(i ? vobus[i - 1].time : 0, time - firstPts);
    }

    const bool pal = title.frameRate < 27.5;
    const int fps = pal ? 25 : 30;
    const double rate = pal ? 25.0 : 30000.0 / 1001.0;
    std::string error;
    const std::vector<TitleCells> laid = LayCells(vobus, titles, rate, error);
    if (laid.empty()) {
        return "The DVD title " + vobPath.string() + " cannot be divided: " + error + ".";
    }
    size_t cellCount = 0;
    for (const TitleCells& t : laid) {
        cellCount += t.cells.size();
    }
    // Playback time: BCD hours, minutes, seconds, and frames with the rate in the top bits; the
    // time code counts 25 or 30 pictures a second.
    auto time = [&](Bytes& b, size_t at, int64_t frames) {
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
    auto lastSectorOf = [&](const Cell& cell) {
        return cell.lastVobu + 1 < vobus.size() ? vobus[cell.lastVobu + 1].sector - 1 : vobSectors - 1;
    };

    // ---- the title set: VTSI_MAT, PTT_SRPT, PGCIT, C_ADT, then the VOBU map ----
    const size_t titleCount = laid.size();
    // PTT_SRPT: per title one entry (program chain, program) per chapter.
    std::vector<uint8_t> pttTable;
    {
        size_t size = 8 + 4 * titleCount;
        for (const TitleCells& t : laid) {
            size += 4 * t.cells.size();
        }
        Bytes b(size);
        b.U16(0, uint32_t(titleCount));
        b.U32(4, uint32_t(size - 1));
        size_t at = 8 + 4 * titleCount;
        for (size_t t = 0; t < titleCount; ++t) {
            b.U32(8 + 4 * t, uint32_t(at));
            for (size_t c = 0; c < laid[t].cells.size(); ++c, at += 4) {
                b.U16(at, uint32_t(t + 1));
                b.U16(at + 2, uint32_t(c + 1));
            }
        }
        pttTable = std::move(b.data);
    }
    // PGCIT: one program chain per title, one program of one cell per chapter; the audio
    // stream's control enabled. Cells are numbered through the whole VOB.
    std::vector<uint8_t> pgcTable;
    {
        std::vector<size_t> offsets;
        size_t size = 8 + 8 * titleCount;
        for (const TitleCells& t : laid) {
            offsets.push_back(size);
            const size_t n = t.cells.size();
            size += 236 + ((n + 1) & ~size_t(1)) + 24 * n + 4 * n;
        }
        Bytes b(size);
        b.U16(0, uint32_t(titleCount));
        b.U32(4, uint32_t(size - 1));
        uint32_t cellId = 0;
        for (size_t t = 0; t < titleCount; ++t) {
            const TitleCells& cells = laid[t];
            const size_t n = cells.cells.size();
            b.U8(8 + 8 * t, 0x80 | uint32_t(t + 1)); // the entry program chain of title t + 1
            b.U32(12 + 8 * t, uint32_t(offsets[t]));
            const size_t pgc = offsets[t];
            const size_t programMap = 236, cellPlayback = programMap + ((n + 1) & ~size_t(1));
            const size_t cellPosition = cellPlayback + 24 * n;
            b.U8(pgc + 2, uint32_t(n));
            b.U8(pgc + 3, uint32_t(n));
            time(b, pgc + 4, cells.frames);
            if (audioStreams) {
                b.U8(pgc + 0x0C, 0x80); // stream 0 available, its number 0
            }
            b.U16(pgc + 0xE6, uint32_t(programMap));
            b.U16(pgc + 0xE8, uint32_t(cellPlayback));
            b.U16(pgc + 0xEA, uint32_t(cellPosition));
            for (size_t c = 0; c < n; ++c) {
                const Cell& cell = cells.cells[c];
                b.U8(pgc + programMap + c, uint32_t(c + 1));
                const size_t entry = pgc + cellPlayback + 24 * c;
                // The cells of a title follow one another in one stream: seamless.
                b.U8(entry, c > 0 ? 0x08 : 0x00);
                time(b, entry + 4, cell.frames);
                b.U32(entry + 8, vobus[cell.firstVobu].sector);
                b.U32(entry + 16, vobus[cell.lastVobu].sector);
                b.U32(entry + 20, lastSectorOf(cell));
                b.U16(pgc + cellPosition + 4 * c, 1);
                b.U8(pgc + cellPosition + 4 * c + 3, ++cellId);
            }
        }
        pgcTable = std::move(b.data);
    }
    // C_ADT: the cells of VOB 1.
    std::vector<uint8_t> cellTable;
    {
        Bytes b(8 + 12 * cellCount);
        b.U16(0, 1);
        b.U32(4, uint32_t(b.data.size() - 1));
        size_t at = 8;
        uint32_t cellId = 0;
        for (const TitleCells& t : laid) {
            for (const Cell& cell : t.cells) {
                b.U16(at, 1);
                b.U8(at + 2, ++cellId);
                b.U32(at + 4, vobus[cell.firstVobu].sector);
                b.U32(at + 8, lastSectorOf(cell));
                at += 12;
            }
        }
        cellTable = std::move(b.data);
    }
    const size_t admapBytes = 4 + 4 * vobus.size();
    const uint32_t pttAt = 1, pgcAt = pttAt + Sectors(pttTable.size());
    const uint32_t cadtAt = pgcAt + Sectors(pgcTable.size()), admapAt = cadtAt + Sectors(cellTable.size());
    const uint32_t vtsiSectors = admapAt + Sectors(admapBytes);
    Bytes vts(vtsiSectors * kSector);
    vts.Text(0, "DVDVIDEO-VTS");
    vts.U32(0x0C, vtsiSectors * 2 + vobSectors - 1); // the set's last sector (IFO, VOB, BUP)
    vts.U32(0x1C, vtsiSectors - 1);
    vts.U8(0x21, 0x10);
    vts.U32(0x80, 0x3FF);
    vts.U32(0xC4, vtsiSectors); // the title's VOB follows the IFO
    vts.U32(0xC8, pttAt);
    vts.U32(0xCC, pgcAt);
    vts.U32(0xE0, cadtAt);
    vts.U32(0xE4, admapAt);
    attributes(vts, 0x200);
    std::copy(pttTable.begin(), pttTable.end(), vts.data.begin() + pttAt * kSector);
    std::copy(pgcTable.begin(), pgcTable.end(), vts.data.begin() + pgcAt * kSector);
    std::copy(cellTable.begin(), cellTable.end(), vts.data.begin() + cadtAt * kSector);
    // VOBU_ADMAP: every VOBU's first sector.
    const size_t admap = admapAt * kSector;
    vts.U32(admap, uint32_t(admapBytes - 1));
    for (size_t i = 0; i < vobus.size(); ++i) {
        vts.U32(admap + 4 + 4 * i, vobus[i].sector);
    }
    if (std::string error = WriteIfo(videoTs, "VTS_01_0", vts); !error.empty()) {
        return error;
    }

    // ---- the video manager: VMGI_MAT, TT_SRPT, VTS_ATRT ----
    const uint32_t ttSectors = Sectors(8 + 12 * titleCount);
    const uint32_t vmgiSectors = 2 + ttSectors;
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
    vmg.U32(0xD0, 1 + ttSectors);
    // TT_SRPT: title n is title n of title set 1, which starts after VIDEO_TS.IFO and .BUP.
    const size_t tt = 1 * kSector;
    vmg.U16(tt, uint32_t(titleCount));
    vmg.U32(tt + 4, uint32_t(8 + 12 * titleCount - 1));
    for (size_t t = 0; t < titleCount; ++t) {
        const size_t entry = tt + 8 + 12 * t;
        vmg.U8(entry, 0x3C);
        vmg.U8(entry + 1, 1);
        vmg.U16(entry + 2, uint32_t(laid[t].cells.size()));
        vmg.U8(entry + 6, 1);
        vmg.U8(entry + 7, uint32_t(t + 1));
        vmg.U32(entry + 8, vmgiSectors * 2);
    }
    // VTS_ATRT: the attributes of title set 1 (the title's at 0x108 of the entry).
    const size_t atrt = (1 + ttSectors) * kSector;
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
