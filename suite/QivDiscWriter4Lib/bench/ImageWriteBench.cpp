// Writing a DVD-Video folder (64 MB, a UDF 1.02 bridge) and a Blu-ray folder (512 MB, a UDF 2.50
// bridge with its metadata partition) to an image file through the writer's image drive (from
// adding the folder to the end of the write, the image on disk), against xorriso writing the same
// folder as an ISO 9660 image with Joliet and Rock Ridge names, in the same run. The writer's
// image is on the disk when the write ends; xorriso leaves its image in the page cache, so the
// reference is timed both as it ends and with its image flushed to the disk after it. Each side
// starts with nothing of the other waiting to go to the disk. Counters: xorriso_s and
// xorriso_on_disk_s (the reference's wall times), ratio (ours / xorriso on disk, the same end
// state; below 1 is faster) and ratio_unflushed (ours / xorriso as it ends).

#include "suite/QivDiscWriter4Lib/QivDiscWriter4Lib.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/win/WinString.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name)
{
    return fs::temp_directory_path() / name;
}

Com::Bstr Text(const std::string& s)
{
    return Com::Bstr(Platform::Utf8ToUtf16(s));
}

void MakeMovie(const fs::path& root)
{
    fs::create_directories(root / "VIDEO_TS");
    std::vector<char> bytes(16 * 1024 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 2654435761u >> 13);
    }
    for (int i = 1; i <= 4; ++i) {
        std::ofstream(root / "VIDEO_TS" / ("VTS_01_" + std::to_string(i) + ".VOB"), std::ios::binary)
            .write(bytes.data(), bytes.size());
    }
    std::ofstream(root / "VIDEO_TS" / "VIDEO_TS.IFO", std::ios::binary).write(bytes.data(), 12288);
}

void MakeBluRay(const fs::path& root)
{
    fs::create_directories(root / "BDMV" / "STREAM");
    fs::create_directories(root / "BDMV" / "CLIPINF");
    std::vector<char> bytes(128 * 1024 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 2654435761u >> 13);
    }
    for (int i = 1; i <= 4; ++i) {
        std::ofstream(root / "BDMV" / "STREAM" / ("0000" + std::to_string(i) + ".m2ts"), std::ios::binary)
            .write(bytes.data(), bytes.size());
        std::ofstream(root / "BDMV" / "CLIPINF" / ("0000" + std::to_string(i) + ".clpi"), std::ios::binary)
            .write(bytes.data(), 4096);
    }
    std::ofstream(root / "BDMV" / "index.bdmv", std::ios::binary).write(bytes.data(), 2048);
}

// One folder written through the writer with `fileSystem` (and the UDF revision, when not 0),
// timed against xorriso on the same folder.
void WriteFolder(benchmark::State& state, const fs::path& folder, SHORT fileSystem, LONG revision)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string image = Scratch("bench-discwriter.iso").string();
    for (auto _ : state) {
        Com::ComPtr<IDataWriter4> writer;
        CoCreateInstance(CLSID_DataWriter4, nullptr, CLSCTX_ALL, IID_IDataWriter4, writer.PutVoid());
        if (!writer) {
            state.SkipWithError("the writer is not registered");
            break;
        }
        writer->SetAdditionalParam(Text("Image File").Get(),
                                   Com::Variant::FromText(Platform::Utf8ToUtf16(image)));
        auto wait = [&] {
            LONG operation = 1;
            while (writer->get_operation(&operation) == S_OK && operation != 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        writer->DetectDrives();
        wait();
        SHORT count = 0;
        writer->get_driveCount(&count);
        writer->put_driveNum(static_cast<SHORT>(count - 1));
        // The drive detection is an operation of its own; the write is what is measured.
        ::sync();
        auto start = std::chrono::steady_clock::now();
        writer->put_volumeFileSystem(fileSystem);
        if (revision) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            v.lVal = revision;
            writer->SetAdditionalParam(Text("UDFVersion").Get(), v);
        }
        writer->ItemAdd(Text(folder.string()).Get());
        writer->WriteStart();
        wait();
        LONG error = 0;
        writer->get_operationLastError(&error);
        double mine = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ::sync();
        const std::string theirs = Scratch("bench-xorriso.iso").string();
        auto referenceStart = std::chrono::steady_clock::now();
        double reference = Bench::TimedCommand({"xorriso", "-as", "mkisofs", "-quiet", "-J", "-R", "-V",
                                                "MOVIE", "-o", theirs, folder.string()});
        const int flushed = ::open(theirs.c_str(), O_RDONLY | O_CLOEXEC);
        const bool onDisk = flushed >= 0 && ::fsync(flushed) == 0;
        if (flushed >= 0) {
            ::close(flushed);
        }
        double referenceOnDisk =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - referenceStart).count();
        if (!onDisk) {
            reference = -1;
        }
        state.SetIterationTime(mine);
        state.counters["xorriso_s"] = reference;
        state.counters["xorriso_on_disk_s"] = referenceOnDisk;
        state.counters["ratio"] = reference > 0 ? mine / referenceOnDisk : 0;
        state.counters["ratio_unflushed"] = reference > 0 ? mine / reference : 0;
        if (error != 0) {
            state.SkipWithError("the write failed");
        } else if (reference < 0) {
            state.SkipWithError("xorriso failed");
        }
    }
    fs::remove_all(folder);
    fs::remove(image);
    fs::remove(Scratch("bench-xorriso.iso"));
}

void BM_DvdVideoFolderToImage64MB(benchmark::State& state)
{
    fs::path movie = Scratch("bench-discwriter-movie");
    MakeMovie(movie);
    WriteFolder(state, movie, QivFileSystemDvdVideo, 201);
}

void BM_BluRayFolderToImage512MB(benchmark::State& state)
{
    fs::path film = Scratch("bench-discwriter-film");
    MakeBluRay(film);
    WriteFolder(state, film, QivFileSystemBluRay, 250);
}

} // namespace

BENCHMARK(BM_DvdVideoFolderToImage64MB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BluRayFolderToImage512MB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
