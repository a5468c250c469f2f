// The common palette of 40 button pictures of 400 x 200 against ImageMagick making one
// 256-colour map of the same pictures and remapping each to it, in the same run. Counters:
// magick_s (the reference's wall time) and ratio (ours / ImageMagick; aim: not above 1).

#include "components/bdmenu/CommonPalette.h"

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
#include <vector>

namespace {

constexpr int kPictures = 40;
constexpr int kWidth = 400;
constexpr int kHeight = 200;

// A rounded button: a gradient of the picture's own hue on a transparent ground.
std::unique_ptr<Gdiplus::Bitmap> ButtonPicture(int n)
{
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, kWidth, kHeight);
    Gdiplus::BitmapData data{};
    bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data);
    for (int y = 0; y < kHeight; ++y) {
        // Rows are Stride bytes apart, which is the bitmap's own figure and not necessarily 4 *
        // kWidth. The bytes of a 32bppARGB pixel lie in the order blue, green, red, alpha.
        auto* row = static_cast<uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x > 8 && x < kWidth - 8 && y > 8 && y < kHeight - 8;
            row[4 * x] = static_cast<uint8_t>(x * 255 / kWidth);
            row[4 * x + 1] = static_cast<uint8_t>(y * 255 / kHeight);
            // The largest value is 39 * 6 + 15 = 249. A picture number of 41 would be the first to
            // wrap past 255, so raising kPictures above 41 changes the hues.
            row[4 * x + 2] = static_cast<uint8_t>(n * 6 + (x ^ y) % 16);
            // The border gets alpha 0 to 210 in steps of 30, repeating every eight columns, so the
            // palette also has to deal with partly transparent pixels.
            row[4 * x + 3] = inside ? 255 : static_cast<uint8_t>(x % 8 * 30);
        }
    }
    bitmap->UnlockBits(&data);
    return bitmap;
}

void BM_CommonPalette40Buttons400x200(benchmark::State& state)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CGdiPlusInit gdiplus;
    // The initialiser is declared before the pictures and is therefore destroyed after them.
    gdiplus.Init();
    TestSupport::ScratchFolder scratch("palette-bench");
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures;
    std::vector<Gdiplus::Bitmap*> inputs;
    std::vector<std::string> files;
    CLSID png;
    Gdiplus::GetEncoderClsid(u"image/png", &png);
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(ButtonPicture(i));
        // The raw pointer stays valid while the vector grows, because only the unique_ptr moves,
        // not the bitmap it owns.
        inputs.push_back(pictures.back().get());
        files.push_back((scratch.Path() / ("button" + std::to_string(i) + ".png")).string());
        // ImageMagick works from files, so each picture is also saved as PNG, before any timing
        // starts.
        pictures.back()->Save(Platform::Utf8ToUtf16(files.back()).c_str(), &png);
    }
    const std::string map = (scratch.Path() / "map.png").string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BluRayMenu::CommonPalette palette;
        const bool made = BluRayMenu::BuildCommonPalette(inputs, palette);
        // The clock is read before the ImageMagick commands start, so only BuildCommonPalette
        // counts as our time.
        const double mine = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::vector<std::string> mapCommand = {"convert"};
        mapCommand.insert(mapCommand.end(), files.begin(), files.end());
        // The pictures are joined side by side into one image of 16000 x 200, reduced to 256
        // colours together, and the map keeps one pixel per colour left.
        mapCommand.insert(mapCommand.end(), {"+append", "-colors", "256", "-unique-colors", map});
        double reference = Bench::TimedCommand(mapCommand);
        std::vector<std::string> remap = {"mogrify", "-path", scratch.Path().string() + "/", "-format", "bmp",
                                          "-remap",  map};
        remap.insert(remap.end(), files.begin(), files.end());
        // A negative time stands for a failed command. Remapping is not tried without a map, and
        // the -1 is carried on so that a failure in either step reaches the check below.
        const double remapTime = reference < 0 ? -1 : Bench::TimedCommand(remap);
        reference = remapTime < 0 ? -1 : reference + remapTime;
        state.SetIterationTime(mine);
        state.counters["magick_s"] = reference;
        state.counters["ratio"] = reference > 0 ? mine / reference : 0;
        if (!made) {
            state.SkipWithError("the palette failed");
        } else if (reference < 0) {
            state.SkipWithError("ImageMagick failed");
        }
    }
}

} // namespace

// The reported time is the one handed to SetIterationTime; the ImageMagick runs inside the loop
// would otherwise be counted as ours.
BENCHMARK(BM_CommonPalette40Buttons400x200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
