/*
 * Fits a finished menu stream into a DVD folder by patching bytes in memory and writing whole
 * files back. SetMenuButtons edits the navigation packs of the stream. AddMenus, which
 * AddMenuTables wraps for the video manager, reads the stream under its final name and builds the
 * IFO tables that describe it. Both find the navigation packs with VobuStarts and cut the stream
 * into pages with PageSectors, so they must be given the same page lengths in the same order.
 * Table positions are byte offsets from the start of a file or pack, and multi-byte numbers are
 * stored high byte first.
 */
#include "suite/QivScriptedDiscMenus/DvdMenuTables.h"

#include "platform/win/WinAtomicFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace QivScriptedDiscMenus {

namespace {

// The unit of the sector pointers in an IFO, and also the size of one pack of the stream.
constexpr size_t kSector = 2048;

// Does no bounds check: at + 3 must lie inside d, so callers test the size first.
uint32_t Get32(const std::vector<uint8_t>& d, size_t at)
{
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3];
}
uint16_t Get16(const std::vector<uint8_t>& d, size_t at)
{
    return static_cast<uint16_t>((d[at] << 8) | d[at + 1]);
}
// Keeps the low byte only, which lets Put16 pass its value unmasked: 0x1234 is stored as 0x12,
// 0x34. The vector never grows here.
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
// Decimal digits in two nibbles, for 0 to 99: 59 becomes 0x59.
uint8_t Bcd(int value)
{
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

// The VOBU starts of a program stream (sectors that open with a pack header, a system header
// and a navigation packet) and the system clock of each, in 90 kHz ticks.
struct Vobu
{
    // Counted from the start of the stream, not of the disc.
    uint32_t sector;
    uint64_t scr;
};

// Looks only at sector boundaries, so a part sector at the end is ignored. The result is in
// ascending sector order, which PageSectors relies on when it takes the first match.
std::vector<Vobu> VobuStarts(const std::vector<uint8_t>& vob)
{
    std::vector<Vobu> starts;
    for (size_t s = 0; s + kSector <= vob.size(); s += kSector) {
        const uint8_t* p = vob.data() + s;
        // 00 00 01 BA opens the pack header and 00 00 01 BB the system header. The second is
        // looked for at byte 14, right behind a pack header without stuffing.
        if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA || p[14] != 0 || p[15] != 0 || p[16] != 1 ||
            p[17] != 0xBB) {
            continue;
        }
        // The 33-bit clock is split by marker bits, which the masks and shifts drop. Bytes 4 to 8
        // of 44 00 16 FC 84 give 65536 + 16384 + 8064 + 16 = 90000, one second. The finer 27 MHz
        // extension is left out.
        const uint64_t scr = (uint64_t((p[4] >> 3) & 0x07) << 30) | (uint64_t(p[4] & 0x03) << 28) |
                             (uint64_t(p[5]) << 20) | (uint64_t((p[6] >> 3) & 0x1F) << 15) |
                             (uint64_t(p[6] & 0x03) << 13) | (uint64_t(p[7]) << 5) | (p[8] >> 3);
        starts.push_back({static_cast<uint32_t>(s / kSector), scr});
    }
    return starts;
}

