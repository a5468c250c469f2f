// The grid layout: cells per row and the two auto-size modes, hit testing of cells and gaps,
// keyboard navigation flat and in groups, Shift-click ranges, group hit tests and scrolling a
// place of a collapsed group into view.

#include "LayoutFixtures.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

using namespace ItemViewTest;

namespace {

using GridFixture = LayoutFixture<Grid>;

// One row to be fitted: itemWidth and spacing are what the view is told, cellWidth and gap what it
// must make of them.
struct AutoSizeCase
{
    const char* name;
    MubAutoSizeKind kind;
    int itemWidth;
    int spacing;
    int width; // of the container: the visible width without a scroll bar
    int count;
    bool grouped;
    int cellWidth;
    int gap;
};

class WrappedAutoSize : public ::testing::TestWithParam<AutoSizeCase>
{
};

TEST_P(WrappedAutoSize, FillsTheRowWithinTheRange)
{
    const AutoSizeCase& c = GetParam();
    GridFixture f(c.count, c.width, 400);
    f.view.SetItemHeight(20);
    f.view.SetItemWidth(c.itemWidth);
    f.view.SetItemSpacing(c.spacing);
    f.view.SetAutoSizeRange(10);
    if (c.grouped) {
        f.AddGroup(0, c.count);
        f.view.SetShowInGroups(true);
    }
    f.view.SetAutoSizeKind(c.kind);
    // A scroll bar would narrow the row and change the expected numbers; a height of 400 leaves
    // room for the rows of 20.
    ASSERT_FALSE(f.container->VerticalScrollBar()->Visible());
    ASSERT_EQ(f.view.GetVisibleItemsRect().Width(), c.width);
    EXPECT_EQ(f.view.EffectiveItemWidth(), c.cellWidth);
    EXPECT_EQ(f.view.EffectiveItemSpacing(), c.gap);
    EXPECT_GE(f.view.EffectiveItemSpacing(), 0);
    EXPECT_LE(f.view.EffectiveItemSpacing(), c.spacing + 10);
}

// Three cells of 100 fit into 350. With ten items they grow to 350 / 3 = 116; with three items, no
// more than one row, they stop at 100 + 10 = 110. For spacings the two gaps share the rest: (350 -
// 300) / 2 = 25 is cut to 10 + 10 = 20, and (330 - 300) / 2 = 15 is used as it is. In groups the
// gap goes to the lower end, 10 - 10 = 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrappedAutoSize,
    ::testing::Values(
        AutoSizeCase{"ItemsFillThreeCells", askResizeItems, 100, 0, 350, 10, false, 116, 0},
        AutoSizeCase{"ItemsWithFewItemsKeepTheRange", askResizeItems, 100, 0, 350, 3, false, 110, 0},
        AutoSizeCase{"ItemsWiderThanTheView", askResizeItems, 340, 0, 350, 10, false, 349, 0},
        AutoSizeCase{"SpacingsStopAtTheRange", askResizeSpacings, 100, 10, 350, 10, false, 100, 20},
        AutoSizeCase{"SpacingsSpreadTheCells", askResizeSpacings, 100, 10, 330, 10, false, 100, 15},
        AutoSizeCase{"SpacingsInGroupsStayAtTheLeast", askResizeSpacings, 100, 10, 350, 10, true, 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WrappedLineViewTest, RefusesARangeOrWidthOfZero)
{
    GridFixture f(4, 350, 300);
    f.view.SetItemWidth(0);
    f.view.SetAutoSizeRange(0);
    f.view.SetItemHeight(-3);
    // Zero and negative sizes are ignored, not clamped: the values from before, 50, 10 and 50,
    // stay in force.
    EXPECT_EQ(f.view.GetItemWidth(), 50);
    EXPECT_EQ(f.view.GetAutoSizeRange(), 10);
    EXPECT_EQ(f.view.GetItemHeight(), 50);
    EXPECT_EQ(f.view.EffectiveItemWidth(), 50);
}

TEST(WrappedLineViewTest, AnEmptyListHasNoBoundAndPaintsNothing)
{
    GridFixture f(0, 350, 300);
    EXPECT_EQ(f.view.GetItemsBound(), TSize(0, 0));
    f.Paint();
    EXPECT_TRUE(f.itemView.painted.empty());
    EXPECT_EQ(f.view.GetItemAt(5, 5, nullptr), nullptr);
}

TEST(WrappedLineViewTest, ANarrowViewStillHasOneCellPerRow)
{
    GridFixture f(3, 30, 300);
    // A cell of 50 does not fit into 30, but the count is held at 1, since a row of none could
    // place no item. The cells keep their full width and reach past the view.
    EXPECT_EQ(f.view.ComputeItemsInLineCount(), 1);
    EXPECT_EQ(f.view.GetItemAt(5, 55, nullptr), f.Item(1));
    EXPECT_EQ(f.view.GetItemRect(2), TRect(0, 100, 50, 150));
}

TEST(WrappedLineViewTest, GapsHitNothingAndTheRightEdgeHitsTheCell)
{
    // Cells of 50 x 40 with gaps of 10 and rows 45 apart: six cells per row of 350.
    GridFixture f(12, 350, 300);
    f.view.SetItemWidth(50);
    f.view.SetItemHeight(40);
    f.view.SetItemSpacing(10);
    f.view.SetLineSpacing(5);
    // Cells start every 50 + 10 = 60 pixels, and the last one needs no gap after it: 6 * 50 + 5 *
    // 10 = 350 fits exactly. Rows start every 40 + 5 = 45 pixels.
    ASSERT_EQ(f.view.ComputeItemsInLineCount(), 6);
    struct Probe
    {
        // Right and bottom edges belong to the cell: x 50 and y 40 still hit item 0, while x 51
        // and y 42 hit a gap. The point (10, 100) would be in a third row, which twelve items do
        // not reach.
        int x, y, item; // -1: nothing
    } probes[] = {{0, 0, 0},   {50, 0, 0}, {51, 0, -1}, {59, 20, -1}, {60, 0, 1},    {0, 40, 0},
                  {0, 42, -1}, {0, 45, 6}, {350, 0, 5}, {351, 0, -1}, {10, 100, -1}, {-1, 5, -1}};
    for (const Probe& p : probes) {
        TRect rect;
        MubItem* hit = f.view.GetItemAt(p.x, p.y, &rect);
        EXPECT_EQ(hit, p.item < 0 ? nullptr : f.Item(p.item)) << p.x << "," << p.y;
        if (hit) {
            EXPECT_EQ(rect, f.view.GetItemRect(p.item));
        }
    }
    // The spacing after the last row is taken off again, so the bound ends with the last cell: 2 *
    // 45 - 5 = 85.
    EXPECT_EQ(f.view.GetItemsBound(), TSize(350, 2 * 45 - 5));
}

// Ten items in rows of three (0-2, 3-5, 6-8, 9), two rows of 100 visible.
struct KeysFixture : GridFixture
{
    KeysFixture() : GridFixture(10, 350, 200)
    {
        view.SetItemWidth(100);
        view.SetItemHeight(100);
        Selection()->SetMultiSelect(true);
    }
    // A plain click on the item: focus, selection and anchor.
    void Focus(int i)
    {
        // The click is given in client coordinates, so the item is scrolled into view first and
        // its rectangle taken after that.
        view.MakeVisible(i, false);
        const TRect r = view.GetItemRect(i);
        view.MouseDown(mbLeft, TShiftState(), r.left + 5, r.top + 5);
        view.MouseUp(mbLeft, TShiftState(), r.left + 5, r.top + 5);
    }
    int Focused() { return Selection()->GetFocusedItemIndex(); }
    TspSkinScrollBar* Bar() { return container->VerticalScrollBar(); }
};

TEST(WrappedLineViewTest, ArrowKeysKeepTheFocusAtTheEdgesAndScrollIt)
{
    KeysFixture f;
    ASSERT_EQ(f.view.ComputeItemsInLineCount(), 3);
    ASSERT_TRUE(f.Bar()->Visible());
    struct Step
    {
        int from;
        WORD key;
        int to;
    } steps[] = {{1, VK_UP, 1},   {9, VK_DOWN, 9}, {7, VK_DOWN, 9},  {4, VK_DOWN, 7},
                 {4, VK_LEFT, 3}, {0, VK_LEFT, 0}, {8, VK_RIGHT, 9}, {9, VK_RIGHT, 9}};
    // Left and Right run through the rows in index order, so 8 goes on to 9 in the next row. Down
    // from 7 finds no cell below it in the last row and takes the last item, 9. Where there is
    // nowhere to go, the key still counts as handled and the focus stays.
    for (const Step& s : steps) {
        f.Focus(s.from);
        EXPECT_TRUE(f.view.Key(s.key)) << s.from;
        EXPECT_EQ(f.Focused(), s.to) << s.from << " key " << s.key;
        EXPECT_EQ(Indices(f.Selection()), std::vector<int>{s.to});
    }
    // From the bottom, Up in the first row keeps item 1 and scrolls it into view.
    f.view.SetScrollsPosHard(f.Bar()->Max() - f.Bar()->PageSize() + 1, -1);
    ASSERT_GT(f.Bar()->Position(), 0);
    f.Focus(1);
    f.view.Key(VK_UP);
    EXPECT_EQ(f.Focused(), 1);
    EXPECT_EQ(f.Bar()->Position(), 0);
    // Down in the last row keeps item 9 and scrolls to it.
    f.Focus(9);
    f.view.Key(VK_DOWN);
    EXPECT_EQ(f.Bar()->Position(), 3 * 100 + 100 - 200);
}

TEST(WrappedLineViewTest, ShiftArrowsExtendFromTheAnchorAndPagesDoNot)
{
    KeysFixture f;
    f.Focus(4);
    f.view.keys = TShiftState() << ssShift;
    // Right moves the focus from 4 to 5 and Down from 5 to 8. The selection is the whole index
    // range from the anchor 4, not just the cells passed.
    f.view.Key(VK_RIGHT);
    f.view.Key(VK_DOWN);
    EXPECT_EQ(Indices(f.Selection()), (std::vector<int>{4, 5, 6, 7, 8}));
    // Pages ignore Shift; Page Down near the end focuses the last item.
    f.view.Key(VK_NEXT);
    EXPECT_EQ(f.Focused(), 9);
    EXPECT_EQ(Indices(f.Selection()), std::vector<int>{9});
    f.view.keys = TShiftState();
    f.view.Key(VK_HOME);
    EXPECT_EQ(f.Focused(), 0);
    EXPECT_EQ(f.Bar()->Position(), 0);
    f.view.Key(VK_END);
    EXPECT_EQ(f.Focused(), 9);
}

TEST(WrappedLineViewTest, CtrlASelectsAllAndAAloneIsConsumed)
{
    KeysFixture f;
    f.Focus(2);
    EXPECT_TRUE(f.view.Key('A'));
    EXPECT_EQ(Indices(f.Selection()), std::vector<int>{2});
    f.view.keys = TShiftState() << ssCtrl;
    EXPECT_TRUE(f.view.Key('A'));
    EXPECT_EQ(f.Selection()->GetCount(), 10);
    EXPECT_FALSE(f.view.Key('B'));
}

TEST(WrappedLineViewTest, ShiftClickSelectsTheRangeFromTheAnchor)
{
    KeysFixture f;
    auto press = [&](int x, int y, TShiftState shift) {
        f.view.MouseDown(mbLeft, shift, x, y);
        f.view.MouseUp(mbLeft, shift, x, y);
    };
    press(150, 50, TShiftState());
    EXPECT_EQ(Indices(f.Selection()), std::vector<int>{1});
    press(150, 150, TShiftState() << ssShift);
    EXPECT_EQ(Indices(f.Selection()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(f.Focused(), 4);
    // Beside every item: nothing changes.
    press(320, 150, TShiftState() << ssShift);
    EXPECT_EQ(Indices(f.Selection()), (std::vector<int>{1, 2, 3, 4}));
}

// Groups: hidden, empty, collapsed, then two with items, then another collapsed one.
struct GroupedKeysFixture : GridFixture
{
    // The arguments are the first item and the number of items: group 3 holds items 4 to 7, group
    // 4 items 8 to 10. Hidden, empty and collapsed groups still count in the group indices, and
    // places are written as (item in group, group), so item 10 is (2, 4).
    GroupedKeysFixture() : GridFixture(12, 350, 200)
    {
        view.SetItemWidth(100);
        view.SetItemHeight(40);
        AddGroup(0, 2)->SetVisible(false);
        AddGroup(0, 0);
        AddGroup(2, 2)->SetExpanded(false);
        AddGroup(4, 4);
        AddGroup(8, 3);
        AddGroup(11, 1)->SetExpanded(false);
        view.SetShowInGroups(true);
        Grouped()->SetMultiSelect(true);
    }
    MubGroupedItemInfo Focused() { return Grouped()->GetFocusedItemIndexGrouped(); }
};

TEST(WrappedLineViewTest, HomeAndEndInGroupsSkipHiddenCollapsedAndEmptyGroups)
{
    GroupedKeysFixture f;
    f.view.Key(VK_END);
    EXPECT_EQ(f.Focused(), MubGroupedItemInfo(2, 4));
    f.view.Key(VK_HOME);
    EXPECT_EQ(f.Focused(), MubGroupedItemInfo(0, 3));
    EXPECT_EQ(Places(f.Grouped()), std::vector<std::string>{"(0,3)"});
    // Down from the last row of group 3 (items 3) goes to the same column of group 4's first row.
    f.Grouped()->SetFocusedItemIndexGrouped(MubGroupedItemInfo(3, 3));
    f.view.Key(VK_DOWN);
    EXPECT_EQ(f.Focused(), MubGroupedItemInfo(0, 4));
    f.view.Key(VK_LEFT);
    EXPECT_EQ(f.Focused(), MubGroupedItemInfo(3, 3));
    f.view.keys = TShiftState() << ssShift;
    // The plain Left has moved the anchor to (3, 3) along with the focus; from there Shift selects
    // across the group border.
    f.view.Key(VK_RIGHT);
    f.view.Key(VK_RIGHT);
    EXPECT_EQ(Places(f.Grouped()), (std::vector<std::string>{"(3,3)", "(0,4)", "(1,4)"}));
}

TEST(WrappedLineViewTest, GroupHitTestsTellTheHeaderFromTheItems)
{
    GroupedKeysFixture f;
    // The hidden group takes no room; the empty one is a header at 0..20, the collapsed one at
    // 30..50, group 3's header at 60..80 and its items from 90 in rows of three.
    const int right = f.view.GetVisibleItemsRect().right;
    TRect band;
    EXPECT_EQ(f.view.GetGroupAt(10, 5, true, &band), f.Groups()->GetItem(1));
    EXPECT_EQ(band, TRect(0, 0, right, 20));
    EXPECT_EQ(f.view.GetGroupAt(10, 45, true, &band), f.Groups()->GetItem(2));
    EXPECT_EQ(band, TRect(0, 30, right, 50));
    // With true the point must be on a header; with false the whole group counts: header 20, gap
    // 10 and two rows of 40, so 60 to 170.
    EXPECT_EQ(f.view.GetGroupAt(10, 100, true, &band), nullptr);
    EXPECT_EQ(f.view.GetGroupAt(10, 100, false, &band), f.Groups()->GetItem(3));
    EXPECT_EQ(band, TRect(0, 60, right, 60 + 20 + 10 + 2 * 40));
    EXPECT_EQ(f.view.GetItemAt(10, 100, nullptr), f.Item(4));
    EXPECT_EQ(f.view.GetItemAtGrouped(110, 100, nullptr), MubGroupedItemInfo(1, 3));
    EXPECT_EQ(f.view.GetItemAtGrouped(10, 85, nullptr), MubGroupedItemInfo());
}

TEST(WrappedLineViewTest, MakeVisibleGroupedExpandsACollapsedGroupAndLeavesAHiddenOne)
{
    GroupedKeysFixture f;
    ASSERT_TRUE(f.container->VerticalScrollBar()->Visible());
    MubGroup* last = f.Groups()->GetItem(5);
    // Item 11 is in the collapsed last group, so the group has to open and be laid out before its
    // cell can be scrolled to.
    f.view.MakeVisibleGrouped(MubGroupedItemInfo(0, 5), false);
    EXPECT_TRUE(last->Expanded());
    const TRect cell = f.view.GetItemRectGrouped(MubGroupedItemInfo(0, 5));
    EXPECT_LE(cell.bottom, f.view.GetVisibleArea().bottom);
    EXPECT_GE(cell.top, 0);
    const int position = f.view.GetScrollOffsetY();
    f.view.MakeVisibleGrouped(MubGroupedItemInfo(0, 0), false);
    EXPECT_FALSE(f.Groups()->GetItem(0)->Visible());
    EXPECT_EQ(f.view.GetScrollOffsetY(), position);
}

TEST(WrappedLineViewTest, PaintsOnlyTheVisibleRowsWhereTheHitTestFindsThem)
{
    GridFixture f(60, 350, 200); // rows of six 50 x 50 cells, ten rows
    f.view.SetScrollsPosHard(120, -1);
    f.Paint();
    // Rows 2 to 6 are at least partly visible (120 .. 320).
    EXPECT_EQ(f.itemView.painted.size(), 5u * 6u);
    EXPECT_EQ(f.itemView.painted.count("item11"), 0u);
    EXPECT_EQ(f.itemView.painted.count("item42"), 0u);
    TRect rect;
    // Client (60, 10) is content (60, 130): row 2, column 1, item 2 * 6 + 1 = 13, whose top is 100
    // - 120 = -20. Painting and hit testing must agree on this rectangle.
    ASSERT_EQ(f.view.GetItemAt(60, 10, &rect), f.Item(13));
    EXPECT_EQ(f.itemView.painted["item13"], rect);
    EXPECT_EQ(rect, TRect(50, -20, 100, 30));
}

} // namespace

namespace {

class CountingGrid : public Grid
{
public:
    void UpdateViewportParams() override
    {
        ++layouts;
        Grid::UpdateViewportParams();
    }
    int layouts = 0;
};

TEST(WrappedLineViewTest, FillingInsideOneUpdateBracketLaysOutOnce)
{
    LayoutFixture<CountingGrid> f(0, 350, 200);
    f.view.SetShowInGroups(true);
    const int before = f.view.layouts;
    // The bracket on the collection must also hold back layouts set off by the groups, which are
    // filled in the same loop; otherwise the 200 additions could lay out the view again and again.
    f.collection->BeginUpdate();
    for (int g = 0; g < 4; ++g) {
        f.AddGroup(0, 0);
    }
    for (int i = 0; i < 200; ++i) {
        f.collection->Add(new MubStandardListItem(Caption(i)));
        // The remainder by 4 deals the items out in turn, 50 to each group.
        f.groups[static_cast<size_t>(i % 4)]->Add(f.Item(i));
    }
    EXPECT_EQ(f.view.layouts, before);
    f.collection->EndUpdate();
    EXPECT_EQ(f.view.layouts, before + 1);
    EXPECT_TRUE(f.container->VerticalScrollBar()->Visible());
}

TEST(WrappedLineViewTest, HeadersArePaintedAfterTheItemsWhichArePaintedOnce)
{
    LayoutFixture<Grid> f(12, 350, 200);
    f.AddGroup(0, 6, u"First");
    f.AddGroup(6, 6, u"Second");
    f.view.SetShowInGroups(true);
    MubStandardGroupHeaderView header(nullptr);
    f.view.SetGroupHeaderView(&header);
    f.itemView.drawnItems = 0;
    f.Paint();
    // painted is keyed by the item's caption, so an item drawn twice would raise the counter but
    // not the size of the map. More than 6 means that the second group was reached as well.
    EXPECT_EQ(f.itemView.drawnItems, static_cast<int>(f.itemView.painted.size()));
    EXPECT_GT(f.itemView.drawnItems, 6);
    // The header view is declared after the fixture and is destroyed first, so the view must let
    // go of it before that.
    f.view.SetGroupHeaderView(nullptr);
}

} // namespace

namespace {

TEST(WrappedLineViewTest, ScrollStepsStopAtRowsAndGroupTops)
{
    GridFixture flat(60, 350, 200);
    EXPECT_EQ(flat.view.GetScrollIncrementSizeY(true, 0), 50);
    // The second argument is the position scrolled from, and the result is the signed distance to
    // the next row top: 50 - 30 = 20 forward, 50 - 75 = -25 backward.
    EXPECT_EQ(flat.view.GetScrollIncrementSizeY(true, 30), 20);
    EXPECT_EQ(flat.view.GetScrollIncrementSizeY(false, 50), -50);
    EXPECT_EQ(flat.view.GetScrollIncrementSizeY(false, 75), -25);

    // The groups of the keys fixture: tops at 0, 30, 60, 180, 260; group 3's second row at 130.
    GroupedKeysFixture f;
    TspSkinScrollBar* bar = f.container->VerticalScrollBar();
    const int last = bar->Max() - bar->PageSize();
    const std::vector<std::pair<int, int>> forward = {{0, 30},    {30, 60},   {59, 60},   {60, 130},
                                                      {131, 180}, {180, 260}, {260, last}};
    for (auto [from, to] : forward) {
        // A group's first row is no stop of its own: from the top at 60 the next stop is the
        // second row at 130, not the first at 90. Group 4 has a single row, so 180 leads straight
        // to 260.
        EXPECT_EQ(from + f.view.GetScrollIncrementSizeY(true, from), to) << from;
    }
    const std::vector<std::pair<int, int>> backward = {{260, 180}, {180, 130}, {130, 60}, {61, 60},
                                                       {60, 30},   {30, 0},    {0, 0}};
    for (auto [from, to] : backward) {
        EXPECT_EQ(from + f.view.GetScrollIncrementSizeY(false, from), to) << from;
    }
}

} // namespace

namespace {

TEST(WrappedLineViewTest, GroupedRangesWalkEveryGroupBetweenAnchorAndTarget)
{
    GroupedKeysFixture f;
    // Forward across the end of a group, through a collapsed one, and backward.
    f.view.Key(VK_HOME); // (0,3), the anchor
    f.view.ItemShiftSelectionGrouped(MubGroupedItemInfo(1, 4));
    EXPECT_EQ(Places(f.Grouped()),
              (std::vector<std::string>{"(0,3)", "(1,3)", "(2,3)", "(3,3)", "(0,4)", "(1,4)"}));
    // The anchor stays at (0,3), so a target before it replaces the forward range. Group 2 is
    // collapsed, yet its last item can be part of a range.
    f.view.ItemShiftSelectionGrouped(MubGroupedItemInfo(1, 2));
    EXPECT_EQ(Places(f.Grouped()), (std::vector<std::string>{"(0,3)", "(1,2)"}));
    // An item index of -1 names no place, so the selection stays.
    f.view.ItemShiftSelectionGrouped(MubGroupedItemInfo(-1, 2));
    EXPECT_EQ(Places(f.Grouped()), (std::vector<std::string>{"(0,3)", "(1,2)"}));
}

} // namespace
