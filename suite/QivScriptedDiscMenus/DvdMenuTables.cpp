#include "suite/QivScriptedDiscMenus/DvdMenuTables.h"

#include "platform/win/WinAtomicFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace QivScriptedDiscMenus {

namespace {

constexpr size_t kSector = 2048;

uint32_t Get32(const std::vector<uint8_t>& d, size_t at)
{
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3];
}
uint16_t Get16(const std::vector<uint8_t>& d, size_t at)
{
    return static_cast<uint16_t>((d[at] << 8) | d[at + 1]);
}
void Put8(std::vector<uint8_t>& d, size_t at, uint32_t v)
{
    d[at] = static_cast<uint8_t>(v);
}
void Put16(std::vector<uint8_t>& d, size_t at, uint32_t v)
{
    Put8(d, at, v >> 8);
    Put8(d, at + 1, v);
}
void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v)
{
    Put16(d, at, v >> 16);
    Put16(d, at + 2, v & 0xFFFF);
}
uint8_t Bcd(int value)
{
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

// The VOBU starts of a program stream (sectors that open with a pack header, a system header
// and a navigation packet) and the system clock of each, in 90 kHz ticks.
struct Vobu
{
    uint32_t sector;
    uint64_t scr;
};

std::vector<Vobu> VobuStarts(const std::vector<uint8_t>& vob)
{
    std::vector<Vobu> starts;
    for (size_t s = 0; s + kSector <= vob.size(); s += kSector) {
        const uint8_t* p = vob.data() + s;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA || p[14] != 0 || p[15] != 0 || p[16] != 1 ||
            p[17] != 0xBB) {
            continue;
        }
        const uint64_t scr = (uint64_t((p[4] >> 3) & 0x07) << 30) | (uint64_t(p[4] & 0x03) << 28) |
                             (uint64_t(p[5]) << 20) | (uint64_t((p[6] >> 3) & 0x1F) << 15) |
                             (uint64_t(p[6] & 0x03) << 13) | (uint64_t(p[7]) << 5) | (p[8] >> 3);
        starts.push_back({static_cast<uint32_t>(s / kSector), scr});
    }
    return starts;
}

} // namespace

