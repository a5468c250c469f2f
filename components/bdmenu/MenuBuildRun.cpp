/*
 * Runs a menu build: it makes the folders, encodes a video stream for each page with a background
 * video, describes the menu as XML and hands that text to CMenuFinalizer. Pages are encoded either
 * on the calling thread or by worker threads that the calling thread watches. Both ways share the
 * flag behind BuildStopFlag: a failed encoder sets it, and later steps test it before going on.
 * BuildMenu does not clear the flag, so it must be 0 at the start.
 */
#include "components/bdmenu/MenuBuildRun.h"

#include "components/bdmenu/CMenuFinalizer.h"
#include "components/bdmenu/CacheManager.h"
#include "components/bdmenu/CompoundVideoM2TS.h"
#include "components/bdmenu/FinalizerXml.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace BluRayMenu {

namespace {

bool Stopped()
{
    return BuildStopFlag().load() != 0;
}

bool IsDirectory(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.c_str()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void MakeFolder(const std::u16string& path)
{
    if (!IsDirectory(path)) {
        // A failure shows later, when a stream cannot be written there.
        CreateDirectoryW(reinterpret_cast<LPCWSTR>(path.c_str()), nullptr);
    }
}

// UTF-8 with a byte-order mark, replacing the file whole; a file that cannot be written is
// skipped.
void WriteDebugFile(const std::u16string& path, const std::u16string& text)
{
    const std::string bytes = "\xEF\xBB\xBF" + Platform::Utf16ToUtf8(text);
    Platform::AtomicFile::WriteWhole(Platform::Utf16ToUtf8(path), bytes);
}

// File names are appended directly to the result, so a debugFolder set in the options must already
// end with a separator.
std::u16string DebugFolder(const MenuBuildOptions& options)
{
    return options.debugFolder.empty() ? options.folder + u"/" : options.debugFolder;
}

bool HasBackgroundVideo(IBluRayMenuPage* page)
{
    return page && page->IsBackgroundVideo();
}

void Checkpoint(const MenuBuildOptions& options)
{
    if (options.checkpoint) {
        options.checkpoint();
    }
}

bool SerialPageVideos(IBluRayMenuImp& menu, const MenuBuildOptions& options)
{
    for (int i = 0; i < menu.GetPageCount(); ++i) {
        // The callback runs before the stop test, so a stop requested inside it takes effect
        // before this page is started.
        Checkpoint(options);
        if (Stopped()) {
            return false;
        }
        IBluRayMenuPage* page = menu.GetPage(i);
        if (!HasBackgroundVideo(page)) {
            continue;
        }
        CompoundVideoM2TS encoder;
        if (!encoder.Build(PageVideoStreamName(options.folder, i), &menu, i, page->GetDuration(), 0,
                           nullptr)) {
            BuildStopFlag().store(1);
            return false;
        }
    }
    return true;
}

// Lives on the stack of ParallelPageVideos, and the workers hold a pointer to it, so they must be
// joined before that function returns. running counts started workers not yet finished, remaining
// the pages still to be dealt with.
struct ParallelState
{
    std::atomic<int> running{0};
    std::atomic<int> remaining{0};
    std::atomic<int32_t> framesDone{0};
};

void PageWorker(IBluRayMenuImp* menu, const MenuBuildOptions* options, int index, ParallelState* state)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IBluRayMenuPage* page = menu->GetPage(index);
    if (page && !Stopped() && page->IsBackgroundVideo()) {
        if (options->cache) {
            options->cache->MakeResident(index);
        }
        // The encoder sits in this inner block so that it is destroyed before CoUninitialize ends
        // COM on this thread.
        CompoundVideoM2TS encoder;
        if (!encoder.Build(PageVideoStreamName(options->folder, index), menu, index, page->GetDuration(), 1,
                           &state->framesDone)) {
            BuildStopFlag().store(1);
        }
    }
    // Both counts also go down for a page without a background video or after a stop; otherwise
    // the waiting loop would not see the end.
    --state->running;
    --state->remaining;
    CoUninitialize();
}

// Returns nothing: a failed page shows only in the stop flag, which BuildMenu tests afterwards. A
// worker is started only when none is running, so pages are encoded one at a time while this
// thread stays free for progress and checkpoints.
void ParallelPageVideos(IBluRayMenuImp& menu, const MenuBuildOptions& options)
{
    auto report = [&](int percent) {
        if (options.progress) {
            options.progress(3, -1, percent);
        }
    };
    ParallelState state;
    state.remaining = menu.GetPageCount();
    const long long total = TotalPageVideoFrames(menu);
    report(0);
    std::vector<std::thread> workers;
    int next = 0;
    auto lastReport = std::chrono::steady_clock::now();
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (state.running < 1) {
            Checkpoint(options);
        }
        if (state.running < 1 && next < menu.GetPageCount()) {
            // Counted before the thread exists, so the next round of the loop cannot start a
            // second worker alongside it.
            ++state.running;
            try {
                // The index is captured by value because next is increased right after the thread
                // starts; the other captures are references to objects that outlive the join
                // below.
                workers.emplace_back([&, index = next] {
                    // The page videos yield to everything else on the machine.
                    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
                    PageWorker(&menu, &options, index, &state);
                });
            } catch (const std::system_error&) {
                --state.running;
                --state.remaining;
            }
            ++next;
        }
        if (Stopped()) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        // Progress goes out roughly every two seconds: 300 of 1200 frames is reported as 25.
        if (now - lastReport > std::chrono::seconds(2)) {
            // No frames to encode counts as done, never as a division by zero.
            report(total > 0 ? static_cast<int>(static_cast<double>(state.framesDone) / total * 100) : 100);
            lastReport = now;
        }
    } while (state.remaining != 0);
    // Also reached after a stop. Destroying a std::thread that is still joinable would terminate
    // the program.
    for (std::thread& worker : workers) {
        worker.join();
    }
    report(100);
}

} // namespace

