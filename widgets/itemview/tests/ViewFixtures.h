#pragma once

// A small concrete grid over the view engine for the tests: cells of a fixed size in a fixed
// number of columns, plain coloured cells drawn by the item view (one colour per state), a
// container on a shown form, and a clock that never lets the animation timer tick by itself, so
// the tests drive every animation handler by hand.

#include "ItemViewFakes.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mubview.h"

#include "platform/vcl/Forms.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ItemViewTest {

// The timer thread sleeps until it is woken (to end): no tick arrives by itself.
class FrozenClock : public MubTimerClock
{
public:
    bool WaitForWake(std::unique_lock<std::mutex>& Lock, std::condition_variable& Wake, int,
                     const std::function<bool()>& Woken) override
    {
        Wake.wait(Lock, Woken);
        return true;
    }
    static FrozenClock* Instance()
    {
        static FrozenClock clock;
        return &clock;
    }
};

constexpr TColor kCellPlain = 0x00C000;    // green
constexpr TColor kCellSelected = 0xC00000; // blue
constexpr TColor kCellActivated = 0x00C0C0;

// Cells of CellWidth x CellHeight, Columns per row, from the top left of the client area; the
// scroll offsets move the content.
class GridView : public MubView
{
public:
    GridView() : MubView(nullptr) {}

    MubItem* GetItemAt(int X, int Y, TRect* ItemRect) override
    {
        const int index = IndexAt(X, Y);
        MubCollection* collection = GetCollection();
        if (index < 0 || !collection || index >= collection->GetCount()) {
            return nullptr;
        }
        if (ItemRect) {
            *ItemRect = GetItemRect(index);
        }
        return collection->GetItem(index);
    }
    TRect GetItemRect(int Index) override
    {
        const TPoint origin =
            GlobalToScroll(TPoint((Index % Columns) * CellWidth, (Index / Columns) * CellHeight));
        return TRect(origin.x, origin.y, origin.x + CellWidth, origin.y + CellHeight);
    }
    void MakeVisible(int Index, bool) override { madeVisible.push_back(Index); }
    int GetScrollIncrementSizeY(bool Forward, int) override { return Forward ? CellHeight : -CellHeight; }
    int GetScrollIncrementSizeX(bool Forward, int) override { return Forward ? CellWidth : -CellWidth; }
    // Selects the items whose cells the band covers.
    void AreaSelectionSelectItems() override { ++bandsEnded; }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        ++releases;
        MubView::MouseUp(Button, Shift, X, Y);
    }
    void Draw(MubDrawDescriptor* ADescriptor) override
    {
        ++frames;
        MubView::Draw(ADescriptor);
    }

    // The test's handles on the animation handlers and the layout.
    using MubView::FAreaEnd;
    using MubView::FAreaStart;
    using MubView::FAutoScrollStepX;
    using MubView::FAutoScrollStepY;
    using MubView::FHoverPoint;
    using MubView::FIdleAnimation;
    using MubView::FShowHintAnimation;
    using MubView::FSoftScrollAnimation;
    using MubView::FStartHintAnimation;
    using MubView::UpdateViewportParams;

    bool UpdateScrolls() override
    {
        ++scrollUpdates;
        return MubView::UpdateScrolls();
    }

    int Columns = 4;
    int CellWidth = 50;
    int CellHeight = 50;
    // Overrides the content width when not negative.
    int ContentWidth = -1;
    // Rows of content beyond the items (content taller than the items), for scroll tests.
    int ContentHeight = -1;
    int scrollUpdates = 0;
    int frames = 0;
    int releases = 0;
    int bandsEnded = 0;
    std::vector<int> madeVisible;

