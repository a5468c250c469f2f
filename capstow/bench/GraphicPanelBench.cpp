// Painting a graphic item panel of 200 items (ground, icon and caption each) at 1920 x 1080,
// against the class library's canvas drawing the same fills and texts at the same places
// directly. Counters: panel_ms, direct_ms and ratio (panel / direct; aim: at most 1.5).

#include "capstow/TQivGraphicPanel.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 200;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Scene
{
    std::unique_ptr<TQivGraphicPanel> panel;
};

Scene MakeScene()
{
    (void)Application;
    Scene scene;
    scene.panel = std::make_unique<TQivGraphicPanel>(nullptr);
    TQivGraphicPanel* panel = scene.panel.get();
    panel->SetColor(clBlack);
    panel->SetStartWidth(1280);
    panel->SetStartHeight(960);
    panel->SetShowStyle(ssKeepAspect);
    for (int i = 0; i < kItems; ++i) {
        TQivGraphicControl* item = panel->GraphicControls()->Add();
        const int column = i % 10;
        const int row = i / 10;
        item->StartRect()->SetBounds(column * 128, row * 48, 124, 44);
        item->IconStartRect()->SetBounds(2, 2, 40, 40);
        item->TextStartRect()->SetBounds(46, 0, 78, 44);
        item->SetColor(static_cast<TColor>(0x402010 + i));
        item->SetIconColor(clRed);
        item->Font()->SetHeight(-16);
        item->Font()->SetColor(clWhite);
        item->SetCaption(u"Device " + IntToStr(i));
    }
    return scene;
}

void DrawDirect(TCanvas* canvas, TQivGraphicPanel* panel)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(TRect(0, 0, kWidth, kHeight));
    for (int i = 0; i < panel->GraphicControls()->Count(); ++i) {
        TQivGraphicControl* item = panel->GraphicControls()->GetGraphicControl(i);
        const auto rect = [](const Gdiplus::RectF& r) {
            return TRect(int(r.X), int(r.Y), int(r.X + r.Width), int(r.Y + r.Height));
        };
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(item->Color());
        canvas->FillRect(rect(item->ItemRect));
        canvas->Brush()->SetColor(item->IconColor());
        canvas->FillRect(rect(item->IconRect));
        canvas->Font()->Assign(item->Font());
        canvas->Font()->SetHeight(-item->FontPixelSize());
        canvas->Brush()->SetStyle(bsClear);
        TRect text = rect(item->TextRect);
        canvas->TextRect(text, item->Caption(), TTextFormat() << tfCenter << tfWordBreak);
    }
}

void BM_Panel200ItemsAt1920x1080(benchmark::State& state)
{
    Scene scene = MakeScene();
    TBitmap target;
    target.SetSize(kWidth, kHeight);
    // The layout for the target size, as the snapshot makes it, for the direct drawing too.
    scene.panel->SetRenderSize(kWidth, kHeight);
    double panelSeconds = 0;
    double directSeconds = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        scene.panel->GetSnapShot(&target);
        const auto b = std::chrono::steady_clock::now();
        scene.panel->SetRenderSize(kWidth, kHeight);
        const auto c = std::chrono::steady_clock::now();
        DrawDirect(target.Canvas(), scene.panel.get());
        const auto d = std::chrono::steady_clock::now();
        panelSeconds += std::chrono::duration<double>(b - a).count();
        directSeconds += std::chrono::duration<double>(d - c).count();
    }
    const double n = double(state.iterations());
    state.counters["panel_ms"] = panelSeconds / n * 1000;
    state.counters["direct_ms"] = directSeconds / n * 1000;
    state.counters["ratio"] = directSeconds > 0 ? panelSeconds / directSeconds : 0;
}
BENCHMARK(BM_Panel200ItemsAt1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
