// Building a menu of two pages whose background videos are 10 s of 1920 x 1080 at 24 frames per
// second (H.264 in BDAV .m2ts), frame by frame on the page workers, against the ffmpeg command
// encoding the same number of frames of that size to the same format with the same encoder
// settings, in the same run. Counters: ffmpeg_s (the reference's wall time) and ratio (ours /
// ffmpeg; aim: at most 1.3).

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/MenuBuildRun.h"

#include "platform/com/ComRuntime.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// Answers every request with one opaque colour in the requested size and ignores both texts, so
// drawing elements adds little to the measured build time.
class PlainRenderer : public BluRayMenu::IElementPictureRenderer
{
public:
    std::unique_ptr<Gdiplus::Bitmap> RenderTransforms(const std::u16string&, const std::u16string&, int width,
                                                      int height) override
    {
        auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics(picture.get()).Clear(Gdiplus::Color(255, 200, 60, 40));
        return picture;
    }
};

std::string Page()
{
    // The button's rectangle, 200 to 600 by 800 to 900, is 400 x 100 pixels at (200, 800), the
    // same box that the ffmpeg command draws with drawbox. Change the two together, as well as the
    // duration here and d=10 there, or the two sides no longer do comparable work.
    return "<page duration=\"10\" bkvideo=\"1\" pop_up=\"0\" title=\"0\"><sound></sound><button index=\"0\" "
           "type=\"mask\" drawtobackgroundupstate=\"1\"><rect left=\"200\" top=\"800\" right=\"600\" "
           "bottom=\"900\" "
           "resize=\"-1\"/><state><up load=\"sync\"><transforms><Fill/></transforms></up><over load=\"sync\">"
           "<transforms><Fill/></transforms></over></state><move left=\"-1\" right=\"-1\" up=\"-1\" "
           "down=\"-1\" "
           "key=\"-1\"/><action type=\"page\" link=\"1\"/></button></page>";
}

void BM_MenuWithTwo10sPageVideos1080p(benchmark::State& state)
{
    CoInitialize(nullptr);
    PlainRenderer renderer;
    // The renderer is registered by address and lives on this function's stack. It has to stay
    // registered for as long as menus are built and be withdrawn before the function returns.
    BluRayMenu::SetElementPictureRenderer(&renderer);
    TestSupport::ScratchFolder folder("menu-build-bench");
    for (auto _ : state) {
        BluRayMenu::CBluRayMenuSimple menu;
        // Parsing the XML happens before the clock starts and is not part of the result. A fresh
        // menu is made for each iteration, so none starts from a model that an earlier build has
        // used.
        menu.FromXml(
            Platform::Utf8ToUtf16("<menu width=\"1920\" height=\"1080\" framerate=\"24\" aspectx=\"16\" "
                                  "aspecty=\"9\">" +
                                  Page() + Page() + "</menu>"));
        BluRayMenu::MenuBuildOptions options;
        options.folder = Platform::Utf8ToUtf16(folder.Path().string());
        options.threadScheme = true;
        const auto start = std::chrono::steady_clock::now();
        // Leaving with break instead of return lets the cleanup after the loop run on failure too.
        if (!BluRayMenu::BuildMenu(&menu, options)) {
            state.SkipWithError("the menu build failed");
            break;
        }
        const double mine = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double reference = 0;
        // One ffmpeg run per page, each encoding 10 s * 24 = 240 frames. The runs follow one
        // another and their times are added, so the reference is the sum for 480 frames and gains
        // nothing from running pages side by side.
        for (int page = 0; page < 2; ++page) {
            const double took =
                Bench::TimedCommand({"ffmpeg",
                                     "-y",
                                     "-v",
                                     "error",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "color=c=black:s=1920x1080:r=24:d=10",
                                     "-vf",
                                     "drawbox=x=200:y=800:w=400:h=100:color=0x283CC8:t=fill",
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "veryfast",
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-f",
                                     "mpegts",
                                     "-mpegts_m2ts_mode",
                                     "1",
                                     folder.File("ffmpeg-" + std::to_string(page) + ".m2ts")});
            if (took < 0) {
                state.SkipWithError("ffmpeg failed");
                break;
            }
            reference += took;
        }
        state.SetIterationTime(mine);
        state.counters["ffmpeg_s"] = reference;
        // Without a positive reference the ratio is reported as 0, which avoids a division by
        // zero.
        state.counters["ratio"] = reference > 0 ? mine / reference : 0;
    }
    // Withdraws the pointer before the local renderer is destroyed; otherwise it would dangle.
    BluRayMenu::SetElementPictureRenderer(nullptr);
    CoUninitialize();
}

} // namespace

// Manual time keeps the ffmpeg runs out of the reported figure, and the fixed count keeps the
// library from repeating these long encodes.
BENCHMARK(BM_MenuWithTwo10sPageVideos1080p)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