protected:
    int IndexAt(int X, int Y)
    {
        const TPoint p = ScrollToGlobal(TPoint(X, Y));
        if (p.x < 0 || p.y < 0 || p.x >= Columns * CellWidth) {
            return -1;
        }
        return (p.y / CellHeight) * Columns + p.x / CellWidth;
    }
    void DrawItems(MubDrawDescriptor* ADescriptor) override
    {
        MubCollection* collection = GetCollection();
        MubItemView* itemView = GetItemView();
        if (!collection || !itemView) {
            return;
        }
        for (int i = 0; i < collection->GetCount(); ++i) {
            const TRect r = GetItemRect(i);
            if (r.bottom <= FVisibleArea.top || r.top >= FVisibleArea.bottom) {
                continue;
            }
            ADescriptor->GetDrawRect() = r;
            itemView->DrawItem(collection->GetItem(i), ADescriptor, GetItemState(i, r));
        }
    }
    TRect ComputeBackgroundRect() override { return ClientArea(); }
    TRect ComputeVisibleArea() override { return ClientArea(); }
    TRect ComputeVisibleItemsRect() override { return ClientArea(); }
    TSize ComputeItemsBound() override
    {
        MubCollection* collection = GetCollection();
        const int count = collection ? collection->GetCount() : 0;
        const int rows = (count + Columns - 1) / Columns;
        return TSize(ContentWidth >= 0 ? ContentWidth : Columns * CellWidth,
                     ContentHeight >= 0 ? ContentHeight : rows * CellHeight);
    }
    TRect ClientArea()
    {
        MubContainer* container = GetContainer();
        if (!container) {
            return TRect();
        }
        int width = container->ClientWidth();
        int height = container->ClientHeight();
        if (container->VerticalScrollBar()->Visible()) {
            width -= container->VerticalScrollBar()->Width();
        }
        if (container->HorizontalScrollBar()->Visible()) {
            height -= container->HorizontalScrollBar()->Height();
        }
        return TRect(0, 0, width, height);
    }
};

// Fills each cell with one colour per state, with a one-pixel gap at its right and bottom.
class CellItemView : public MubItemView
{
public:
    CellItemView() : MubItemView(nullptr) {}

    void DrawItem(MubItem*, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) override
    {
        TCanvas* canvas = ADescriptor->FBitmap->Canvas();
        TRect r = ADescriptor->GetDrawRect();
        r.right -= 1;
        r.bottom -= 1;
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(AState.Contains(sfSelected)    ? kCellSelected
                                  : AState.Contains(sfActivated) ? kCellActivated
                                                                 : kCellPlain);
        canvas->FillRect(r);
        ++drawnItems;
    }
    UnicodeString GetHintText(int, int) override { return hintText; }
    TSize GetDraggedItemsWindowSize(int) override { return dragWindowSize; }
    void DrawDragInfo(MubDrawDescriptor* ADescriptor, bool, int, const TRect& ItemRect,
                      uint8_t& Alpha) override
    {
        TCanvas* canvas = ADescriptor->FBitmap->Canvas();
        canvas->Brush()->SetColor(kCellSelected);
        canvas->FillRect(ItemRect);
        Alpha = dragAlpha;
    }
    void MouseClick(TMouseButton, TShiftState, int, int) override { ++clicks; }

    UnicodeString hintText;
    TSize dragWindowSize{0, 0};
    uint8_t dragAlpha = 160;
    int drawnItems = 0;
    int clicks = 0;
};

// A shown form with a 200 x 200 container, a grid view, a cell item view and Count items.
struct GridFixture
{
    // The real clock only for tests that run the animations by themselves.
    explicit GridFixture(int Count = 12, bool RealClock = false)
    {
        MubContainer::SetSharedAnimationClock(RealClock ? nullptr : FrozenClock::Instance());
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 260, 260);
        container = new MubContainer(form.get());
        container->SetParent(form.get());
        container->SetBounds(0, 0, 200, 200);
        for (int i = 0; i < Count; ++i) {
            items.push_back(std::make_unique<TestItem>("item" + std::to_string(i)));
            collection.Add(items.back().get());
        }
        container->SetView(&view);
        container->SetItemView(&itemView);
        container->SetCollection(&collection);
        form->Show();
    }
    ~GridFixture()
    {
        form.reset();
        MubContainer::SetSharedAnimationClock(nullptr);
    }

    MubSelectedItems* Selection() { return view.GetSelectedItems(); }

    std::vector<std::unique_ptr<TestItem>> items;
    TestCollection collection;
    GridView view;
    CellItemView itemView;
    std::unique_ptr<TForm> form;
    MubContainer* container = nullptr;
};

} // namespace ItemViewTest
