// The stack view's columns: minimum widths for setters and drags, the divider under the pointer,
// the tracking events around the relayout, presses and clicks, the sort direction, the captions
// and the column notifications.

#include "LayoutFixtures.h"

#include "foundation/StringHelpers.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

using namespace ItemViewTest;

namespace {

// Sets up a stack view with columns of given widths, feeds mouse input to its header and records
// what the columns report. A pointer move picks the divider or column, a press starts a drag or
// presses the column, and a release ends the drag or makes a click, so tests move before they
// press. Track lines carry the items' bound as it was when the event fired, which shows whether
// the view had been laid out by then. Other tests cover sorting, caption drawing, skin names,
// width requests, hints and the lifetime of deleted columns.
struct ColumnsFixture : LayoutFixture<Stack>
{
    explicit ColumnsFixture(std::initializer_list<int> widths) : LayoutFixture<Stack>(20, 400, 200)
    {
        columns = view.GetColumns();
        // The columns below are created with new and handed over, so the collection has to free
        // them.
        columns->SetAllowColumnsDestroying(true);
        for (int width : widths) {
            auto* column = new MubColumn(u"Name");
            column->SetWidth(width);
            columns->Add(column);
        }
        view.SetUseColumns(true);
        view.SetShowColumnHeader(true);
        columns->OnColumnTrack = [this](TObject*, int index, int width, TSectionTrackState state) {
            // Indexed by the state's numeric value, so the order must stay begin, move, end.
            static const char* names[] = {"begin", "move", "end"};
            // The bound is read inside the event; reading it after the drag would hide the order
            // of relayout and report.
            track.push_back(std::string(names[state]) + " " + std::to_string(index) + " " +
                            std::to_string(width) + " bound " + std::to_string(view.GetItemsBound().cx));
        };
        columns->OnClick = [this](TObject*, int index) { clicks.push_back(index); };
    }
    // Header input as the container hands it to the view.
    void Down(int x, TMouseButton button = mbLeft) { view.DispatchMouseDown(button, TShiftState(), x, 10); }
    void Move(int x, int y = 10) { view.DispatchMouseMove(TShiftState(), x, y); }
    // y defaults to a point in the header strip; a larger value releases below it.
    void Up(int x, TMouseButton button = mbLeft, int y = 10)
    {
        view.DispatchMouseUp(button, TShiftState(), x, y);
    }
    int Width(int i) { return columns->GetItem(i)->GetWidth(); }

