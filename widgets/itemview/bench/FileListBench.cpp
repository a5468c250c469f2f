// The file collection against outside commands on the same files, in the same run: listing a
// folder of 5,000 files (items with icons, captions and filter checks) against
// `find -maxdepth 1`, and thumbnails of 200 1920 by 1080 JPEGs at 160 by 120 (loaded, scaled
// and drawn over the checkerboard, one after another) against ImageMagick's -thumbnail on the
// same files in one process (mogrify, which applies convert's options to each file in turn).
// Counters: ours_s, reference_s and ratio (ours / reference; below 1 is faster); the listing
// also beside find gathering the same fields per entry (fields_s, ratio_fields).

#include "widgets/itemview/Mubfilecollection.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 5000;
constexpr int kPictures = 200;

void EnsureApplicationObject()
{
    static bool made = false;
    if (!made) {
        if (!std::getenv("QT_QPA_PLATFORM")) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        Application->Initialize();
        made = true;
    }
}

UnicodeString U(const std::string& text)
{
    return UnicodeString(Platform::Utf8ToUtf16(text).c_str());
}

const TestSupport::ScratchFolder& FileFolder()
{
    static TestSupport::ScratchFolder folder = [] {
        TestSupport::ScratchFolder made("bench-files");
        // Without a folder (a full disk) nothing is made: never into the working folder.
        for (int i = 0; i < kFiles && !made.Path().empty(); ++i) {
            std::ofstream(made.Path() / ("file" + std::to_string(i) + (i % 5 == 0 ? ".jpg" : ".dat")));
        }
        return made;
    }();
    return folder;
}

const TestSupport::ScratchFolder& PictureFolder()
{
    static TestSupport::ScratchFolder folder = [] {
        TestSupport::ScratchFolder made("bench-pictures");
        if (made.Path().empty()) {
            return made;
        }
        const fs::path first = made.Path() / "photo000.jpg";
        TestSupport::MakeMedia(
            {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080", "-frames:v", "1", "-q:v", "3"},
            first.string());
        for (int i = 1; i < kPictures && fs::exists(first); ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "photo%03d.jpg", i);
            fs::copy_file(first, made.Path() / name);
        }
        return made;
    }();
    return folder;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, double ours, double reference)
{
    state.SetIterationTime(ours);
    state.counters["ours_s"] = ours;
    state.counters["reference_s"] = reference;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
    if (reference < 0) {
        state.SkipWithError("the reference command failed");
    }
}

void BM_ListFolderOf5000Files(benchmark::State& state)
{
    EnsureApplicationObject();
    const std::string path = FileFolder().Path().string();
    for (auto _ : state) {
        MubFileCollection collection(nullptr);
        const auto start = std::chrono::steady_clock::now();
        collection.SetDirectory(U(path));
        const double ours = Seconds(start);
        if (collection.GetCount() != kFiles) {
            state.SkipWithError("the folder was not listed whole");
            break;
        }
        Report(state, ours, Bench::TimedCommand({"find", path, "-maxdepth", "1"}));
        // The listing reads every entry's mode, size and time (the executable icon, the
        // read-only and hidden filters, the columns); plain find reads names only. find with
        // -printf of the same fields stats every entry as the listing does.
        const double fields =
            Bench::TimedCommand({"find", path, "-maxdepth", "1", "-printf", "%M %s %T@ %p\n"});
        state.counters["fields_s"] = fields;
        state.counters["ratio_fields"] = fields > 0 ? ours / fields : 0;
    }
    state.SetLabel("reference: find (names only); fields: find -printf '%M %s %T@ %p' (the same job)");
}
BENCHMARK(BM_ListFolderOf5000Files)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Thumbnails200Jpegs1920x1080At160x120(benchmark::State& state)
{
    EnsureApplicationObject();
    const fs::path folder = PictureFolder().Path();
    MubFileCollection collection(nullptr);
    collection.SetDirectory(U(folder.string()));
    if (collection.GetCount() != kPictures) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    const TestSupport::ScratchFolder out("bench-thumbs");
    std::vector<std::string> reference{"mogrify",    "-path",  out.Path().string(), "-format", "png",
                                       "-thumbnail", "160x120"};
    for (int i = 0; i < collection.GetCount(); ++i) {
        reference.push_back(Platform::Utf16ToUtf8(
            std::u16string(static_cast<MubFileItem*>(collection.GetItem(i))->GetFileName(true).c_str())));
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < collection.GetCount(); ++i) {
            MubTaskLoadThumbnail task(&collection, 160, 120, collection.GetItem(i), nullptr);
            if (!task.Process() || !task.GetThumbnail()) {
                state.SkipWithError("a thumbnail failed");
                return;
            }
        }
        const double ours = Seconds(start);
        Report(state, ours, Bench::TimedCommand(reference));
    }
}
BENCHMARK(BM_Thumbnails200Jpegs1920x1080At160x120)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