// Counts the same pages that PageWorker encodes, so the finished frames are measured against a
// matching total.
long long TotalPageVideoFrames(IBluRayMenuImp& menu)
{
    long long total = 0;
    for (int i = 0; i < menu.GetPageCount(); ++i) {
        IBluRayMenuPage* page = menu.GetPage(i);
        if (HasBackgroundVideo(page)) {
            total += PageVideoFrameCount(menu.GetFrameRate(), page->GetDuration());
        }
    }
    return total;
}

bool BuildMenu(IBluRayMenuImp* menu, const MenuBuildOptions& options)
{
    if (!menu || menu->GetPageCount() <= 0) {
        return false;
    }
    // CreateDirectoryW makes only the last part of a path, so BDMV has to come before STREAM, and
    // options.folder must already exist.
    MakeFolder(options.folder + u"/BDMV");
    MakeFolder(options.folder + u"/BDMV/STREAM");
    if (options.debugMode) {
        WriteDebugFile(DebugFolder(options) + u"BluRayMenu.xml", menu->ToXml());
    }
    if (options.threadScheme) {
        ParallelPageVideos(*menu, options);
    } else if (!SerialPageVideos(*menu, options)) {
        return false;
    }
    // Last call of the callback before the finalizer. The stop test after it also catches a page
    // that failed in a worker.
    Checkpoint(options);
    if (Stopped()) {
        return false;
    }
    const std::u16string xml = FinalizerXml(*menu, options.folder);
    if (options.debugMode) {
        WriteDebugFile(DebugFolder(options) + u"MenuFinalizer.xml", xml);
    }
    if (Stopped()) {
        return false;
    }
    // A text the finalizer cannot read, a page it drops, or a stream it cannot write fails the
    // build: the disc would lack a menu the build reported as made.
    CMenuFinalizer finalizer;
    if (!finalizer.LoadXml(xml) || !finalizer.GetError().empty() || Stopped()) {
        return false;
    }
    if (!finalizer.Build() || Stopped()) {
        return false;
    }
    return true;
}

} // namespace BluRayMenu