    // Belongs to the view; fetched once in the constructor.
    MubColumns* columns = nullptr;
    std::vector<std::string> track;
    std::vector<int> clicks;
};

TEST(ColumnsTest, NoWidthBelowTheMinimumBySetterOrDrag)
{
    ColumnsFixture f({100, 80});
    f.columns->GetItem(0)->SetWidth(4);
    // The starting minimum is 10, so 4 and 0 both come out as 10.
    EXPECT_EQ(f.Width(0), 10);
    f.columns->GetItem(0)->SetWidth(0);
    EXPECT_EQ(f.Width(0), 10);
    f.columns->GetItem(0)->SetWidth(100);
    // Drag the first divider far to the left.
    f.Move(100);
    // The move alone finds the divider; the press below relies on it.
    ASSERT_EQ(f.columns->GetDeviderColumn(), 0);
    EXPECT_EQ(f.container->Cursor(), crHSplit);
    f.Down(100);
    f.Move(40);
    f.Move(-50);
    EXPECT_EQ(f.Width(0), 10);
    f.Up(-50);
    // The bound is the sum of both widths: 100 + 80 = 180, then 40 + 80 = 120. At -50 the width
    // stops at 10, giving 90, and the end repeats that last width.
    EXPECT_EQ(f.track, (std::vector<std::string>{"begin 0 100 bound 180", "move 0 40 bound 120",
                                                 "move 0 10 bound 90", "end 0 10 bound 90"}));
    // Raising the minimum also widens existing columns: the first goes from 10 to 30, while 80 is
    // already enough.
    f.columns->SetMinColumnWidth(30);
    EXPECT_EQ(f.Width(0), 30);
    EXPECT_EQ(f.Width(1), 80);
    // A minimum of 0 is refused and 30 stays in force.
    f.columns->SetMinColumnWidth(0);
    EXPECT_EQ(f.columns->GetMinColumnWidth(), 30);
    // A new column narrower than the minimum is widened when it joins.
    auto* narrow = new MubColumn();
    narrow->SetWidth(12);
    f.columns->Add(narrow);
    EXPECT_EQ(narrow->GetWidth(), 30);
}

TEST(ColumnsTest, TheRightOfTwoNearDividersIsGrabbedAndTheDragEndsOnceAfterTheRelayout)
{
    ColumnsFixture f({100, 10, 60});
    f.Move(104); // dividers at 100 and 110, both within 7
    EXPECT_EQ(f.columns->GetDeviderColumn(), 1);
    f.Down(104);
    EXPECT_TRUE(f.columns->GetIsColumnTracking());
    f.Move(134);
    // The drag works on the distance moved, not on the pointer's place: 134 - 104 = 30, added to
    // the old width of 10.
    EXPECT_EQ(f.Width(1), 40);
    f.Up(134, mbLeft, 50); // released below the strip
    EXPECT_FALSE(f.columns->GetIsColumnTracking());
    // Begin, one move and one end; releasing at the place of the last move adds no further event.
    ASSERT_EQ(f.track.size(), 3u);
    // The view was laid out again before the end was reported: the bound has the new width.
    EXPECT_EQ(f.track.back(), "end 1 40 bound 200");
    EXPECT_EQ(f.columns->GetDeviderColumn(), -1);
    EXPECT_NE(f.container->Cursor(), crHSplit);
    // The drag holds the mouse capture, which must be given back or later input would still go to
    // the columns.
    EXPECT_EQ(f.view.GetCaptureObject(), nullptr);
}

TEST(ColumnsTest, AMiddlePressOnADividerPressesTheColumnAndClicksNeedOneColumn)
{
    ColumnsFixture f({100, 80});
    f.Move(99);
    ASSERT_EQ(f.columns->GetDeviderColumn(), 0);
    // The left button would start a drag here. The middle one ignores the divider and presses
    // column 0, which holds x = 99.
    f.Down(99, mbMiddle);
    EXPECT_FALSE(f.columns->GetIsColumnTracking());
    EXPECT_EQ(f.columns->GetPressedColumn(), 0);
    f.Up(99, mbMiddle);
    EXPECT_EQ(f.clicks, std::vector<int>{0});
    // Press on one column, release on the other: no click.
    f.Move(50);
    f.Down(50);
    f.Move(150);
    f.Up(150);
    // The list still holds the earlier click alone: x = 50 lies in column 0 and x = 150 in column
    // 1.
    EXPECT_EQ(f.clicks, std::vector<int>{0});
    EXPECT_EQ(f.columns->GetPressedColumn(), -1);
    // Right of every column nothing is pressed.
    f.Move(300);
    f.Down(300);
    // The columns end at 100 + 80 = 180, so x = 300 lies beyond them.
    EXPECT_EQ(f.columns->GetPressedColumn(), -1);
    f.Up(300);
}

TEST(ColumnsTest, ARefusedSortKeepsTheDirection)
{
    ColumnsFixture f({100, 80});
    std::vector<int> asked;
    // Captured by reference, so changing it later changes the handler's answer.
    bool allow = false;
    f.view.OnSortColumn = [&](TObject* sender, int index, bool& a) {
        EXPECT_EQ(sender, &f.view);
        asked.push_back(index);
        a = allow;
    };
    f.columns->SetForwardSort(false); // no sorted column: nothing
    EXPECT_TRUE(f.columns->GetForwardSort());
    EXPECT_TRUE(asked.empty());
    f.columns->SetSortedColumn(1);
    EXPECT_EQ(asked, std::vector<int>{0});
    // The handler still answers false, so the direction stays forward; the same call succeeds once
    // allow is true.
    f.columns->SetForwardSort(false);
    EXPECT_TRUE(f.columns->GetForwardSort());
    allow = true;
    f.columns->SetForwardSort(false);
    EXPECT_FALSE(f.columns->GetForwardSort());
    f.columns->SetSortedColumn(5);
    EXPECT_EQ(f.columns->GetSortedColumn(), 1);
    // A negative index other than -1 is stored as -1, the value for no sorted column.
    f.columns->SetSortedColumn(-7);
    EXPECT_EQ(f.columns->GetSortedColumn(), -1);
}

// The caption drawn by the columns, pixel for pixel, against the text drawn by hand.
TEST(ColumnsTest, CaptionsAreCutWithAnEllipsisAndCentredOnesIgnoreTheMargin)
{
    ColumnsFixture f({60});
    MubColumn* column = f.columns->GetItem(0);
    column->SetCaption(u"A caption much wider than its column");
    column->SetMargin(4);
    const TRect cell(0, 0, 60, 20);
    for (TAlignment alignment : {taLeftJustify, taCenter, taRightJustify}) {
        column->SetAlignment(alignment);
        TBitmap drawn;
        drawn.SetSize(60, 20);
        MubDrawDescriptor d(&drawn, cell, nullptr);
        f.columns->DrawHeaderCaption(&d, 0);

        TBitmap expected;
        expected.SetSize(60, 20);
        TCanvas* canvas = expected.Canvas();
        // With a clear brush the text is drawn without a filled background, which would differ
        // from the columns' own drawing.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(clBlack);
        // The margin narrows the room for left and right captions to 56 pixels; a centred one gets
        // the full 60.
        const int margin = alignment == taCenter ? 0 : 4;
        const UnicodeString text = REZOVUZI::ClipString(column->GetCaption(), canvas, 60 - margin);
        // Makes sure the caption was really cut, otherwise the comparison would not cover the
        // ellipsis. SubString counts from 1, so this takes the last three characters.
        ASSERT_EQ(text.SubString(text.Length() - 2, 3), u"...");
        const int width = canvas->TextWidth(text);
        // For a clipped text 50 pixels wide, left alignment starts at 4, centred at 5 and right at
        // 60 - 4 - 50 = 6.
        const int left = alignment == taLeftJustify ? margin
                         : alignment == taCenter    ? (60 - width) / 2
                                                    : 60 - margin - width;
        canvas->TextRect(cell, left, (20 - canvas->TextHeight(text)) / 2, text);
        for (int y = 0; y < 20; ++y) {
            // Compares a whole row, 60 pixels of 4 bytes.
            ASSERT_EQ(0, memcmp(drawn.ScanLine(y), expected.ScanLine(y), 60 * 4))
                << "alignment " << alignment << " row " << y;
        }
    }
}

TEST(ColumnsTest, ChangesReachTheViewAndDeletedColumnsLiveWithoutDestroying)
{
    ColumnsFixture f({100, 80});
    f.view.SetAutoItemWidthByColumns(false);
    // Without automatic width an item fills the container less its scroll bar, whatever the
    // columns measure.
    EXPECT_EQ(f.view.GetItemWidth(), 400 - f.container->VerticalScrollBar()->Width());
    f.view.SetAutoItemWidthByColumns(true);
    EXPECT_EQ(f.view.GetItemsBound().cx, 180);
    f.columns->GetItem(1)->SetVisible(false);
    EXPECT_EQ(f.view.GetItemsBound().cx, 100);
    // A hidden column adds nothing to the bound but still has an offset, the width of the visible
    // column before it.
    EXPECT_EQ(f.view.GetColumnOffset(1), 100);
    f.columns->SetAllowColumnsDestroying(false);
    MubColumn* first = f.columns->GetItem(0);
    f.columns->Delete(0);
    // The deleted column is cut off from its owner but not freed, so the test now has to delete
    // it.
    EXPECT_EQ(first->GetOwner(), nullptr);
    EXPECT_EQ(first->GetIndex(), -1);
    EXPECT_EQ(f.view.GetItemsBound().cx, 0 + 0); // the one left is hidden
    first->SetWidth(77);                         // alive, reports to nobody
    delete first;
    // Switched back so that the column still in the collection is freed with it.
    f.columns->SetAllowColumnsDestroying(true);
}

} // namespace

