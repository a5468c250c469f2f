// Reading pictures through Pearlread and Quillread against the outside decoders heif-convert and
// dwebp on the same files, measured in the same run (scripts/bench prints the ratios). The
// outside decoders run as processes and write their picture files, as a user would run them;
// the readers hand out a picture of colour space 64 (HEIF) or 2 (WebP, as the codec returns it).
// The 12-megapixel WebP case measures the reader against libwebp decoding the same file in this
// process to the same 4:2:0 planes; its "ratio" counter is the reader's time over libwebp's.
// The HEIF memory case reads a 12-megapixel HEIF file in a fresh process of this program and runs
// heif-convert on the same file, each process's peak resident memory as the system counts it;
// "ratio" is ours over heif-convert's.

#include "components/imagereaders/Pearlread.h"
#include "components/imagereaders/Quillread.h"
#include "components/imagereaders/tests/ReaderFixtures.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"

#include <benchmark/benchmark.h>
#include <webp/decode.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A 4000 x 3000 picture, lossy WebP at quality 85.
struct LargeWebP
{
    std::string path;
    std::vector<uint8_t> bytes;
    bool ready = false;
};

const LargeWebP& Large()
{
    static const LargeWebP large = [] {
        LargeWebP l;
        const std::string png = Files().dir + "/large.png";
        l.path = Files().dir + "/large.webp";
        l.ready =
            MakePng(png, 4000, 3000) && RunTool({"cwebp", "-quiet", "-q", "85", png, "-o", l.path}) == 0;
        if (l.ready) {
            l.bytes = ReadFile(l.path);
        }
        return l;
    }();
    return large;
}

Com::Bstr Name(const std::string& path)
{
    return Com::Bstr(std::u16string(path.begin(), path.end()));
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
    const Com::Bstr name = Name(f.heic);
    for (auto _ : state) {
        ComPtr<IUnknown> picture;
        if (reader->OpenFile(name.Get()) != S_OK || reader->GetMasterImage(picture.Put()) != S_OK) {
            state.SkipWithError("the reader refused the file");
            break;
        }
        benchmark::DoNotOptimize(picture.Get());
    }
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
    const Com::Bstr name = Name(f.webp);
    for (auto _ : state) {
        ComPtr<IUnknown> picture;
        if (reader->OpenFile(name.Get()) != 0 || reader->GetImage(picture.Put()) != S_OK) {
            state.SkipWithError("the reader refused the file");
            break;
        }
        benchmark::DoNotOptimize(picture.Get());
    }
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

void BM_Quillread12MegapixelsAgainstLibwebp(benchmark::State& state)
{
    const LargeWebP& l = Large();
    ComPtr<IImageWebP> reader;
    if (!l.ready || FAILED(CoCreateInstance(CLSID_ImageWebP, nullptr, CLSCTX_INPROC_SERVER, IID_IImageWebP,
                                            reader.PutVoid()))) {
        state.SkipWithError("fixture or reader missing");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Com::Bstr name = Name(l.path);
    // One decode first, untimed: it loads the codec component and FFmpeg's libraries, as libwebp
    // is loaded with the program.
    {
        ComPtr<IUnknown> picture;
        if (reader->OpenFile(name.Get()) != 0 || reader->GetImage(picture.Put()) != S_OK) {
            state.SkipWithError("the reader refused the file");
            return;
        }
    }
    double mine = 0, reference = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            ComPtr<IUnknown> picture;
            if (reader->OpenFile(name.Get()) != 0 || reader->GetImage(picture.Put()) != S_OK) {
                state.SkipWithError("the reader refused the file");
                break;
            }
            benchmark::DoNotOptimize(picture.Get());
        }
        const auto t1 = Clock::now();
        int width = 0, height = 0, stride = 0, uvStride = 0;
        uint8_t *u = nullptr, *v = nullptr;
        uint8_t* y =
            WebPDecodeYUV(l.bytes.data(), l.bytes.size(), &width, &height, &u, &v, &stride, &uvStride);
        benchmark::DoNotOptimize(y);
        WebPFree(y);
        const auto t2 = Clock::now();
        if (!y) {
            state.SkipWithError("libwebp refused the file");
            break;
        }
        const double ours = std::chrono::duration<double>(t1 - t0).count();
        mine += ours;
        reference += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(ours);
    }
    state.counters["libwebp_ms"] = state.iterations() ? reference * 1000 / state.iterations() : 0;
    state.counters["ratio"] = reference > 0 ? mine / reference : 0;
}
BENCHMARK(BM_Quillread12MegapixelsAgainstLibwebp)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// libwebp alone on the same file, in a run of its own: the reference without the reader's
// allocations beside it in the process.
void BM_Libwebp12MegapixelsAlone(benchmark::State& state)
{
    const LargeWebP& l = Large();
    if (!l.ready) {
        state.SkipWithError("fixture missing");
        return;
    }
    for (auto _ : state) {
        int width = 0, height = 0, stride = 0, uvStride = 0;
        uint8_t *u = nullptr, *v = nullptr;
        uint8_t* y =
            WebPDecodeYUV(l.bytes.data(), l.bytes.size(), &width, &height, &u, &v, &stride, &uvStride);
        benchmark::DoNotOptimize(y);
        WebPFree(y);
    }
}
BENCHMARK(BM_Libwebp12MegapixelsAlone)->Iterations(10)->Unit(benchmark::kMillisecond);

// The peak resident memory, in kB, of a process started from the argument vector; -1 when it
// could not be started or failed.
long PeakKilobytes(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

std::string SelfPath()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

void BM_PearlreadPeakMemory12MegapixelsAgainstHeifConvert(benchmark::State& state)
{
    static const std::string heic = [] {
        const std::string png = Files().dir + "/large-heif.png";
        const std::string file = Files().dir + "/large.heic";
        return MakePng(png, 4000, 3000) && RunTool({"heif-enc", "-q", "85", png, "-o", file}) == 0
                   ? file
                   : std::string();
    }();
    if (heic.empty()) {
        state.SkipWithError("heif-enc could not make the file");
        return;
    }
    for (auto _ : state) {
        const long ours = PeakKilobytes({SelfPath(), "--read-heif", heic});
        const long theirs = PeakKilobytes({"heif-convert", heic, Files().dir + "/large-out.png"});
        if (ours < 0 || theirs < 0) {
            state.SkipWithError("a reader failed");
            break;
        }
        state.counters["ours_MB"] = ours / 1024.0;
        state.counters["heif_convert_MB"] = theirs / 1024.0;
        state.counters["ratio"] = static_cast<double>(ours) / static_cast<double>(theirs);
    }
}
BENCHMARK(BM_PearlreadPeakMemory12MegapixelsAgainstHeifConvert)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reading process of the memory case: the master picture of the file, nothing else.
int ReadHeif(const char* path)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 1;
    {
        ComPtr<IImageHeif> reader;
        const Com::Bstr name = Name(path);
        ComPtr<IUnknown> picture;
        if (SUCCEEDED(CoCreateInstance(CLSID_ImageHeif, nullptr, CLSCTX_INPROC_SERVER, IID_IImageHeif,
                                       reader.PutVoid())) &&
            reader->OpenFile(name.Get()) == S_OK && reader->GetMasterImage(picture.Put()) == S_OK) {
            result = 0;
        }
    }
    CoUninitialize();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--read-heif") == 0) {
        return ReadHeif(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
