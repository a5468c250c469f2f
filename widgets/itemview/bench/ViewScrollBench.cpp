// Scrolling a 10 000-item grid (4 columns of 50 x 50 cells in a 200 x 200 container): 100 frames,
// a page further per frame, each frame scrolled and rendered by the view engine into a frame
// bitmap as the container does. The reference draws the same visible cells (background, then one fill per
// cell) straight onto a bitmap with the drawing stand-in, in the same run ("ratio").

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mubview.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItems = 10000;
constexpr int kColumns = 4;
constexpr int kCell = 50;
// Equals kColumns * kCell, so four columns span the container and a 200-pixel page shows four full
// rows, or parts of five when the offset is not a multiple of 50.
constexpr int kSize = 200;
// Drawn in ten blocks of kFrames / 10. The reference loop numbers its frames as block * 10 +
// frame, which fits only while a block holds ten frames.
constexpr int kFrames = 100;

void EnsureApplicationObject()
{
    // Initialize runs once per process, however often the benchmark function is entered.
    static bool made = false;
    if (!made) {
        // Qt picks its platform when the application object is created, so this has to come before
        // Initialize. A platform set by the caller is kept.
        if (!std::getenv("QT_QPA_PLATFORM")) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        Application->Initialize();
        made = true;
    }
}

class BenchItem : public MubItem
{
};

class BenchCollection : public MubCollection
{
public:
    BenchCollection() : MubCollection(nullptr)
    {
        // The items member is initialised before this body runs, so the array already exists here.
        for (int i = 0; i < kItems; ++i) {
            SetItemCollection(&items[i]);
        }
    }
    ~BenchCollection() override
    {
        // Done in this body because the array is freed before the base destructor runs.
        for (int i = 0; i < kItems; ++i) {
            ClearItemCollection(&items[i]);
        }
    }
    MubItem* GetFirstItem() override { return &items[0]; }
    MubItem* GetNextItem(MubItem* AItem) override
    {
        const int i = IndexOf(AItem);
        return i >= 0 && i + 1 < kItems ? &items[i + 1] : nullptr;
    }
    int IndexOf(MubItem* AItem) override
    {
        // Finds the index from the address alone, without a search, which needs the items in one
        // contiguous array. Null or an item from elsewhere gives -1, and GetNextItem then answers
        // null.
        auto* item = static_cast<BenchItem*>(AItem);
        return item >= items.get() && item < items.get() + kItems ? static_cast<int>(item - items.get()) : -1;
    }
    MubItem* GetItem(int Index) override { return Index >= 0 && Index < kItems ? &items[Index] : nullptr; }
    int GetCount() override { return kItems; }

    std::unique_ptr<BenchItem[]> items{new BenchItem[kItems]};
};

TColor CellColour(int index)
{
    // Cycles through seven colours: index 10 gives 10 % 7 = 3, so 0x204030. Both loops take their
    // cell colours from here.
    return static_cast<TColor>(0x204000 + (index % 7) * 0x10);
}

class BenchGrid : public MubView
{
public:
    BenchGrid() : MubView(nullptr) {}
    MubItem* GetItemAt(int X, int Y, TRect* ItemRect) override
    {
        // Works in grid coordinates: point (120, 230) is row 4, column 2, so item 18. Negative
        // coordinates are refused before dividing, since -10 / 50 truncates to 0 and would hit the
        // first cell. An x of 200 or more would otherwise count as a cell of the next row.
        const TPoint p = ScrollToGlobal(TPoint(X, Y));
        const int index =
            p.x >= 0 && p.y >= 0 && p.x < kColumns * kCell ? (p.y / kCell) * kColumns + p.x / kCell : -1;
        if (index < 0 || index >= kItems) {
            return nullptr;
        }
        if (ItemRect) {
            *ItemRect = GetItemRect(index);
        }
        return GetCollection()->GetItem(index);
    }
    TRect GetItemRect(int Index) override
    {
        const TPoint o = GlobalToScroll(TPoint((Index % kColumns) * kCell, (Index / kColumns) * kCell));
        return TRect(o.x, o.y, o.x + kCell, o.y + kCell);
    }
    void MakeVisible(int, bool) override {}
    int GetScrollIncrementSizeY(bool Forward, int) override { return Forward ? kCell : -kCell; }

protected:
    void DrawItems(MubDrawDescriptor* ADescriptor) override
    {
        MubCollection* collection = GetCollection();
        MubItemView* itemView = GetItemView();
        // Only rows touching the visible area are drawn. The -1 leaves out a row that starts
        // exactly at the lower edge: offset 200 with height 200 gives rows 4 to 7, offset 225
        // gives rows 4 to 8.
        const int firstRow = GetScrollOffsetY() / kCell;
        const int lastRow = (GetScrollOffsetY() + FVisibleArea.Height() - 1) / kCell;
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const int index = row * kColumns + column;
                if (index >= kItems) {
                    return;
                }
                const TRect r = GetItemRect(index);
                // DrawItem takes its rectangle from the descriptor, so it must be set before each
                // call.
                ADescriptor->GetDrawRect() = r;
                itemView->DrawItem(collection->GetItem(index), ADescriptor, GetItemState(index, r));
            }
        }
    }
    TRect ComputeBackgroundRect() override { return Area(); }
    TRect ComputeVisibleArea() override { return Area(); }
    TRect ComputeVisibleItemsRect() override { return Area(); }
    // 200 x 125 000 pixels. The division is exact only while kItems is a multiple of kColumns; a
    // partly filled last row would not be counted.
    TSize ComputeItemsBound() override { return TSize(kColumns * kCell, (kItems / kColumns) * kCell); }
    TRect Area()
    {
        MubContainer* c = GetContainer();
        if (!c) {
            return TRect();
        }
        // A visible scroll bar takes its width from the area; DrawItems still draws all four
        // columns.
        const int bar = c->VerticalScrollBar()->Visible() ? c->VerticalScrollBar()->Width() : 0;
        return TRect(0, 0, c->ClientWidth() - bar, c->ClientHeight());
    }
};

