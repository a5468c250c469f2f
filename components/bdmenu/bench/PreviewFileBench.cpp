// Writing the 10-second page preview of a 720 x 480 menu at 25 frames per second (250 frames of
// 360 x 240 pixels, uncompressed 32-bit AVI) against the ffmpeg command writing the same number
// of frames of that size as raw BGRA video in AVI, in the same run. Counters: ffmpeg_s (the
// reference's wall time) and ratio (ours / ffmpeg; aim: at most 1.5). The writer sleeps 1 ms per
// frame by design, so that preview jobs leave the editor responsive; that time is included in
// ratio and left out (250 x 1 ms) in ratio_without_pauses.

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CreatorPreviewFile.h"

#include "components/shared/CGdiPlusInit.h"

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

void BM_PagePreview10s720x480(benchmark::State& state)
{
    CoInitialize(nullptr);
    CGdiPlusInit gdiplus;
    gdiplus.Init();
    PlainRenderer renderer;
    BluRayMenu::SetElementPictureRenderer(&renderer);
    TestSupport::ScratchFolder folder("preview-bench");
    for (auto _ : state) {
        BluRayMenu::CBluRayMenuSimple menu;
        menu.FromXml(
            u"<menu width=\"720\" height=\"480\" framerate=\"25\" aspectx=\"4\" aspecty=\"3\"><page "
            u"duration=\"10\" "
            u"bkvideo=\"0\"><sound></sound><button index=\"0\" type=\"static\"><rect left=\"0\" top=\"0\" "
            u"right=\"720\" bottom=\"480\" resize=\"-1\"/><state><transforms/></state></button><button "
            u"index=\"0\" "
            u"type=\"mask\" drawtobackgroundupstate=\"1\"><rect left=\"100\" top=\"300\" right=\"300\" "
            u"bottom=\"360\" resize=\"-1\"/><state><up load=\"sync\"><transforms/></up><over load=\"sync\">"
            u"<transforms/></over></state></button></page></menu>");
        BluRayMenu::CreatorPreviewFile writer;
        const auto start = std::chrono::steady_clock::now();
        if (!writer.WritePagePreview(Platform::Utf8ToUtf16(folder.File("_page_0_.avi")), 10000.0, 25.0, &menu,
                                     0, nullptr)) {
            state.SkipWithError("the page preview could not be written");
            break;
        }
        const double mine = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double reference = Bench::TimedCommand(
            {"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "color=c=0x283CC8:s=360x240:r=25:d=10",
             "-vf", "drawbox=x=50:y=150:w=100:h=30:color=0x283CC8:t=fill", "-c:v", "rawvideo", "-pix_fmt",
             "bgra", "-f", "avi", folder.File("ffmpeg.avi")});
        if (reference < 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        state.SetIterationTime(mine);
        state.counters["ffmpeg_s"] = reference;
        state.counters["ratio"] = reference > 0 ? mine / reference : 0;
        // The same without the 1 ms pause the writer makes after each of its 250 frames.
        state.counters["ratio_without_pauses"] = reference > 0 ? (mine - 0.25) / reference : 0;
    }
    BluRayMenu::SetElementPictureRenderer(nullptr);
    CoUninitialize();
}

} // namespace

BENCHMARK(BM_PagePreview10s720x480)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