std::string AddMenuTables(const std::string& videoTsFolder, const std::vector<double>& pageSeconds,
                          double frameRate)
{
    namespace fs = std::filesystem;
    const fs::path folder(videoTsFolder);
    const fs::path ifoPath = folder / "VIDEO_TS.IFO";
    std::ifstream ifoIn(ifoPath, std::ios::binary);
    if (!ifoIn) {
        return "the folder has no VIDEO_TS.IFO to add the menus to";
    }
    std::vector<uint8_t> ifo((std::istreambuf_iterator<char>(ifoIn)), std::istreambuf_iterator<char>());
    ifoIn.close();
    if (ifo.size() < kSector || ifo.size() % kSector != 0 ||
        std::string(ifo.begin(), ifo.begin() + 12) != "DVDVIDEO-VMG") {
        return "VIDEO_TS.IFO is no video manager information file";
    }
    if (Get32(ifo, 0xC8) != 0 || Get32(ifo, 0xC0) != 0) {
        return "VIDEO_TS.IFO has menus already";
    }
    std::ifstream vobIn(folder / "VIDEO_TS.VOB", std::ios::binary);
    std::vector<uint8_t> vob((std::istreambuf_iterator<char>(vobIn)), std::istreambuf_iterator<char>());
    const std::vector<Vobu> vobus = VobuStarts(vob);
    if (vobus.empty() || pageSeconds.empty() || vob.size() % kSector != 0) {
        return "the menu stream has no navigation packs";
    }
    const uint32_t vobSectors = static_cast<uint32_t>(vob.size() / kSector);
    const uint32_t oldIfoSectors = static_cast<uint32_t>(ifo.size() / kSector);
    const uint32_t oldVmgSectors = Get32(ifo, 0x0C) + 1;

    // Each page's cell: from the first VOBU at or after its start time to the sector before the
    // next page's.
    const int pages = static_cast<int>(pageSeconds.size());
    std::vector<uint32_t> firstSector(pages + 1, vobSectors);
    double start = 0;
    for (int p = 0; p < pages; ++p) {
        const uint64_t at = vobus.front().scr + static_cast<uint64_t>(start * 90000);
        auto it = std::find_if(vobus.begin(), vobus.end(), [&](const Vobu& v) { return v.scr + 45 >= at; });
        firstSector[p] = p == 0 ? 0 : (it == vobus.end() ? vobSectors : it->sector);
        start += pageSeconds[p];
    }
    for (int p = 1; p < pages; ++p) {
        if (firstSector[p] <= firstSector[p - 1] || firstSector[p] >= vobSectors) {
            return "the menu stream's pages cannot be told apart";
        }
    }

    // The three tables, each starting on a sector of its own after the present ones.
    const int rateBits = std::fabs(frameRate - 25) < 0.5 ? 0x40 : 0xC0;
    auto time = [&](std::vector<uint8_t>& d, size_t at, double seconds) {
        const int whole = static_cast<int>(seconds);
        const int fps = rateBits == 0x40 ? 25 : 30;
        const int frames = std::min(fps - 1, static_cast<int>(std::lround((seconds - whole) * fps)));
        Put8(d, at, Bcd(whole / 3600));
        Put8(d, at + 1, Bcd(whole / 60 % 60));
        Put8(d, at + 2, Bcd(whole % 60));
        Put8(d, at + 3, static_cast<uint32_t>(rateBits | Bcd(frames)));
    };
    const size_t pgcSize = 236 + 2 + 24 + 4; // one program, one cell
    const size_t luStart = 16;
    const size_t chainsStart = 8 + 8 * pages;
    std::vector<uint8_t> pgciUt(luStart + chainsStart + pgcSize * pages, 0);
    Put16(pgciUt, 0, 1);
    Put32(pgciUt, 4, static_cast<uint32_t>(pgciUt.size() - 1));
    Put16(pgciUt, 8, ('e' << 8) | 'n');
    Put8(pgciUt, 11, 0x80); // the title menu exists
    Put32(pgciUt, 12, static_cast<uint32_t>(luStart));
    const size_t lu = luStart;
    Put16(pgciUt, lu, static_cast<uint32_t>(pages));
    Put32(pgciUt, lu + 4, static_cast<uint32_t>(chainsStart + pgcSize * pages - 1));
    for (int p = 0; p < pages; ++p) {
        Put8(pgciUt, lu + 8 + 8 * p, p == 0 ? 0x82 : 0x00); // the first chain: entry, title menu
        Put32(pgciUt, lu + 12 + 8 * p, static_cast<uint32_t>(chainsStart + pgcSize * p));
        const size_t pgc = lu + chainsStart + pgcSize * p;
        Put8(pgciUt, pgc + 2, 1);
        Put8(pgciUt, pgc + 3, 1);
        time(pgciUt, pgc + 4, pageSeconds[p]);
        Put16(pgciUt, pgc + 0x9C, p + 1 < pages ? static_cast<uint32_t>(p + 2) : 0); // next chain
        Put16(pgciUt, pgc + 0x9E, static_cast<uint32_t>(p)); // previous chain (0: none)
        Put8(pgciUt, pgc + 0xA3, 0xFF);                      // the menu holds its last picture
        Put16(pgciUt, pgc + 0xE6, 236);
        Put16(pgciUt, pgc + 0xE8, 238);
        Put16(pgciUt, pgc + 0xEA, 262);
        Put8(pgciUt, pgc + 236, 1);
        const size_t cell = pgc + 238;
        const uint32_t first = firstSector[p];
        const uint32_t last = firstSector[p + 1] - 1;
        uint32_t lastVobu = first;
        for (const Vobu& v : vobus) {
            if (v.sector >= first && v.sector <= last) {
                lastVobu = v.sector;
            }
        }
        Put8(pgciUt, cell + 2, 0xFF);
        time(pgciUt, cell + 4, pageSeconds[p]);
        Put32(pgciUt, cell + 8, first);
        Put32(pgciUt, cell + 16, lastVobu);
        Put32(pgciUt, cell + 20, last);
        Put16(pgciUt, pgc + 262, static_cast<uint32_t>(p + 1));
        Put8(pgciUt, pgc + 265, 1);
    }
    std::vector<uint8_t> cAdt(8 + 12 * pages, 0);
    Put16(cAdt, 0, static_cast<uint32_t>(pages));
    Put32(cAdt, 4, static_cast<uint32_t>(cAdt.size() - 1));
    for (int p = 0; p < pages; ++p) {
        Put16(cAdt, 8 + 12 * p, static_cast<uint32_t>(p + 1));
        Put8(cAdt, 10 + 12 * p, 1);
        Put32(cAdt, 12 + 12 * p, firstSector[p]);
        Put32(cAdt, 16 + 12 * p, firstSector[p + 1] - 1);
    }
    std::vector<uint8_t> admap(4 + 4 * vobus.size(), 0);
    Put32(admap, 0, static_cast<uint32_t>(admap.size() - 1));
    for (size_t i = 0; i < vobus.size(); ++i) {
        Put32(admap, 4 + 4 * i, vobus[i].sector);
    }
    auto sectors = [](size_t bytes) { return static_cast<uint32_t>((bytes + kSector - 1) / kSector); };
    const uint32_t pgciAt = oldIfoSectors;
    const uint32_t cAdtAt = pgciAt + sectors(pgciUt.size());
    const uint32_t admapAt = cAdtAt + sectors(cAdt.size());
    const uint32_t newIfoSectors = admapAt + sectors(admap.size());
    ifo.resize(newIfoSectors * kSector, 0);
    std::copy(pgciUt.begin(), pgciUt.end(), ifo.begin() + pgciAt * kSector);
    std::copy(cAdt.begin(), cAdt.end(), ifo.begin() + cAdtAt * kSector);
    std::copy(admap.begin(), admap.end(), ifo.begin() + admapAt * kSector);
    Put32(ifo, 0x1C, newIfoSectors - 1);
    const uint32_t newVmgSectors = newIfoSectors * 2 + vobSectors;
    Put32(ifo, 0x0C, newVmgSectors - 1);
    Put32(ifo, 0xC0, newIfoSectors);
    Put32(ifo, 0xC8, pgciAt);
    Put32(ifo, 0xD8, cAdtAt);
    Put32(ifo, 0xDC, admapAt);
    // The menus' video: MPEG-2, the standard of the rate, 4:3.
    Put16(ifo, 0x100, rateBits == 0x40 ? 0x4000 | 0x1000 : 0x4000);
    Put8(ifo, 0x155, 1); // one subpicture stream: the highlights
    // The title sets move by the sectors the video manager grew.
    const uint32_t shift = newVmgSectors - oldVmgSectors;
    const size_t tt = static_cast<size_t>(Get32(ifo, 0xC4)) * kSector;
    if (tt == 0 || tt + 8 > ifo.size()) {
        return "VIDEO_TS.IFO has no title search pointers";
    }
    const uint16_t titles = Get16(ifo, tt);
    for (uint16_t t = 0; t < titles && tt + 8 + 12 * (t + 1) <= ifo.size(); ++t) {
        const size_t entry = tt + 8 + 12 * t;
        Put32(ifo, entry + 8, Get32(ifo, entry + 8) + shift);
    }
    // Each file replaced whole: under its name is the old file or the new one, never a part.
    const std::string_view content(reinterpret_cast<const char*>(ifo.data()), ifo.size());
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
        if (!Platform::AtomicFile::WriteWhole((folder / name).string(), content)) {
            return std::string("cannot write ") + name;
        }
    }
    return {};
}

} // namespace QivScriptedDiscMenus
