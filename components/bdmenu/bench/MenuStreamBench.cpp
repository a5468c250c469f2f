// Writing a 50-page menu stream against copying the same number of bytes, and assembling the
// 50 pages from their XML and writing their streams against ImageMagick's convert quantizing the
// same 50 page pictures (each page's button pictures, one below the other) to 256 colours and
// writing them as PNG, in the same run; its "ratio" counter is our time over convert's.

#include "components/bdmenu/CM2TSMenuFile.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Besides the number of pages this is the modulus of the button links and the divisor for the
// average page size in the copy benchmark.
constexpr int Pages = 50;

// The palette: 256 entries of distinct colours.
int PaletteY(int i)
{
    // Runs from 16 at entry 0 to 235 at entry 255. Neighbours can share a value, as entries 0 and
    // 1 both give 16; the chroma values then tell them apart.
    return 16 + i * 219 / 255;
}
int PaletteCr(int i)
{
    // Lies between 96 and 159. Since 37 is odd, 64 consecutive entries take 64 different values:
    // entry 0 gives 96, entry 1 gives 133.
    return 128 + (i * 37) % 64 - 32;
}
int PaletteCb(int i)
{
    return 128 + (i * 53) % 64 - 32;
}

// The runs of one picture row: code and length.
std::vector<std::pair<int, int>> RowRuns(int state)
{
    // The lengths add up to 300, the width declared for each button: 20 + 100 + 1 + 1 + 78 + 100.
    // The state changes just the second run, which uses code 1 for the normal and code 2 for the
    // selected picture.
    return {{0, 20}, {1 + state, 100}, {3, 1}, {4, 1}, {5, 78}, {0, 100}};
}

std::string Run(int code, int length)
{
    return "<Pixel><pixel_code>" + std::to_string(code) + "</pixel_code><length>" + std::to_string(length) +
           "</length></Pixel>";
}

// A page of four 300 x 60 buttons, each with a normal and a selected picture.
std::u16string PageXml(int page)
{
    // Pages differ only in their file name and link target, so each carries the same amount of
    // picture data.
    std::string xml = "<MenuPage filename=\"page" + std::to_string(page) +
                      ".m2ts\"><InteractiveComposition><Video><width>1920</width><height>1080</height>"
                      "<framerate>29.97</framerate></Video><Page default_selected_button=\"0\"><BOG>";
    for (int button = 0; button < 4; ++button) {
        // Every button leads to the next page, and the modulus sends page 49 back to page 0.
        xml += "<Button type=\"page\" index=\"" + std::to_string((page + 1) % Pages) + "\"><button_id>" +
               std::to_string(button) + "</button_id><width>300</width><height>60</height>";
        for (int state = 0; state < 2; ++state) {
            // Picture indexes run from 0 to 7 without gaps across the page: button 3 in state 1
            // gives 3 * 2 + 1 = 7.
            xml += "<picture pictindex=\"" + std::to_string(button * 2 + state) + "\"><RleCodedLines>";
            for (int row = 0; row < 60; ++row) {
                xml += "<RleCodedLine><Pixels>";
                for (const auto& [code, length] : RowRuns(state)) {
                    xml += Run(code, length);
                }
                xml += "</Pixels></RleCodedLine>";
            }
            xml += "</RleCodedLines></picture>";
        }
        xml += "</Button>";
    }
    xml += "</BOG></Page></InteractiveComposition><Palette>";
    // All 256 entries are written, although the rows use just codes 0 to 5.
    for (int i = 0; i < 256; ++i) {
        xml += "<PaletteEntry><palette_entry_id>" + std::to_string(i) + "</palette_entry_id><Y_value>" +
               std::to_string(PaletteY(i)) + "</Y_value><Cr_value>" + std::to_string(PaletteCr(i)) +
               "</Cr_value><Cb_value>" + std::to_string(PaletteCb(i)) +
               "</Cb_value><T_value>255</T_value></PaletteEntry>";
    }
    xml += "</Palette></MenuPage>";
    // Widening character by character is correct because the XML built above is pure ASCII.
    return std::u16string(xml.begin(), xml.end());
}

// Loads all pages once and keeps them for the benchmarks that only write. The constructor
// initialises COM before the first page is loaded.
struct Menu
{
    Menu()
    {
        CoInitialize(nullptr);
        for (int page = 0; page < Pages; ++page) {
            CM2TSMenuFile file;
            file.LoadMenuPageXml(PageXml(page));
            files.push_back(file);
        }
        for (const CM2TSMenuFile& file : files) {
            // Each stream is written once just to learn its size; the sum is the byte count behind
            // both throughput figures.
            bytes += file.WriteToBuffer().size();
        }
    }
    std::vector<CM2TSMenuFile> files;
    size_t bytes = 0;
};

const Menu& TheMenu()
{
    // Built on the first call and then shared. The benchmarks call this before their loops, so the
    // setup never falls into a measured iteration.
    static const Menu menu;
    return menu;
}

