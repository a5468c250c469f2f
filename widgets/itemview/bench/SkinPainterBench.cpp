// Painting a skinned item background: a 160 x 90 nine-piece image from a premultiplied skin
// picture, RGBA mode, caching on, drawn 10 000 times onto an item bitmap. The reference copies a
// ready 160 x 90 bitmap onto the same target as often (BitBlt), in the same run ("ratio").

#include "widgets/itemview/Mubdrawdescriptor.h"
#include "widgets/itemview/Mubskinutils.h"

#include "foundation/SkinDataClasses.h"
#include "platform/skin/TspPngImage.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDraws = 10000;
constexpr int kWidth = 160;
constexpr int kHeight = 90;

std::string PngBytes(TBitmap* bitmap)
{
    TspPngImage png;
    png.Assign(bitmap);
    TMemoryStream stream;
    png.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// A 40 x 30 item with 6-pixel borders over a mask that makes the client half transparent.
std::unique_ptr<TspSkinData> MakeSkin()
{
    BindSkinDataClasses();
    TBitmap picture(40, 30), mask(40, 30);
    picture.Canvas()->Brush()->SetColor(0x3050A0);
    picture.Canvas()->FillRect(TRect(0, 0, 40, 30));
    picture.Canvas()->Brush()->SetColor(0xC08040);
    picture.Canvas()->FillRect(TRect(6, 6, 34, 24));
    mask.Canvas()->Brush()->SetColor(0xFFFFFF);
    mask.Canvas()->FillRect(TRect(0, 0, 40, 30));
    mask.Canvas()->Brush()->SetColor(0x808080);
    mask.Canvas()->FillRect(TRect(6, 6, 34, 24));
    const std::string ini = "[PICTURES]\r\ncount=2\r\n0=p.png\r\n1=m.png\r\n"
                            "[SKINCONTROLS]\r\ncount=1\r\n0=MubItemView:mubskindata\r\n"
                            "[MubItemView]\r\npictureindex=0\r\nmaskpictureindex=1\r\nRgbaSupport=1\r\n"
                            "RectNames=Item.Solid\r\nItem.Solid=0,0,40,30\r\nItem.Solid.Client=6,6,34,24\r\n";
    auto skin = std::make_unique<TspSkinData>(nullptr);
    skin->LoadFromFiles(ini, {{"p.png", PngBytes(&picture)}, {"m.png", PngBytes(&mask)}});
    return skin;
}

// One run of both loops; false when the painter could not draw.
bool Run(TspSkinData* skin, double& ours, double& reference)
{
    MubSkinPainter painter;
    painter.SetSkinData(skin);
    painter.SetSkinDataName(u"MubItemView");
    painter.SetRectName(u"Item.Solid");
    painter.SetRgbaModeEnabled(true);
    TBitmap target(kWidth + 20, kHeight + 20);
    MubDrawDescriptor descriptor(&target, TRect(10, 10, 10 + kWidth, 10 + kHeight), nullptr);
    if (!painter.DrawSkinRect(&descriptor, nullptr)) {
        return false;
    }
    TBitmap ready(kWidth, kHeight);
    HDC targetDC = target.Canvas()->Handle();
    HDC readyDC = ready.Canvas()->Handle();
    // Alternating blocks, so a busy machine slows both alike.
    for (int block = 0; block < 10; ++block) {
        auto start = Clock::now();
        for (int i = 0; i < kDraws / 10; ++i) {
            painter.DrawSkinRect(&descriptor, nullptr);
        }
        ours += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        for (int i = 0; i < kDraws / 10; ++i) {
            BitBlt(targetDC, 10, 10, kWidth, kHeight, readyDC, 0, 0, SRCCOPY);
        }
        reference += std::chrono::duration<double>(Clock::now() - start).count();
    }
    benchmark::DoNotOptimize(target.ScanLine(0));
    return true;
}

void BM_SkinnedItemBackground(benchmark::State& state)
{
    auto skin = MakeSkin();
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const double before = ours;
        if (!Run(skin.get(), ours, reference)) {
            state.SkipWithError("the skin painter could not draw the fixture skin");
            return;
        }
        state.SetIterationTime(ours - before);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["bitblt_ms"] = reference / n * 1000;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_SkinnedItemBackground)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
