// Writing a 50-page menu stream against copying the same number of bytes.

#include "components/bdmenu/CM2TSMenuFile.h"

#include "platform/com/ComRuntime.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Pages = 50;

std::string Run(int code, int length)
{
    return "<Pixel><pixel_code>" + std::to_string(code) + "</pixel_code><length>" + std::to_string(length) +
           "</length></Pixel>";
}

// A page of four 300 x 60 buttons, each with a normal and a selected picture.
std::u16string PageXml(int page)
{
    std::string xml = "<MenuPage filename=\"page" + std::to_string(page) +
                      ".m2ts\"><InteractiveComposition><Video><width>1920</width><height>1080</height>"
                      "<framerate>29.97</framerate></Video><Page default_selected_button=\"0\"><BOG>";
    for (int button = 0; button < 4; ++button) {
        xml += "<Button type=\"page\" index=\"" + std::to_string((page + 1) % Pages) + "\"><button_id>" +
               std::to_string(button) + "</button_id><width>300</width><height>60</height>";
        for (int state = 0; state < 2; ++state) {
            xml += "<picture pictindex=\"" + std::to_string(button * 2 + state) + "\"><RleCodedLines>";
            for (int row = 0; row < 60; ++row) {
                xml += "<RleCodedLine><Pixels>" + Run(0, 20) + Run(1 + state, 100) + Run(3, 1) + Run(4, 1) +
                       Run(5, 78) + Run(0, 100) + "</Pixels></RleCodedLine>";
            }
            xml += "</RleCodedLines></picture>";
        }
        xml += "</Button>";
    }
    xml += "</BOG></Page></InteractiveComposition><Palette>";
    for (int i = 0; i < 256; ++i) {
        xml += "<PaletteEntry><palette_entry_id>" + std::to_string(i) +
               "</palette_entry_id><Y_value>100</Y_value><Cr_value>128</Cr_value><Cb_value>128</Cb_value>"
               "<T_value>255</T_value></PaletteEntry>";
    }
    xml += "</Palette></MenuPage>";
    return std::u16string(xml.begin(), xml.end());
}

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
            bytes += file.WriteToBuffer().size();
        }
    }
    std::vector<CM2TSMenuFile> files;
    size_t bytes = 0;
};

const Menu& TheMenu()
{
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
    std::vector<uint8_t> source(menu.bytes / Pages, 0x47);
    for (auto _ : state) {
        for (int page = 0; page < Pages; ++page) {
            std::vector<uint8_t> copy(source.size());
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * menu.bytes));
}

void BM_AssembleAndWriteMenuStream(benchmark::State& state)
{
    TheMenu();
    std::vector<std::u16string> pages;
    for (int page = 0; page < Pages; ++page) {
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

} // namespace

BENCHMARK(BM_WriteMenuStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleAndWriteMenuStream)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