void BM_WriteMenuStream(benchmark::State& state)
{
    const Menu& menu = TheMenu();
    for (auto _ : state) {
        for (const CM2TSMenuFile& file : menu.files) {
            benchmark::DoNotOptimize(file.WriteToBuffer());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * menu.bytes));
}

void BM_CopySameBytes(benchmark::State& state)
{
    const Menu& menu = TheMenu();
    // Every copy has the average stream size. The division drops the remainder, at most 49 bytes
    // over all pages.
    std::vector<uint8_t> source(menu.bytes / Pages, 0x47);
    for (auto _ : state) {
        for (int page = 0; page < Pages; ++page) {
            // A new buffer per page means that allocating and zero-filling it is timed along with
            // the copy.
            std::vector<uint8_t> copy(source.size());
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * menu.bytes));
}

void BM_AssembleAndWriteMenuStream(benchmark::State& state)
{
    // The result is not needed here; the call makes sure that the shared setup, COM initialisation
    // included, has run before pages are loaded.
    TheMenu();
    std::vector<std::u16string> pages;
    for (int page = 0; page < Pages; ++page) {
        // The XML texts are generated up front, so the loop measures parsing, assembling and
        // writing, not string building.
        pages.push_back(PageXml(page));
    }
    for (auto _ : state) {
        for (const std::u16string& page : pages) {
            CM2TSMenuFile file;
            file.LoadMenuPageXml(page);
            benchmark::DoNotOptimize(file.WriteToBuffer());
        }
    }
}

// A page's picture as a binary PPM: its eight button pictures (300 x 60 each) one below the
// other, each pixel the palette entry's colour (BT.709, studio range).
void WritePagePicture(const std::string& path)
{
    // Adding 0.5 rounds to the nearest integer, and the clamp catches colours that fall outside
    // RGB: a black Y with chroma below 128 gives negative red or blue.
    auto clamp = [](double v) { return static_cast<char>(std::clamp(static_cast<int>(v + 0.5), 0, 255)); };
    std::string pixels;
    for (int button = 0; button < 4; ++button) {
        for (int state = 0; state < 2; ++state) {
            for (int row = 0; row < 60; ++row) {
                for (const auto& [code, length] : RowRuns(state)) {
                    // Stretches 16 to 235 over the full byte range: 1.164 * 219 is 254.9, which
                    // rounds to 255.
                    const double y = 1.164 * (PaletteY(code) - 16);
                    const double cr = PaletteCr(code) - 128, cb = PaletteCb(code) - 128;
                    const char rgb[3] = {clamp(y + 1.793 * cr), clamp(y - 0.213 * cb - 0.533 * cr),
                                         clamp(y + 2.112 * cb)};
                    for (int i = 0; i < length; ++i) {
                        pixels.append(rgb, 3);
                    }
                }
            }
        }
    }
    std::ofstream out(path, std::ios::binary);
    // The height is 4 buttons * 2 states * 60 rows = 480. These literals have to follow the loops
    // above, since the header must announce exactly the pixels that come after it.
    out << "P6\n300 480\n255\n" << pixels;
}

void BM_AssembleFiftyPagesAgainstConvert(benchmark::State& state)
{
    TheMenu();
    TestSupport::ScratchFolder folder("menu-pages-bench");
    std::vector<std::u16string> pages;
    std::vector<std::string> convert = {"convert"};
    for (int page = 0; page < Pages; ++page) {
        pages.push_back(PageXml(page));
        // Starting at 100 gives all names the same number of digits, page100 to page149.
        const std::string picture = folder.File("page" + std::to_string(100 + page) + ".ppm");
        WritePagePicture(picture);
        convert.push_back(picture);
    }
    // A single convert process handles all 50 pictures and numbers its outputs through %02d.
    convert.insert(convert.end(), {"-colors", "256", folder.File("quantized-%02d.png")});
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const std::u16string& page : pages) {
            CM2TSMenuFile file;
            // A refused page ends the benchmark, because a skipped page would make our time look
            // too short.
            if (!file.LoadMenuPageXml(page)) {
                state.SkipWithError("a page was refused");
                return;
            }
            benchmark::DoNotOptimize(file.WriteToBuffer());
        }
        // Our time is taken before convert starts. It covers work in memory, while convert's time
        // also includes reading the pictures and writing the PNG files.
        const double mine = std::chrono::duration<double>(Clock::now() - start).count();
        const double reference = Bench::TimedCommand(convert);
        if (reference < 0) {
            state.SkipWithError("convert failed");
            break;
        }
        state.SetIterationTime(mine);
        state.counters["convert_s"] = reference;
        state.counters["ratio"] = mine / reference;
    }
}

} // namespace

BENCHMARK(BM_WriteMenuStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleAndWriteMenuStream)->Unit(benchmark::kMillisecond)->Iterations(2);
// Manual time is needed because convert runs inside the measured loop; the three benchmarks above
// have no such command and use the library's own timing.
BENCHMARK(BM_AssembleFiftyPagesAgainstConvert)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
