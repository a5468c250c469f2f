// Reading pictures through Pearlread and Quillread against the outside decoders heif-convert and
// dwebp on the same files, measured in the same run (scripts/bench prints the ratios). The
// outside decoders run as processes and write their picture files, as a user would run them;
// the readers hand out a picture of colour space 64 (HEIF) or 2 (WebP, as the codec returns it).

#include "components/imagereaders/Pearlread.h"
#include "components/imagereaders/Quillread.h"
#include "components/imagereaders/tests/ReaderFixtures.h"

#include "platform/com/Com.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ReaderFixtures;
using Com::ComPtr;

namespace {

struct Fixtures
{
    std::string dir;
    std::string heic;
    std::string webp;
    bool ready = false;
};

const Fixtures& Files()
{
    static const Fixtures files = [] {
        Fixtures f;
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        f.dir = TempFolder();
        std::string png = f.dir + "/src.png";
        f.heic = f.dir + "/picture.heic";
        f.webp = f.dir + "/picture.webp";
        f.ready = MakePng(png, 1024, 768) && RunTool({"heif-enc", "-q", "85", png, "-o", f.heic}) == 0 &&
                  RunTool({"cwebp", "-quiet", "-q", "85", png, "-o", f.webp}) == 0;
        return f;
    }();
    return files;
}

BSTR Name(const std::string& path)
{
    std::u16string wide(path.begin(), path.end());
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

void BM_PearlreadMasterImage(benchmark::State& state)
{
    const Fixtures& f = Files();
    ComPtr<IImageHeif> reader;
    if (!f.ready || FAILED(CoCreateInstance(CLSID_ImageHeif, nullptr, CLSCTX_INPROC_SERVER, IID_IImageHeif,
                                            reader.PutVoid()))) {
        state.SkipWithError("fixtures or reader missing");
        return;
    }
    BSTR name = Name(f.heic);
    for (auto _ : state) {
        ComPtr<IUnknown> picture;
        if (reader->OpenFile(name) != S_OK || reader->GetMasterImage(picture.Put()) != S_OK) {
            state.SkipWithError("the reader refused the file");
            break;
        }
        benchmark::DoNotOptimize(picture.Get());
    }
    SysFreeString(name);
}
BENCHMARK(BM_PearlreadMasterImage)->Unit(benchmark::kMillisecond);

void BM_HeifConvertReference(benchmark::State& state)
{
    const Fixtures& f = Files();
    for (auto _ : state) {
        if (!f.ready || RunTool({"heif-convert", f.heic, f.dir + "/out.png"}) != 0) {
            state.SkipWithError("heif-convert failed");
            break;
        }
    }
}
BENCHMARK(BM_HeifConvertReference)->Unit(benchmark::kMillisecond);

void BM_QuillreadImage(benchmark::State& state)
{
    const Fixtures& f = Files();
    ComPtr<IImageWebP> reader;
    if (!f.ready || FAILED(CoCreateInstance(CLSID_ImageWebP, nullptr, CLSCTX_INPROC_SERVER, IID_IImageWebP,
                                            reader.PutVoid()))) {
        state.SkipWithError("fixtures or reader missing");
        return;
    }
    BSTR name = Name(f.webp);
    for (auto _ : state) {
        ComPtr<IUnknown> picture;
        if (reader->OpenFile(name) != 0 || reader->GetImage(picture.Put()) != S_OK) {
            state.SkipWithError("the reader refused the file");
            break;
        }
        benchmark::DoNotOptimize(picture.Get());
    }
    SysFreeString(name);
}
BENCHMARK(BM_QuillreadImage)->Unit(benchmark::kMillisecond);

void BM_DwebpReference(benchmark::State& state)
{
    const Fixtures& f = Files();
    for (auto _ : state) {
        if (!f.ready || RunTool({"dwebp", "-quiet", f.webp, "-ppm", "-o", f.dir + "/out.ppm"}) != 0) {
            state.SkipWithError("dwebp failed");
            break;
        }
    }
}
BENCHMARK(BM_DwebpReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
