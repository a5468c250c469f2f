// Scrolling a standard list of 10 000 items in 20 groups end to end, a page per frame, in the
// grouped grid (cells of 60 x 40 in a 400 x 300 container) and in the grouped stack view (rows
// of 20 under a header of two columns), each frame rendered by the view into a frame bitmap as
// the container does. The reference draws the same visible cells (background, then one fill per
// cell) straight onto a bitmap in the same run ("ratio"). Filling the list inside one update
// bracket is counted in layouts of the attached view ("fill_layouts").

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstandardgroups.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubstandardlistitem.h"
#include "widgets/itemview/Mubwrappedlineview.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItems = 10000;
constexpr int kGroups = 20;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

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

TColor CellColour(const void* item)
{
    return static_cast<TColor>(0x204000 + (reinterpret_cast<uintptr_t>(item) / 64 % 7) * 0x10);
}

class BenchItemView : public MubItemView
{
public:
    BenchItemView() : MubItemView(nullptr) {}
    void DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags) override
    {
        TCanvas* canvas = ADescriptor->FBitmap->Canvas();
        canvas->Brush()->SetColor(CellColour(AItem));
        canvas->FillRect(ADescriptor->GetDrawRect());
    }
};

// Counts the layouts of the view it stands for.
template <class View> class CountingView : public View
{
public:
    CountingView() : View(nullptr) {}
    void UpdateViewportParams() override
    {
        ++layouts;
        View::UpdateViewportParams();
    }
    int layouts = 0;
};

struct Scene
{
    std::vector<std::unique_ptr<MubStandardGroup>> groups;
    MubStandardListCollection collection{nullptr};
    std::unique_ptr<TForm> form;
    MubContainer* container = nullptr;
    BenchItemView itemView;
    int fillLayouts = 0;

    Scene() { collection.SetAllowItemsDestroying(true); }
    ~Scene() { form.reset(); }

    // The list is filled while a view is attached, inside one update bracket.
    template <class View> void Build(View& view)
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, kWidth + 40, kHeight + 40);
        container = new MubContainer(form.get());
        container->SetParent(form.get());
        container->SetBounds(0, 0, kWidth, kHeight);
        view.SetAllowSoftScroll(false);
        container->SetView(&view);
        container->SetItemView(&itemView);
        container->SetCollection(&collection);
        const int before = view.layouts;
        collection.BeginUpdate();
        auto* list = static_cast<MubStandardGroups*>(collection.GetGroups());
        for (int g = 0; g < kGroups; ++g) {
            groups.push_back(std::make_unique<MubStandardGroup>(list));
            list->Add(groups.back().get());
        }
        for (int i = 0; i < kItems; ++i) {
            auto* item = new MubStandardListItem(u"item");
            collection.Add(item);
            groups[static_cast<size_t>(i % kGroups)]->Add(item);
        }
        collection.EndUpdate();
        fillLayouts = view.layouts - before;
        form->Show();
        for (int i = 0; i < 50 && !container->GetCache(); ++i) {
            Application->ProcessMessages();
            container->Repaint();
        }
    }
};