// A file that cannot be opened gives an empty vector, just as an empty file does; callers tell by
// the size.
std::vector<uint8_t> ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    return Platform::AtomicFile::WriteWhole(
        path.string(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Where the PCI packet's data begins inside a navigation pack (after the pack header, the
// system header and the packet's substream byte); 0 when the pack holds none.
size_t PciAt(const uint8_t* p)
{
    // The low three bits of byte 13 count the stuffing bytes after the 14-byte pack header.
    size_t at = 14 + (p[13] & 7);
    if (at + 6 > kSector || p[at + 3] != 0xBB) {
        return 0;
    }
    // The length field does not count its own six leading bytes. With a length of 18 the next
    // packet starts at 14 + 24 = 38, and the PCI data 7 bytes later at 45.
    at += 6 + ((size_t(p[at + 4]) << 8) | p[at + 5]);
    // The sum reaches to the end of a full table of 36 buttons, so WriteHighlights can write
    // without further checks once this has passed. Substream byte 0 marks the PCI packet.
    if (at + 7 + 0x60 + 22 + 24 + 36 * 18 > kSector || p[at] != 0 || p[at + 1] != 0 || p[at + 2] != 1 ||
        p[at + 3] != 0xBF || p[at + 6] != 0x00) {
        return 0;
    }
    return at + 7;
}

// The highlight information of a page's buttons, written into one navigation pack's PCI.
void WriteHighlights(std::vector<uint8_t>& vob, size_t pack, const std::vector<DvdMenuButton>& buttons)
{
    // pack is a byte offset into vob, not a sector number. A pack without PCI, or a page without
    // buttons, is left as it was.
    const size_t pci = PciAt(vob.data() + pack);
    if (pci == 0 || buttons.empty()) {
        return;
    }
    const size_t hli = pack + pci + 0x60;
    // The table has room for 36 buttons; later ones are dropped, and a neighbour number pointing
    // at one of them counts as none.
    const size_t count = std::min<size_t>(buttons.size(), 36);
    Put16(vob, hli, 1);               // all new highlight information
    Put32(vob, hli + 2, 0);           // shown from the cell's start
    Put32(vob, hli + 6, 0xFFFFFFFF);  // to its end
    Put32(vob, hli + 10, 0xFFFFFFFF); // buttons selectable to its end
    Put8(vob, hli + 14, 0x10);        // one button group, normal display
    Put8(vob, hli + 16, 0);           // button numbers start at 1
    Put8(vob, hli + 17, static_cast<uint32_t>(count));
    Put8(vob, hli + 18, static_cast<uint32_t>(count)); // all selectable by number
    Put8(vob, hli + 20, 1);                            // the first selected at the start
    Put8(vob, hli + 21, 0);                            // none activated by itself
    // Colour group 1: inside a selected button every drawn pixel white, inside an activated
    // one red (palette entries 7 and 3), opaque; the ground stays transparent.
    for (size_t state = 0; state < 2; ++state) {
        // The selected state gets the bytes 77 70 FF F0 and the activated one 33 30 FF F0. The
        // first two bytes are palette entries and the last two opacities, a nibble for each pixel
        // colour with the ground in the lowest nibble.
        const uint32_t colour = state == 0 ? 7 : 3;
        const size_t at = hli + 22 + 4 * state;
        Put8(vob, at, colour << 4 | colour);
        Put8(vob, at + 1, colour << 4);
        Put8(vob, at + 2, 0xFF);
        Put8(vob, at + 3, 0xF0);
    }
    for (size_t b = 0; b < count; ++b) {
        const DvdMenuButton& button = buttons[b];
        // The button entries of 18 bytes follow three colour groups of 8 bytes, of which only the
        // first is filled.
        const size_t at = hli + 22 + 24 + 18 * b;
        const uint32_t x0 = static_cast<uint32_t>(std::clamp(button.rect.left, 0, 1023));
        // The table wants the last pixel inside, while right is the first one outside. The lower
        // bound x0 makes an empty or reversed rectangle one pixel wide, and 1023 is the most that
        // ten bits hold.
        const uint32_t x1 = static_cast<uint32_t>(std::clamp(button.rect.right - 1, int(x0), 1023));
        const uint32_t y0 = static_cast<uint32_t>(std::clamp(button.rect.top, 0, 1023));
        const uint32_t y1 = static_cast<uint32_t>(std::clamp(button.rect.bottom - 1, int(y0), 1023));
        // The top two bits choose colour group 1, and start and end are packed around a shared
        // middle byte. With left 100 and right 300, x0 is 0x064 and x1 is 0x12B, which gives 46 41
        // 2B.
        Put8(vob, at, (1u << 6) | (x0 >> 4));
        Put8(vob, at + 1, ((x0 & 0xF) << 4) | (x1 >> 8));
        Put8(vob, at + 2, x1 & 0xFF);
        Put8(vob, at + 3, y0 >> 4);
        Put8(vob, at + 4, ((y0 & 0xF) << 4) | (y1 >> 8));
        Put8(vob, at + 5, y1 & 0xFF);
        // A missing or out-of-range neighbour becomes the button's own number, so the selection
        // stays where it is.
        auto neighbour = [&](int n) {
            return static_cast<uint32_t>(n >= 1 && n <= static_cast<int>(count) ? n
                                                                                : static_cast<int>(b + 1));
        };
        Put8(vob, at + 6, neighbour(button.up));
        Put8(vob, at + 7, neighbour(button.down));
        Put8(vob, at + 8, neighbour(button.left));
        Put8(vob, at + 9, neighbour(button.right));
        // A command of any other length is not copied, and the command bytes already in the pack
        // remain.
        if (button.command.size() == 8) {
            std::copy(button.command.begin(), button.command.end(),
                      vob.begin() + static_cast<ptrdiff_t>(at + 10));
        }
    }
}

// Each page's cell: from the first VOBU at or after its start time to the sector before the
// next page's; the last entry is the stream's end. Empty when the pages cannot be told apart.
std::vector<uint32_t> PageSectors(const std::vector<Vobu>& vobus, uint32_t vobSectors,
                                  const std::vector<DvdMenuPage>& pages)
{
    // vobus must not be empty, since its first clock is read below; both callers check that.
    const int count = static_cast<int>(pages.size());
    // The extra entry lets firstSector[p + 1] - 1 be the last sector of page p for the last page
    // too.
    std::vector<uint32_t> firstSector(count + 1, vobSectors);
    double start = 0;
    for (int p = 0; p < count; ++p) {
        // Measured from the first VOBU's clock, which need not be zero. After a first page of 2
        // seconds the second is sought 180000 ticks later.
        const uint64_t at = vobus.front().scr + static_cast<uint64_t>(start * 90000);
        // 45 ticks are half a millisecond, enough to absorb rounding between the page's length and
        // the stream's clock.
        auto it = std::find_if(vobus.begin(), vobus.end(), [&](const Vobu& v) { return v.scr + 45 >= at; });
        // The first page takes everything from sector 0, so no sector before the first VOBU is
        // left without a cell.
        firstSector[p] = p == 0 ? 0 : (it == vobus.end() ? vobSectors : it->sector);
        start += pages[p].seconds;
    }
    for (int p = 1; p < count; ++p) {
        // Two pages landing on the same VOBU, or a page past the last one, would give a cell
        // without sectors, so the whole result is dropped.
        if (firstSector[p] <= firstSector[p - 1] || firstSector[p] >= vobSectors) {
            return {};
        }
    }
    return firstSector;
}

DvdCommand Command(std::initializer_list<uint8_t> bytes)
{
    return DvdCommand(bytes);
}

} // namespace

// The chain number takes 15 bits in the last two bytes: 300 becomes 01 2C. Chains count from 1, so
// page index p of AddMenus is reached with p + 1.
DvdCommand LinkPgcn(int pgcn)
{
    return Command(
        {0x20, 0x04, 0, 0, 0, 0, static_cast<uint8_t>((pgcn >> 8) & 0x7F), static_cast<uint8_t>(pgcn)});
}

// The number is the title's place on the whole disc, in seven bits, not its place within a title
// set.
DvdCommand JumpTitle(int title)
{
    return Command({0x30, 0x02, 0, 0, 0, static_cast<uint8_t>(title & 0x7F), 0, 0});
}

// The chapter takes ten bits across bytes 2 and 3. Chapter 5 of title 2 gives 30 05 00 05 00 02 00
// 00.
DvdCommand JumpChapter(int titleInSet, int chapter)
{
    return Command({0x30, 0x05, static_cast<uint8_t>((chapter >> 8) & 0x03), static_cast<uint8_t>(chapter), 0,
                    static_cast<uint8_t>(titleInSet & 0x7F), 0, 0});
}

// 0x80 in byte 5 selects the menus of a title set, and the low four bits name the menu as
// DvdMenuPage::entry does. The root menu (3) of set 1 with title 1 gives 30 06 00 01 01 83.
DvdCommand JumpTitleSetMenu(int titleSet, int titleInSet, int menu)
{
    return Command({0x30, 0x06, 0, static_cast<uint8_t>(titleInSet), static_cast<uint8_t>(titleSet),
                    static_cast<uint8_t>(0x80 | (menu & 0x0F)), 0, 0});
}

// 0x42 is the video manager's menu domain (0x40) with menu 2, the entry that AddMenuTables gives
// its first page.
DvdCommand JumpManagerMenu()
{
    return Command({0x30, 0x06, 0, 0, 0, 0x42, 0, 0});
}

bool HasMenus(const std::string& videoTsFolder, int titleSet)
{
    char name[32];
    std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", titleSet);
    const std::vector<uint8_t> ifo =
        ReadWhole(std::filesystem::path(videoTsFolder) / (titleSet == 0 ? "VIDEO_TS.IFO" : name));
    // 0xC0 points at the menu stream, 0xC8 (manager) or 0xD0 (title set) at the menu chains;
    // AddMenus refuses on the same pointers. A missing or shorter file counts as having no menus.
    return ifo.size() >= 0x100 && (Get32(ifo, 0xC0) != 0 || Get32(ifo, titleSet == 0 ? 0xC8 : 0xD0) != 0);
}

bool ListTitles(const std::string& videoTsFolder, std::vector<DvdTitleEntry>& titles, int& titleSets)
{
    const std::vector<uint8_t> ifo = ReadWhole(std::filesystem::path(videoTsFolder) / "VIDEO_TS.IFO");
    titles.clear();
    titleSets = 0;
    // The size test comes first, so that the 12 identifying bytes and the header fields below can
    // be read.
    if (ifo.size() < kSector || std::string(ifo.begin(), ifo.begin() + 12) != "DVDVIDEO-VMG") {
        return false;
    }
    titleSets = Get16(ifo, 0x3E);
    // The pointer counts sectors: a value of 1 means byte 2048.
    const size_t tt = static_cast<size_t>(Get32(ifo, 0xC4)) * kSector;
    if (tt == 0 || tt + 8 > ifo.size()) {
        return false;
    }
    const uint16_t count = Get16(ifo, tt);
    // Entries of 12 bytes follow an 8-byte head. The second condition ends the list at the end of
    // the file if the stored count promises more than it holds.
    for (uint16_t t = 0; t < count && tt + 8 + 12 * (t + 1) <= ifo.size(); ++t) {
        const size_t entry = tt + 8 + 12 * t;
        titles.push_back({ifo[entry + 6], ifo[entry + 7], Get16(ifo, entry + 2)});
    }
    return true;
}

// Every check comes before the first write, so each message other than "cannot write" leaves the
// folder unchanged. The menu stream must already be there and final, because its sectors go into
// the tables; it is only read.
std::string AddMenus(const std::string& videoTsFolder, int titleSet, const std::vector<DvdMenuPage>& pages,
                     double frameRate)
{
    namespace fs = std::filesystem;
    const fs::path folder(videoTsFolder);
    const bool manager = titleSet == 0;
    char base[32];
    std::snprintf(base, sizeof base, "VTS_%02d_0", titleSet);
    const std::string name = manager ? std::string("VIDEO_TS") : std::string(base);
    const fs::path ifoPath = folder / (name + ".IFO");
    std::vector<uint8_t> ifo = ReadWhole(ifoPath);
    if (ifo.empty()) {
        return "the folder has no " + name + ".IFO to add the menus to";
    }
    // Whole sectors are required because the new tables are appended at the file's present end and
    // addressed by sector.
    if (ifo.size() < kSector || ifo.size() % kSector != 0 ||
        std::string(ifo.begin(), ifo.begin() + 12) != (manager ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS")) {
        return name + ".IFO is no " + (manager ? "video manager" : "title set") + " information file";
    }
    if (manager ? (Get32(ifo, 0xC8) != 0 || Get32(ifo, 0xC0) != 0)
                : (Get32(ifo, 0xD0) != 0 || Get32(ifo, 0xC0) != 0)) {
        return name + ".IFO has menus already";
    }
    const fs::path vobPath = folder / (name + ".VOB");
    std::vector<uint8_t> vob = ReadWhole(vobPath);
    const std::vector<Vobu> vobus = VobuStarts(vob);
    if (vobus.empty() || pages.empty() || vob.size() % kSector != 0) {
        return "the menu stream " + name + ".VOB has no navigation packs";
    }
    const uint32_t vobSectors = static_cast<uint32_t>(vob.size() / kSector);
    const uint32_t oldIfoSectors = static_cast<uint32_t>(ifo.size() / kSector);
    // Offset 0x0C holds the number of the last sector, hence one more for the count and one less
    // when it is written back.
    const uint32_t oldSetSectors = Get32(ifo, 0x0C) + 1;

    const int count = static_cast<int>(pages.size());
    const std::vector<uint32_t> firstSector = PageSectors(vobus, vobSectors, pages);
    if (firstSector.empty()) {
        return "the menu stream's pages cannot be told apart";
    }

    // The three tables, each starting on a sector of its own after the present ones.
    const int rateBits = std::fabs(frameRate - 25) < 0.5 ? 0x40 : 0xC0;
    // Four bytes: hours, minutes, seconds and frames in BCD, the top two bits of the last giving
    // the rate. 75.5 seconds at 30 frames gives 00 01 15 D5, since 0xC0 and 0x15 make 0xD5.
    auto time = [&](std::vector<uint8_t>& d, size_t at, double seconds) {
        const int whole = static_cast<int>(seconds);
        const int fps = rateBits == 0x40 ? 25 : 30;
        // A fraction such as 0.999 would round up to a full second's frames; the limit keeps it at
        // the last valid frame number.
        const int frames = std::min(fps - 1, static_cast<int>(std::lround((seconds - whole) * fps)));
        Put8(d, at, Bcd(whole / 3600));
        Put8(d, at + 1, Bcd(whole / 60 % 60));
        Put8(d, at + 2, Bcd(whole % 60));
        Put8(d, at + 3, static_cast<uint32_t>(rateBits | Bcd(frames)));
    };
    const size_t pgcSize = 236 + 2 + 24 + 4; // one program, one cell
    const size_t luStart = 16;
    // The unit's head and one 8-byte search entry per page. Three pages put the first chain at 32
    // and make the whole table 16 + 32 + 3 * 266 = 846 bytes.
    const size_t chainsStart = 8 + 8 * count;
    std::vector<uint8_t> pgciUt(luStart + chainsStart + pgcSize * count, 0);
    Put16(pgciUt, 0, 1);
    Put32(pgciUt, 4, static_cast<uint32_t>(pgciUt.size() - 1));
    Put16(pgciUt, 8, ('e' << 8) | 'n');
    // The menus that exist: the video manager's title menu; a title set's root (3), subpicture,
    // audio, angle and chapters (7) menus.
    uint32_t exists = 0;
    // One bit per menu, from 0x80 for the root down to 0x08 for the chapters; pages with entries 3
    // and 7 together give 0x88.
    for (const DvdMenuPage& page : pages) {
        if (manager && page.entry == 2) {
            exists |= 0x80;
        } else if (!manager && page.entry >= 3 && page.entry <= 7) {
            exists |= 0x80u >> (page.entry - 3);
        }
    }
    Put8(pgciUt, 11, exists);
    Put32(pgciUt, 12, static_cast<uint32_t>(luStart));
    const size_t lu = luStart;
    Put16(pgciUt, lu, static_cast<uint32_t>(count));
    // End addresses name the last byte, hence the minus one, and this one counts from the language
    // unit, not from the table.
    Put32(pgciUt, lu + 4, static_cast<uint32_t>(chainsStart + pgcSize * count - 1));
    for (int p = 0; p < count; ++p) {
        // The high bit marks a chain that a menu call may enter: 0x82 is the title menu, 0x83 a
        // root menu.
        Put8(pgciUt, lu + 8 + 8 * p, pages[p].entry ? 0x80u | static_cast<uint32_t>(pages[p].entry) : 0x00u);
        Put32(pgciUt, lu + 12 + 8 * p, static_cast<uint32_t>(chainsStart + pgcSize * p));
        const size_t pgc = lu + chainsStart + pgcSize * p;
        Put8(pgciUt, pgc + 2, 1);
        Put8(pgciUt, pgc + 3, 1);
        time(pgciUt, pgc + 4, pages[p].seconds);
        // Chain numbers are p + 1, so the next is p + 2. Three pages get next 2, 3, 0 and previous
        // 0, 1, 2.
        Put16(pgciUt, pgc + 0x9C, p + 1 < count ? static_cast<uint32_t>(p + 2) : 0); // next chain
        Put16(pgciUt, pgc + 0x9E, static_cast<uint32_t>(p)); // previous chain (0: none)
        Put8(pgciUt, pgc + 0xA3, 0xFF);                      // the menu holds its last picture
        Put8(pgciUt, pgc + 0x1C, 0x80);                      // subpicture stream 0: the highlights
        // The subpicture colours: the menu stream's coder's palette, as Y, Cr and Cb.
        for (size_t c = 0; c < 16; ++c) {
            const int r = kMenuPalette[c] >> 16 & 0xFF, g = kMenuPalette[c] >> 8 & 0xFF,
                      b = kMenuPalette[c] & 0xFF;
            // Video levels: white sums to 220 * 255 / 256 = 219 and is stored as 235, with both
            // chroma values at 128. The first byte of each entry stays zero.
            Put8(pgciUt, pgc + 0xA4 + 4 * c + 1,
                 static_cast<uint32_t>(16 + (66 * r + 129 * g + 25 * b) / 256));
            Put8(pgciUt, pgc + 0xA4 + 4 * c + 2,
                 static_cast<uint32_t>(128 + (112 * r - 94 * g - 18 * b) / 256));
            Put8(pgciUt, pgc + 0xA4 + 4 * c + 3,
                 static_cast<uint32_t>(128 + (-38 * r - 74 * g + 112 * b) / 256));
        }
        // Offsets inside the chain of its program map, cell playback and cell position parts; they
        // must agree with the sum in pgcSize.
        Put16(pgciUt, pgc + 0xE6, 236);
        Put16(pgciUt, pgc + 0xE8, 238);
        Put16(pgciUt, pgc + 0xEA, 262);
        Put8(pgciUt, pgc + 236, 1);
        const size_t cell = pgc + 238;
        const uint32_t first = firstSector[p];
        const uint32_t last = firstSector[p + 1] - 1;
        uint32_t lastVobu = first;
        // The cell needs the start of its last VOBU besides its last sector. The list ascends, so
        // the last match is the one kept.
        for (const Vobu& v : vobus) {
            if (v.sector >= first && v.sector <= last) {
                lastVobu = v.sector;
            }
        }
        // 0xFF is a still without end, set for the cell as for the chain.
        Put8(pgciUt, cell + 2, 0xFF);
        time(pgciUt, cell + 4, pages[p].seconds);
        Put32(pgciUt, cell + 8, first);
        Put32(pgciUt, cell + 16, lastVobu);
        Put32(pgciUt, cell + 20, last);
        // Stream part p + 1, cell 1: the same pair of numbers must stand in the cell address table
        // below, with the same sectors.
        Put16(pgciUt, pgc + 262, static_cast<uint32_t>(p + 1));
        Put8(pgciUt, pgc + 265, 1);
    }
    std::vector<uint8_t> cAdt(8 + 12 * count, 0);
    Put16(cAdt, 0, static_cast<uint32_t>(count));
    Put32(cAdt, 4, static_cast<uint32_t>(cAdt.size() - 1));
    for (int p = 0; p < count; ++p) {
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
    // Rounds up to whole sectors: 2048 bytes need 1, 2049 need 2.
    auto sectors = [](size_t bytes) { return static_cast<uint32_t>((bytes + kSector - 1) / kSector); };
    const uint32_t pgciAt = oldIfoSectors;
    const uint32_t cAdtAt = pgciAt + sectors(pgciUt.size());
    const uint32_t admapAt = cAdtAt + sectors(cAdt.size());
    const uint32_t newIfoSectors = admapAt + sectors(admap.size());
    // Grown before the copies, and filled with zeros, which pads each table to its sector's end.
    ifo.resize(newIfoSectors * kSector, 0);
    std::copy(pgciUt.begin(), pgciUt.end(), ifo.begin() + pgciAt * kSector);
    std::copy(cAdt.begin(), cAdt.end(), ifo.begin() + cAdtAt * kSector);
    std::copy(admap.begin(), admap.end(), ifo.begin() + admapAt * kSector);
    Put32(ifo, 0x1C, newIfoSectors - 1);
    // The set grows by the IFO's new sectors (twice: the .BUP) and the menu stream.
    const uint32_t shift = (newIfoSectors - oldIfoSectors) * 2 + vobSectors;
    Put32(ifo, 0x0C, oldSetSectors + shift - 1);
    // The menu stream begins in the sector right after the grown IFO.
    Put32(ifo, 0xC0, newIfoSectors);
    Put32(ifo, 0xD8, cAdtAt);
    Put32(ifo, 0xDC, admapAt);
    // The menus' video: MPEG-2, the standard of the rate, 4:3; one subpicture stream, the
    // highlights.
    Put16(ifo, 0x100, rateBits == 0x40 ? 0x4000 | 0x1000 : 0x4000);
    Put8(ifo, 0x155, 1);
    if (manager) {
        // 0xC4 stays as it is here: in the manager it points at the title table inside the IFO,
        // and the new tables were appended behind that.
        Put32(ifo, 0xC8, pgciAt);
    } else {
        Put32(ifo, 0xD0, pgciAt);
        // The titles' stream follows the menu stream.
        Put32(ifo, 0xC4, newIfoSectors + vobSectors);
    }
    // The title sets after the grown files move by what they grew: all of them after the video
    // manager, those after this one after a title set.
    std::vector<uint8_t> vmg = manager ? std::vector<uint8_t>() : ReadWhole(folder / "VIDEO_TS.IFO");
    // For the manager this is the very IFO about to be written, so the moved titles go out in the
    // same write.
    std::vector<uint8_t>& table = manager ? ifo : vmg;
    const size_t tt = table.size() >= kSector ? static_cast<size_t>(Get32(table, 0xC4)) * kSector : 0;
    if (tt == 0 || tt + 8 > table.size()) {
        return "VIDEO_TS.IFO has no title search pointers";
    }
    const uint16_t titles = Get16(table, tt);
    bool moved = false;
    for (uint16_t t = 0; t < titles && tt + 8 + 12 * (t + 1) <= table.size(); ++t) {
        const size_t entry = tt + 8 + 12 * t;
        // Byte 6 is the title's set and bytes 8 to 11 that set's start on the disc. Adding menus
        // to set 2 of 3 moves only the titles of set 3.
        if (manager || table[entry + 6] > titleSet) {
            Put32(table, entry + 8, Get32(table, entry + 8) + shift);
            moved = true;
        }
    }
    // Each file replaced whole: under its name is the old file or the new one, never a part. The
    // stream first, then the tables that describe it.
    for (const char* extension : {".IFO", ".BUP"}) {
        if (!WriteWhole(folder / (name + extension), ifo)) {
            return "cannot write " + name + extension;
        }
    }
    // When no title lies behind the grown set, the manager's files need no new content and are not
    // touched.
    if (!manager && moved) {
        for (const char* file : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
            if (!WriteWhole(folder / file, vmg)) {
                return std::string("cannot write ") + file;
            }
        }
    }
    return {};
}

// Changes bytes only inside the navigation packs, so the stream keeps its length and its sector
// numbers stay valid for AddMenus.
std::string SetMenuButtons(const std::string& vobFile, const std::vector<DvdMenuPage>& pages)
{
    std::vector<uint8_t> vob = ReadWhole(vobFile);
    const std::vector<Vobu> vobus = VobuStarts(vob);
    if (vobus.empty() || pages.empty() || vob.size() % kSector != 0) {
        return "the menu stream has no navigation packs";
    }
    const std::vector<uint32_t> firstSector =
        PageSectors(vobus, static_cast<uint32_t>(vob.size() / kSector), pages);
    if (firstSector.empty()) {
        return "the menu stream's pages cannot be told apart";
    }
    for (const Vobu& v : vobus) {
        // Finds the last page that starts at or before this VOBU; the end entry is kept out of the
        // search. With starts 0, 40 and 90, sector 40 belongs to page index 1.
        const auto page = static_cast<size_t>(
            std::upper_bound(firstSector.begin(), firstSector.end() - 1, v.sector) - firstSector.begin() - 1);
        if (page < pages.size()) {
            WriteHighlights(vob, size_t(v.sector) * kSector, pages[page].buttons);
        }
    }
    std::ofstream out(vobFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(vob.data()), static_cast<std::streamsize>(vob.size()));
    // Closed before the state is tested, so that a failure while flushing is reported too.
    out.close();
    return out ? std::string() : "the menu stream's buttons cannot be written";
}

std::string AddMenuTables(const std::string& videoTsFolder, const std::vector<double>& pageSeconds,
                          double frameRate)
{
    std::vector<DvdMenuPage> pages;
    for (double seconds : pageSeconds) {
        DvdMenuPage page;
        page.seconds = seconds;
        // Only the first page can be entered as the title menu; the others are reached by links or
        // the chain order.
        page.entry = pages.empty() ? 2 : 0;
        pages.push_back(page);
    }
    return AddMenus(videoTsFolder, 0, pages, frameRate);
}

} // namespace QivScriptedDiscMenus
