// The effect item view in a list (a stack view with two header columns): the small icon, the
// caption cut at the first column, a sub-item in the second, and the column and caption geometry.

#include "cutlane/transitions/tests/TransitionGrid.h"

#include "widgets/itemview/Mubcolumns.h"
#include "widgets/itemview/Mubstackview.h"

#include <gtest/gtest.h>

namespace {

struct TransitionList
{
    TransitionList()
    {
        grid.container->SetView(nullptr);
        view = std::make_unique<MubStackView>(nullptr);
        view->SetUseColumns(true);
        view->SetShowColumnHeader(false);
        view->SetItemHeight(20);
        view->GetColumns()->SetAllowColumnsDestroying(true);
        auto* first = new MubColumn(u"Name");
        first->SetWidth(120);
        auto* second = new MubColumn(u"Id");
        second->SetWidth(80);
        view->GetColumns()->Add(first);
        view->GetColumns()->Add(second);
        grid.container->SetView(view.get());
    }
    ~TransitionList() { grid.container->SetView(nullptr); }
    TransitionGrid grid;
    std::unique_ptr<MubStackView> view;
};

TEST(EffectListRowTest, RowDrawsTheIconCaptionAndSubItem)
{
    TransitionList list;
    // Without picture A a list still draws its rows.
    list.grid.collection->SetLargeImage(nullptr);
    auto* item = static_cast<BaseEffectItem*>(list.grid.collection->GetItem(0));
    TStringList texts;
    texts.Add(u"1");
    item->SetSubItems(&texts);
    int overlays = 0;
    list.grid.itemView->OnDrawOverlayIcon = [&](TObject*, BaseEffectItem*, MubDrawDescriptor*, bool isStack) {
        EXPECT_TRUE(isStack);
        ++overlays;
    };
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(220, 20);
    target.Canvas()->Brush()->SetColor(static_cast<TColor>(0x404040));
    target.Canvas()->FillRect(Rect(0, 0, 220, 20));
    MubDrawDescriptor descriptor(&target, Rect(0, 0, 220, 20), nullptr);
    list.grid.itemView->DrawItem(item, &descriptor, MubStateFlags());
    EXPECT_EQ(overlays, 1);
    // The 16 x 16 icon at (4, 2).
    EXPECT_EQ(PixelRgb(&target, 4, 2), PixelRgb(list.grid.collection->GetSmallImage()->Bitmap(), 0, 0));
    EXPECT_EQ(PixelRgb(&target, 19, 17), PixelRgb(list.grid.collection->GetSmallImage()->Bitmap(), 15, 15));
    EXPECT_EQ(PixelRgb(&target, 3, 2), 0x404040u);
    auto inked = [&](int from, int to) {
        int n = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = from; x < to; ++x) {
                n += PixelRgb(&target, x, y) != 0x404040u;
            }
        }
        return n;
    };
    EXPECT_GT(inked(24, 117), 10); // the caption
    EXPECT_GT(inked(120, 200), 3); // the sub-item in the second column
    EXPECT_EQ(inked(200, 220), 0);
}

TEST(EffectListRowTest, ColumnsAndCaptionGeometry)
{
    TransitionList list;
    BaseEffectItemView* itemView = list.grid.itemView.get();
    struct Case
    {
        int x, column;
    } cases[] = {{0, 0}, {120, 0}, {121, 1}, {200, 1}, {201, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(itemView->GetColumnIndexAt(c.x), c.column) << c.x;
    }
    MubItem* item = list.grid.collection->GetItem(0);
    const TRect cell = list.view->GetItemRect(0);
    const TRect caption = itemView->GetCaptionRect(item);
    EXPECT_EQ(caption.left, cell.left + 16 + 8);
    EXPECT_EQ(caption.right, cell.left + 120 - 3);
    EXPECT_EQ(caption.top, cell.top);
    // Every edge of the row counts for the hit test.
    EXPECT_TRUE(itemView->ItemHitTest(cell.left, cell.top, item, cell));
    EXPECT_TRUE(itemView->ItemHitTest(cell.right, cell.bottom, item, cell));
    EXPECT_FALSE(itemView->ItemHitTest(cell.right + 1, cell.bottom, item, cell));
}

} // namespace
