// The list layout: row widths from the view, a fixed width or the columns, hit rectangles that
// match the painted rows under horizontal scroll, the line spacing, bands that stop at a group's
// last item, the header strip, and the arrow keys.

#include "LayoutFixtures.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

using namespace ItemViewTest;

namespace {

using StackFixture = LayoutFixture<Stack>;

// Appends one column for each width. The columns are made with new and nothing here deletes them,
// so the list is first allowed to destroy them.
void AddColumns(MubStackView& view, std::initializer_list<int> widths)
{
    MubColumns* columns = view.GetColumns();
    columns->SetAllowColumnsDestroying(true);
    for (int width : widths) {
        auto* column = new MubColumn(u"Column");
        column->SetWidth(width);
        columns->Add(column);
    }
}

TEST(StackViewTest, RowWidthsFollowTheColumnsOrTheView)
{
    struct Case
    {
        bool useColumns;
        bool byColumns;
        bool autoWidth;
        // The total of two columns, the second of them fixed at 50, so the value has to be above
        // 50.
        int columnsWidth;
        int expected;
    } cases[] = {
        {true, true, true, 150, 150},   // as wide as the columns, narrower than the view
        {true, false, true, 150, 300},  // at least the view
        {true, false, true, 450, 450},  // wider than the view
        {false, true, true, 150, 300},  // the view
        {false, true, false, 150, 120}, // ItemWidth
    };
    // With columns in use, byColumns takes their total as it stands, and without it the view's
    // width is the minimum: 150 becomes 300 while 450 stays. Without columns byColumns has no
    // effect, and autoWidth chooses between the view's width and ItemWidth. The expected 300 also
    // needs the three rows to fit, since a vertical scroll bar would narrow the view.
    for (const Case& c : cases) {
        StackFixture f(3, 300, 200);
        AddColumns(f.view, {c.columnsWidth - 50, 50});
        f.view.SetItemWidth(120);
        f.view.SetAutoItemWidth(c.autoWidth);
        f.view.SetAutoItemWidthByColumns(c.byColumns);
        f.view.SetUseColumns(c.useColumns);
        EXPECT_EQ(f.view.GetItemWidth(), c.expected) << c.useColumns << c.byColumns << c.autoWidth;
        EXPECT_EQ(f.view.GetItemRect(1).Width(), c.expected);
        // A point right of the row hits nothing.
        EXPECT_EQ(f.view.GetItemAt(c.expected + 1, 5, nullptr), nullptr);
        // The row's last pixel is tried only where the row is narrower than the view. For the 450
        // wide row it would be at 449, outside the 300 wide view.
        if (c.expected < 300) {
            EXPECT_EQ(f.view.GetItemAt(c.expected - 1, 5, nullptr), f.Item(0));
        }
    }
}

TEST(StackViewTest, TheHitRectangleIsThePaintedOneUnderHorizontalScroll)
{
    StackFixture f(30, 300, 200);
    // 600 of columns in a view of 300 forces the horizontal scroll bar, without which the offset
    // of 120 below could not be reached.
    AddColumns(f.view, {400, 200});
    f.view.SetUseColumns(true);
    f.view.SetShowColumnHeader(true);
    ASSERT_TRUE(f.container->HorizontalScrollBar()->Visible());
    // The vertical position comes first and the horizontal second, which is why the rectangles
    // later start at -120. An offset of 37 leaves the rows partly scrolled rather than starting at
    // the top of one.
    f.view.SetScrollsPosHard(37, 120);
    // Painting has to follow the scrolling, because it records the rectangles that the hit test is
    // compared with.
    f.Paint();
    // The first probe is at 25 so that it falls below the header strip, which is 20 high.
    for (int y : {25, 60, 140}) {
        TRect rect;
        MubItem* item = f.view.GetItemAt(10, y, &rect);
        ASSERT_NE(item, nullptr) << y;
        const std::string caption = static_cast<MubStandardListItem*>(item)->GetCaption().ToUtf8();
        // Painted rectangles are looked up by caption, so the fixture's captions must differ from
        // one another.
        ASSERT_EQ(f.itemView.painted.count(caption), 1u);
        EXPECT_EQ(f.itemView.painted[caption], rect) << caption;
        EXPECT_EQ(rect.left, -120);
    }
}

TEST(StackViewTest, TheLineSpacingHitsNothingFlatOrGrouped)
{
    StackFixture f(6, 300, 400);
    f.view.SetItemHeight(20);
    f.view.SetLineSpacing(5);
    // Rows start every 25 and are 20 high. The bottom edge still belongs to the row, so 20 hits
    // item 0; 22 is in the gap and 25 begins item 1.
    EXPECT_EQ(f.view.GetItemAt(5, 20, nullptr), f.Item(0));
    EXPECT_EQ(f.view.GetItemAt(5, 22, nullptr), nullptr);
    EXPECT_EQ(f.view.GetItemAt(5, 25, nullptr), f.Item(1));
    f.AddGroup(0, 3);
    f.AddGroup(3, 3);
    f.view.SetShowInGroups(true);
    // Group 0: header 0..20, rows from 30 every 25.
    EXPECT_EQ(f.view.GetItemAtGrouped(5, 30, nullptr), MubGroupedItemInfo(0, 0));
    // Row 0 ends at 50 and row 1 starts at 55, so 52 falls between them. A default
    // MubGroupedItemInfo stands for no hit; otherwise the item's place comes first and the group
    // second.
    EXPECT_EQ(f.view.GetItemAtGrouped(5, 52, nullptr), MubGroupedItemInfo());
    EXPECT_EQ(f.view.GetItemAtGrouped(5, 55, nullptr), MubGroupedItemInfo(1, 0));
    // The ungrouped query also works while groups are shown and gives the item itself: row 2
    // starts at 30 + 2 * 25 = 80.
    EXPECT_EQ(f.view.GetItemAt(5, 80, nullptr), f.Item(2));
}

TEST(StackViewTest, ABandBelowAGroupsLastItemSelectsNothingBeyondIt)
{
    StackFixture f(6, 300, 400);
    f.view.SetItemHeight(20);
    f.view.SetLineSpacing(0);
    f.AddGroup(0, 3);
    f.AddGroup(3, 3);
    f.view.SetShowInGroups(true);
    f.Grouped()->SetMultiSelect(true);
    // Group 0 ends at 20 + 10 + 60 = 90; group 1 begins at 100.
    f.view.Band(TPoint(5, 85), TPoint(50, 98));
    EXPECT_EQ(Places(f.Grouped()), std::vector<std::string>{"(2,0)"});
    // This band lies wholly between the groups. It also drops the earlier selection, since it is
    // drawn without Ctrl.
    f.view.Band(TPoint(5, 91), TPoint(50, 99));
    EXPECT_TRUE(Places(f.Grouped()).empty());
    // From 60 the band crosses rows 1 and 2 of group 0. Group 1 has its header at 100 to 120 and
    // its first row at 130, so reaching 135 adds that row.
    f.view.Band(TPoint(5, 60), TPoint(50, 135), TShiftState() << ssCtrl);
    EXPECT_EQ(Places(f.Grouped()), (std::vector<std::string>{"(1,0)", "(2,0)", "(0,1)"}));
}

TEST(StackViewTest, TheHeaderStripNeedsColumnsAndTheHeaderSwitch)
{
    StackFixture f(30, 300, 200);
    AddColumns(f.view, {100});
    // All four combinations are tried. The last has both switches on, and the checks after the
    // loop rely on that.
    for (bool useColumns : {false, true}) {
        for (bool showHeader : {false, true}) {
            f.view.SetUseColumns(useColumns);
            f.view.SetShowColumnHeader(showHeader);
            const bool shown = useColumns && showHeader;
            EXPECT_EQ(f.view.ComputeHeaderArea().Height(), shown ? 20 : 0);
            EXPECT_EQ(f.view.GetBackgroundRect().top, shown ? 20 : 0);
            EXPECT_EQ(f.view.GetItemRect(0).top, shown ? 20 : 0);
        }
    }
    // The strip leaves the vertical scroll bar alone.
    ASSERT_TRUE(f.container->VerticalScrollBar()->Visible());
    // Thirty rows do not fit, so the vertical bar is visible and its width is taken off the strip.
    EXPECT_EQ(f.view.ComputeHeaderArea(), TRect(0, 0, 300 - f.container->VerticalScrollBar()->Width(), 20));
    EXPECT_EQ(f.view.GetColumns()->GetHeaderArea(), f.view.ComputeHeaderArea());
}

TEST(StackViewTest, UpAndDownMoveTheFocusLeftAndRightDoNot)
{
    StackFixture f(10, 300, 100);
    f.view.SetItemHeight(20);
    f.view.SetLineSpacing(0);
    // Read anew after every key, since the focus moves between the checks.
    auto focused = [&] { return f.Selection()->GetFocusedItemIndex(); };
    EXPECT_FALSE(f.view.Key(VK_DOWN)); // no focus yet: item 0, unhandled
    EXPECT_EQ(focused(), 0);
    EXPECT_FALSE(f.view.Key(VK_RIGHT));
    EXPECT_FALSE(f.view.Key(VK_LEFT));
    EXPECT_EQ(focused(), 0);
    // Up on the first item counts as handled although the focus cannot move, unlike Left and
    // Right, which are refused. Down on the last item behaves the same way.
    EXPECT_TRUE(f.view.Key(VK_UP));
    EXPECT_EQ(focused(), 0);
    f.view.Key(VK_END);
    EXPECT_EQ(focused(), 9);
    // Ten rows of 20 make 200 in a view of 100, so showing the last row scrolls to 100.
    EXPECT_EQ(f.container->VerticalScrollBar()->Position(), 200 - 100);
    EXPECT_TRUE(f.view.Key(VK_DOWN));
    EXPECT_EQ(focused(), 9);
    f.view.Key(VK_UP);
    EXPECT_EQ(focused(), 8);
    // From here on the keys count as pressed with Shift. The plain Up before left the focus on
    // item 8, and the range grows from there, so two more steps give 8, 7, 6 in that order.
    f.view.keys = TShiftState() << ssShift;
    f.Selection()->SetMultiSelect(true);
    f.view.Key(VK_UP);
    f.view.Key(VK_UP);
    EXPECT_EQ(Indices(f.Selection()), (std::vector<int>{8, 7, 6}));
}

TEST(StackViewTest, PageUpIntoTheFirstGroupShowsItsHeader)
{
    StackFixture f(40, 300, 200);
    f.view.SetItemHeight(20);
    f.view.SetLineSpacing(0);
    f.AddGroup(0, 20, u"First");
    f.AddGroup(20, 20, u"Second");
    f.view.SetShowInGroups(true);
    f.view.Key(VK_END);
    EXPECT_EQ(f.Grouped()->GetFocusedItemIndexGrouped(), MubGroupedItemInfo(19, 1));
    // Each group takes 20 for the header, 10 below it and 400 for its rows, and 10 separate the
    // two, 870 in all. Six pages of a 200 high view are enough to come back to the first item, and
    // further presses must leave it there.
    for (int i = 0; i < 6; ++i) {
        f.view.Key(VK_PRIOR);
    }
    EXPECT_EQ(f.Grouped()->GetFocusedItemIndexGrouped(), MubGroupedItemInfo(0, 0));
    // The first row starts at 30, so bringing only that row into view could stop short of the top.
    // Position 0 means the header is visible too.
    EXPECT_EQ(f.container->VerticalScrollBar()->Position(), 0);
    f.view.Key(VK_NEXT);
    const MubGroupedItemInfo down = f.Grouped()->GetFocusedItemIndexGrouped();
    EXPECT_EQ(down.GroupIndex, 0);
    // The exact row is left open; the page only has to pass item 5 and stay in the first group.
    EXPECT_GT(down.ItemIndex, 5);
}

} // namespace