// One pass over the whole list, a page per frame: the view's frames, then the reference's.
template <class View, class Reference>
void ScrollEndToEnd(benchmark::State& state, Scene& scene, View& view, Reference reference)
{
    if (!scene.container->GetCache()) {
        state.SkipWithError("the container never painted");
        return;
    }
    TspSkinScrollBar* bar = scene.container->VerticalScrollBar();
    const int page = bar->PageSize();
    const int last = bar->Max() - page + 1;
    TBitmap frameBitmap(kWidth, kHeight);
    frameBitmap.SetPixelFormat(pf32bit);
    TBitmap target(kWidth, kHeight);
    target.SetPixelFormat(pf32bit);
    double ours = 0, bitmap = 0;
    int frames = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        frames = 0;
        for (int position = 0;; position = std::min(position + page, last)) {
            bar->SetPosition(position);
            MubDrawDescriptor descriptor(&frameBitmap, TRect(0, 0, kWidth, kHeight), nullptr);
            view.Draw(&descriptor);
            ++frames;
            if (position == last) {
                break;
            }
        }
        const double mine = std::chrono::duration<double>(Clock::now() - start).count();
        ours += mine;
        start = Clock::now();
        for (int position = 0;; position = std::min(position + page, last)) {
            TCanvas* canvas = target.Canvas();
            canvas->Brush()->SetColor(static_cast<TColor>(0x7F7F7F));
            canvas->FillRect(TRect(0, 0, kWidth, kHeight));
            reference(canvas, position);
            if (position == last) {
                break;
            }
        }
        bitmap += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(target.ScanLine(0));
        state.SetIterationTime(mine);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = frames;
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["bitmap_ms"] = bitmap / n * 1000;
    state.counters["ratio"] = bitmap > 0 ? ours / bitmap : 0;
    state.counters["fill_layouts"] = scene.fillLayouts;
}

// The cells of every group whose rows cross the page at Position, laid out as the grouped views
// lay them out: a header band, the gap before the rows, the rows, the gap after the group.
void DrawGroupedCells(TCanvas* canvas, Scene& scene, int position, int n, int cellWidth, int cellHeight,
                      int itemSpacing, int lineSpacing)
{
    const int pitch = cellHeight + lineSpacing;
    const int lead = 20 + 10;
    int p = 0;
    for (auto& group : scene.groups) {
        const int count = group->GetItemsCount();
        const int rows = (count + n - 1) / n;
        const int height = lead + rows * pitch - lineSpacing;
        if (p + height >= position && p < position + kHeight) {
            const int firstRow = std::max(0, (position - p - lead) / pitch);
            for (int row = firstRow; row < rows; ++row) {
                const int top = p + lead + row * pitch - position;
                if (top >= kHeight) {
                    break;
                }
                for (int column = 0; column < n && row * n + column < count; ++column) {
                    const int left = column * (cellWidth + itemSpacing);
                    canvas->Brush()->SetColor(CellColour(group->GetItem(row * n + column)));
                    canvas->FillRect(TRect(left, top, left + cellWidth, top + cellHeight));
                }
            }
        }
        p += height + 10;
    }
}

void BM_ScrollGroupedGridEndToEnd(benchmark::State& state)
{
    EnsureApplicationObject();
    Scene scene;
    CountingView<MubWrappedLineView> view;
    view.SetItemWidth(60);
    view.SetItemHeight(40);
    view.SetItemSpacing(4);
    view.SetLineSpacing(4);
    view.SetShowInGroups(true);
    scene.Build(view);
    const int n = view.ComputeItemsInLineCount();
    ScrollEndToEnd(state, scene, view, [&](TCanvas* canvas, int position) {
        DrawGroupedCells(canvas, scene, position, n, 60, 40, 4, 4);
    });
}
BENCHMARK(BM_ScrollGroupedGridEndToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollGroupedStackEndToEnd(benchmark::State& state)
{
    EnsureApplicationObject();
    Scene scene;
    CountingView<MubStackView> view;
    view.SetItemHeight(20);
    view.SetLineSpacing(2);
    MubColumns* columns = view.GetColumns();
    columns->SetAllowColumnsDestroying(true);
    for (int width : {200, 120}) {
        auto* column = new MubColumn(u"Column");
        column->SetWidth(width);
        columns->Add(column);
    }
    view.SetUseColumns(true);
    view.SetShowInGroups(true);
    scene.Build(view);
    ScrollEndToEnd(state, scene, view, [&](TCanvas* canvas, int position) {
        DrawGroupedCells(canvas, scene, position, 1, 320, 20, 0, 2);
    });
}
BENCHMARK(BM_ScrollGroupedStackEndToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