class BenchItemView : public MubItemView
{
public:
    BenchItemView() : MubItemView(nullptr) {}
    void DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags) override
    {
        // One fill per cell, the same work the reference does for a cell.
        TCanvas* canvas = ADescriptor->FBitmap->Canvas();
        canvas->Brush()->SetColor(CellColour(AItem->GetIndex()));
        canvas->FillRect(ADescriptor->GetDrawRect());
    }
};

void BM_ScrollGridPagePerFrame(benchmark::State& state)
{
    EnsureApplicationObject();
    // Declared before the form, so the form and the container it owns are destroyed first, while
    // the collection and both views still exist.
    BenchCollection collection;
    BenchGrid view;
    BenchItemView itemView;
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, kSize + 40, kSize + 40);
    auto* container = new MubContainer(form.get());
    container->SetParent(form.get());
    container->SetBounds(0, 0, kSize, kSize);
    container->SetView(&view);
    container->SetItemView(&itemView);
    container->SetCollection(&collection);
    view.SetAllowSoftScroll(false);
    form->Show();
    // The cache serves as the sign that the container has painted; after 50 rounds without one the
    // benchmark gives up with an error.
    for (int i = 0; i < 50 && !container->GetCache(); ++i) {
        Application->ProcessMessages();
        container->Repaint();
    }
    if (!container->GetCache()) {
        state.SkipWithError("the container never painted");
        return;
    }
    TspSkinScrollBar* bar = container->VerticalScrollBar();
    const int page = bar->PageSize();
    TBitmap target(kSize, kSize);
    TCanvas* canvas = target.Canvas();
    // The frame as the container renders it, without the copy onto the window (the platform's
    // part, the same whatever draws the frame).
    TBitmap frameBitmap(kSize, kSize);
    frameBitmap.SetPixelFormat(pf32bit);

    double ours = 0, reference = 0;
    for (auto _ : state) {
        // Both totals run on across iterations, so the difference from this value is the time of
        // one iteration.
        const double before = ours;
        // Short blocks of each loop take turns, so a slowdown of the machine falls on both.
        for (int block = 0; block < 10; ++block) {
            auto start = Clock::now();
            for (int frame = 0; frame < kFrames / 10; ++frame) {
                const int next = bar->Position() + page;
                // Goes back to the top when a full page no longer fits. With a page of 200 and a
                // Max of 124 999, the last position would be 124 800.
                bar->SetPosition(next > bar->Max() - page + 1 ? 0 : next);
                // DrawItems leaves the last cell's rectangle in the descriptor, so each frame gets
                // a new one.
                MubDrawDescriptor descriptor(&frameBitmap, TRect(0, 0, kSize, kSize), nullptr);
                descriptor.PushState();
                view.Draw(&descriptor);
                descriptor.PopState();
            }
            ours += std::chrono::duration<double>(Clock::now() - start).count();
            start = Clock::now();
            for (int frame = 0; frame < kFrames / 10; ++frame) {
                // Block 3, frame 4 is frame 34: with a page of 200 the offset is 6800, showing
                // rows 136 to 139. The modulus keeps the whole page inside the grid.
                const int offset = ((block * 10 + frame) * page) % (kItems / kColumns * kCell - page);
                canvas->Brush()->SetColor(static_cast<TColor>(0x7F7F7F));
                canvas->FillRect(TRect(0, 0, kSize, kSize));
                for (int row = offset / kCell; row <= (offset + page - 1) / kCell; ++row) {
                    for (int column = 0; column < kColumns; ++column) {
                        const int index = row * kColumns + column;
                        const int top = row * kCell - offset;
                        canvas->Brush()->SetColor(CellColour(index));
                        canvas->FillRect(TRect(column * kCell, top, column * kCell + kCell, top + kCell));
                    }
                }
            }
            reference += std::chrono::duration<double>(Clock::now() - start).count();
        }
        // Keeps the reference drawing from being optimised away as unused.
        benchmark::DoNotOptimize(target.ScanLine(0));
        state.SetIterationTime(ours - before);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["bitmap_ms"] = reference / n * 1000;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
// Manual time makes the reported figure the one given to SetIterationTime, which leaves out the
// reference loop.
BENCHMARK(BM_ScrollGridPagePerFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
