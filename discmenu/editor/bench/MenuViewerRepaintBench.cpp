// Repainting a 1920 x 1080 menu page in the viewer's edit presentation with its three safe-area
// overlays (the image view's window painted: its back buffer, the overlays drawn over it with
// GDI+, the buffer put on the window) against drawing the same picture with QPainter alone (the stand-in's
// bench support): each iteration does both, so the "ratio" counter (viewer over QPainter) is measured in the
// same run.

#include "discmenu/editor/BRMenuSerializer.h"
#include "discmenu/editor/Menuviewerbase.h"
#include "discmenu/editor/SimpleMenuFactory.h"

#include "foundation/MediaFrameHelpers.h"

#include "suite/QivPictureCanvas5/TImageView5.h"
#include "suite/QivPictureCanvas5/bench/ReferencePainting.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"
#include "timeline/model/Init.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The page picture: grey with a few coloured buttons.
std::vector<uint8_t> PagePicture()
{
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &bytes[(size_t(y) * kWidth + x) * 4];
            const bool button = (y / 180) % 2 == 1 && (x / 320) % 2 == 1;
            p[0] = button ? 40 : 128;
            p[1] = button ? 170 : 128;
            p[2] = button ? 200 : 128;
            p[3] = 255;
        }
    }
    return bytes;
}

// A viewer whose live control only hands out the page picture.
class BenchViewer : public TMenuViewer
{
public:
    BenchViewer(TComponent* owner, const std::vector<uint8_t>& picture)
        : TMenuViewer(owner), picture_(picture)
    {
    }
    int GetActivePage() override { return 0; }
    int GetActiveButton() override { return 0; }
    void ShowPage(int) override {}
    void SelectButton(int) override {}
    void BeginViewUpdate() override {}
    void EndViewUpdate() override {}
    void LoadMenuXml(const UnicodeString&) override {}
    IUnknown* GetPageImage(int) override
    {
        IUnknown* frame = nullptr;
        std::vector<uint8_t> copy = picture_;
        return PX3::ByteArrayToVideoData(copy.data(), kWidth, kHeight, &frame, false) ? frame : nullptr;
    }
    MenuBase::MenuSerializer* GetSerializer() override { return &serializer_; }
    double GetMenuSize() override { return 0; }

private:
    const std::vector<uint8_t>& picture_;
    MenuSerializers::BRMenuSerializer serializer_;
};

const char* const kMenu =
    "<MenuProject typeid=\"#800\"><Menu typeid=\"#802\" menuwidth=\"1920\" menuheight=\"1080\" "
    "standard=\"8\"><Pages typeid=\"#809\"><Main typeid=\"#803\" visible=\"1\"><Objects "
    "typeid=\"#80a\"/></Main></Pages></Menu><TitleSets typeid=\"#808\"/></MenuProject>";

void BM_RepaintPageWithOverlaysAgainstQPainter(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!com) {
        state.SkipWithError("COM did not start");
        return;
    }
    (void)Application;
    TimeLineEditing::Init init;
    auto* factory = new SimpleMenu::Factory;
    {
        auto* project = dynamic_cast<MenuBase::MenuProject*>(EditorBase::CreateNodeFromXmlText(
            UnicodeString(Platform::Utf8ToUtf16(kMenu).c_str()), factory, nullptr));
        const std::vector<uint8_t> picture = PagePicture();
        TForm* form = new TForm(nullptr);
        form->SetBounds(0, 0, kWidth + 100, kHeight + 100);
        auto* viewer = new BenchViewer(form, picture);
        viewer->SetParent(form);
        viewer->SetBounds(0, 0, kWidth, kHeight);
        form->Show();
        // The image view itself gets 1920 x 1080, so the page shows at zoom 1 as in the reference.
        TImageView5* view = viewer->ImageView;
        MenuViewerBase::PageEditor editor;
        viewer->SetMenuProject(project);
        viewer->SetPageEditor(&editor);
        viewer->SetMode(1);
        viewer->SetBounds(0, 0, 2 * kWidth - view->Width(), 2 * kHeight - view->Height());
        viewer->SetOverlays(7);
        viewer->FrameResize(viewer);
        if (view->Width() != kWidth || view->Height() != kHeight || view->GetViewZoom() != 1.0) {
            state.SkipWithError("the image view is not 1920 x 1080 at zoom 1");
            return;
        }
        TRect r;
        viewer->GetMenuRect(r, kWidth, kHeight, true);

        // The control's own window, repainted as the screen asks it to be.
        TWinControl* window = FindControl(view->ControlWindow());
        if (!window) {
            state.SkipWithError("the image view has no window");
            return;
        }
        // Counts the repaints that reached the viewer's overlays.
        int paints = 0;
        auto overlays = view->OnChangeBackBuffer;
        view->OnChangeBackBuffer = [&](TObject* sender, HDC dc) {
            ++paints;
            overlays(sender, dc);
        };
        // The form is exposed once its first events have run.
        for (auto start = Clock::now(); paints == 0 && Clock::now() - start < std::chrono::seconds(5);) {
            Application->ProcessMessages();
            window->Repaint();
        }
        paints = 0;
        std::vector<uint8_t> reference(size_t(kWidth) * kHeight * 4);
        double ours = 0;
        double raw = 0;
        for (auto _ : state) {
            auto t0 = Clock::now();
            window->Repaint();
            auto t1 = Clock::now();
            ImageViewBench::PaintReference(picture.data(), kWidth, kHeight, reference.data(), kWidth, kHeight,
                                           r.left, r.top, r.right, r.bottom);
            auto t2 = Clock::now();
            benchmark::DoNotOptimize(reference.data());
            ours += std::chrono::duration<double>(t1 - t0).count();
            raw += std::chrono::duration<double>(t2 - t1).count();
        }
        const double n = static_cast<double>(state.iterations());
        if (paints < state.iterations()) {
            state.SkipWithError("the image view's window was not repainted");
            return;
        }
        state.counters["viewer_ms"] = ours / n * 1000;
        state.counters["qpainter_ms"] = raw / n * 1000;
        state.counters["ratio"] = ours / raw;
        viewer->SetPageEditor(nullptr);
        delete form;
        EditorBase::ReleaseObject(project);
    }
    factory->Release();
}
BENCHMARK(BM_RepaintPageWithOverlaysAgainstQPainter)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