namespace {

TEST(ColumnsTest, TheSkinnedHeaderNamesEachColumnsStateAndTheRest)
{
    ColumnsFixture f({100, 80});
    // Declared after the fixture and so destroyed before it; the view must let go of it at the end
    // of the test.
    TspSkinData skin(nullptr);
    f.view.SetSkinData(&skin);
    f.view.SetSkinDataName(u"KeCollections");
    // The painters are made while painting, so there are none yet.
    ASSERT_EQ(f.columns->GetHeaderPainter()->PainterCount(), 0);
    f.Move(150); // over column 1
    f.Down(150); // pressed and hot
    f.Paint();
    std::vector<std::string> names;
    MubLayoutSkinPainter* painter = f.columns->GetHeaderPainter();
    for (int i = 0; i < painter->PainterCount(); ++i) {
        names.push_back(painter->Painter(i)->GetRectName().ToUtf8());
    }
    // Column 0 takes the left piece in its normal state, column 1 the centre piece as pressed and
    // hot, and the space right of 180 the right piece.
    EXPECT_EQ(names, (std::vector<std::string>{"Views.Default.ColumnHeader.L",
                                               "Views.Default.ColumnHeader.Activated.Pressed.C",
                                               "Views.Default.ColumnHeader.R"}));
    f.Up(150);
    f.container->SetEnabled(false);
    f.Paint();
    // The painter fetched earlier is still valid after another paint; its entries now carry the
    // disabled state.
    EXPECT_EQ(painter->Painter(0)->GetRectName(), u"Views.Default.ColumnHeader.Disabled.L");
    f.container->SetEnabled(true);
    f.view.SetSkinData(nullptr);
}

TEST(ColumnsTest, ADoubleClickOnADividerAsksForTheFittingWidth)
{
    struct Case
    {
        int answer;
        int width;
    } cases[] = {{0, 100}, {100, 100}, {-5, 100}, {150, 150}};
    for (const Case& c : cases) {
        ColumnsFixture f({100, 80});
        std::vector<int> asked;
        f.view.OnColumnFitSizeRequest = [&](TObject* sender, int index, int& width) {
            EXPECT_EQ(sender, &f.view);
            asked.push_back(index);
            asked.push_back(width);
            width = c.answer;
        };
        // The double click acts on the divider found by the last move; 101 is close enough to the
        // one at 100.
        f.Move(101);
        f.view.DispatchMouseDblClick(mbLeft, TShiftState(), 101, 10);
        EXPECT_EQ(asked, (std::vector<int>{0, 100}));
        EXPECT_EQ(f.Width(0), c.width) << c.answer;
    }
}

TEST(ColumnsTest, HintsComeFromTheColumnUnderThePointer)
{
    ColumnsFixture f({100, 80});
    f.columns->GetItem(1)->Hint = u"  Items in the category  ";
    // The hint comes back with its outer spaces, not trimmed.
    EXPECT_EQ(f.columns->GetHintText(150, 10), u"  Items in the category  ");
    EXPECT_EQ(f.columns->GetHintText(50, 10), u"");
    EXPECT_EQ(f.columns->GetHintText(150, 30), u""); // below the strip
    EXPECT_EQ(f.columns->GetColumnAt(300, 10), nullptr);
}

} // namespace
