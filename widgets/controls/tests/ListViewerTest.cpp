// The list viewer's layout: rows and columns of the vertical layout, the gap that astInterval
// chooses, item rectangles and hit tests, the horizontal row with its scroll bar, and the
// selection rules.

#include "widgets/controls/Jexlistviewer.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TJEXListViewer> MakeViewer(int width, int height, int count)
{
    auto viewer = std::make_unique<TJEXListViewer>(nullptr);
    viewer->SetBounds(0, 0, width, height);
    viewer->SetCount(count);
    return viewer;
}

TEST(ListViewerLayoutTest, ItemsWrapIntoRowsOfTheColumnsThatFit)
{
    struct Case
    {
        int width, count, columns, rows;
    };
    const Case cases[] = {
        {450, 9, 4, 3}, // (450 - 10) div (90 + 10) = 4 columns
        {100, 5, 1, 5}, // not even one column fits: one anyway
        {450, 0, 4, 0},
        {1000, 3, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " wide, " << c.count << " items");
        auto viewer = MakeViewer(c.width, 2000, c.count);
        EXPECT_EQ(viewer->Columns(), c.columns);
        EXPECT_EQ(viewer->Rows(), c.rows);
        EXPECT_FALSE(viewer->ScrollBar()->Visible());
    }
}

TEST(ListViewerLayoutTest, IntervalAutoSizeTakesTheFirstGapThatReachesTheMinimum)
{
    auto viewer = MakeViewer(300, 2000, 4);
    viewer->SetMinInterval(10);
    viewer->SetAutoSize(astInterval);
    // k = 3 gives (300 - 270) div 4 = 7, below 10; k = 2 gives (300 - 180) div 3 = 40.
    EXPECT_EQ(viewer->XBetweenItem(), 40);
    EXPECT_EQ(viewer->Columns(), 2);
    EXPECT_EQ(viewer->ItemRect(viewer->Item(0)), TRect(40, 10, 130, 100));
    EXPECT_EQ(viewer->ItemRect(viewer->Item(1)), TRect(170, 10, 260, 100));
    EXPECT_EQ(viewer->ItemRect(viewer->Item(2)), TRect(40, 110, 130, 200));
    EXPECT_EQ(viewer->ItemAt(171, 11), viewer->Item(1));
    EXPECT_EQ(viewer->ItemAt(260, 50), nullptr); // right edges lie outside
    EXPECT_EQ(viewer->ItemAt(150, 50), nullptr);

    viewer->SetAutoSize(astWidth);
    viewer->SetXBetweenItem(10);
    // (300 - 10 x 3) div 2 = 135 wide.
    EXPECT_EQ(viewer->ItemWidth(), 135);
}

TEST(ListViewerLayoutTest, ATallListScrollsAndShowsItsItemsOnRequest)
{
    auto viewer = MakeViewer(450, 300, 40);
    ASSERT_TRUE(viewer->ScrollBar()->Visible());
    const TRect client = viewer->GetClientRect();
    EXPECT_EQ(client.right, viewer->ScrollBar()->Left());
    EXPECT_EQ(viewer->FirstVisibleItem(), viewer->Item(0));
    viewer->MakeItemVisible(viewer->Item(39));
    EXPECT_GT(viewer->ScrollBar()->Position(), 0);
    const TRect last = viewer->ItemRect(viewer->Item(39));
    EXPECT_LE(last.bottom, viewer->Height());
    EXPECT_GE(last.top, 0);
    EXPECT_NE(viewer->FirstVisibleItem(), viewer->Item(0));
}

TEST(ListViewerLayoutTest, AHorizontalRowFillsTheHeightBetweenTheBigButtons)
{
    auto viewer = MakeViewer(400, 120, 10);
    viewer->SetOrientation(Horizontal);
    ASSERT_NE(viewer->BackwardButton(), nullptr);
    ASSERT_NE(viewer->ForwardButton(), nullptr);
    EXPECT_EQ(viewer->ForwardButton()->Left(), 400 - 20);
    // 10 + (10 + 90) x 10 = 1010 is wider than the 360 pixels between the buttons.
    ASSERT_TRUE(viewer->ScrollBar()->Visible());
    EXPECT_EQ(viewer->ScrollBar()->Max(), 1010);
    EXPECT_EQ(viewer->GetClientRect().left, 20);
    const TRect first = viewer->ItemRect(viewer->Item(0));
    EXPECT_EQ(first.Height(), viewer->GetClientRect().Height() - 20);
    EXPECT_EQ(viewer->ItemRect(viewer->Item(1)).left, first.right + 10);

    viewer->SetBigScrollButton(false);
    EXPECT_EQ(viewer->BackwardButton(), nullptr);
    EXPECT_EQ(viewer->GetClientRect().left, 0);
}

TEST(ListViewerSelectionTest, SingleSelectionKeepsOneItemAndTellsEveryChange)
{
    auto viewer = MakeViewer(450, 400, 5);
    std::vector<std::pair<int, bool>> told;
    viewer->OnSelectItem = [&](TObject*, TJEXListItem* item, bool selected) {
        told.emplace_back(item->Index(), selected);
    };
    viewer->SelectRange(3, 1);
    EXPECT_EQ(viewer->SelectedCount(), 3);
    EXPECT_EQ(viewer->FirstSelected(), viewer->Item(1));
    EXPECT_EQ(viewer->GetSelected(2), viewer->Item(3));
    EXPECT_EQ(viewer->GetSelected(3), nullptr);
    told.clear();
    viewer->SetMultySelect(false);
    EXPECT_EQ(viewer->SelectedCount(), 0);
    EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, false}}));
    viewer->Item(0)->SetSelected(true);
    viewer->Item(4)->SetSelected(true);
    EXPECT_EQ(viewer->SelectedCount(), 1);
    EXPECT_TRUE(viewer->Item(4)->Selected());

    viewer->DeleteItem(0);
    EXPECT_EQ(viewer->Count(), 4);
    EXPECT_EQ(viewer->Item(3)->Index(), 3);
    viewer->SetCount(7);
    EXPECT_EQ(viewer->Count(), 7);
    EXPECT_FALSE(viewer->Item(6)->Selected());
}

} // namespace

namespace {

// Painting asks OnDrawItem for the items in view only: the walk ends after the first item
// below the bottom edge, and items scrolled above the top are skipped.
TEST(ListViewerPaintTest, OnlyItemsInViewAreDrawn)
{
    auto viewer = MakeViewer(450, 300, 40);
    ASSERT_EQ(viewer->Columns(), 4);
    std::vector<int> drawn;
    viewer->OnDrawItem = [&](TObject*, TBitmap* bmp, TJEXListItem* item, const TRect&, bool& defaultDraw) {
        EXPECT_NE(bmp, nullptr);
        EXPECT_TRUE(defaultDraw);
        drawn.push_back(item->Index());
    };
    (void)viewer->ControlImage();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), 0);
    EXPECT_EQ(drawn.back(), 12); // rows 0 to 2, then the first item of row 3 ends the walk
    drawn.clear();
    viewer->ScrollBar()->SetPosition(200);
    (void)viewer->ControlImage();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), 4); // row 0 lies wholly above
}

} // namespace
