// The timeline control and the time ruler without a display: the ruler's view range, cursor
// limits and label steps; the control's lines and items, hit tests at clip edges, selection
// through removals, fixed lines and the picture it paints.

#include "widgets/timeline/TQivScaleSlider3.h"
#include "widgets/timeline/TQivTimeLine3.h"

#include "platform/testing/AccessibleObjects.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/PngImage.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// One row of the table below: the view asked for, the view the ruler must then report, and a label
// that names the row when a check fails.
struct ViewCase
{
    double start, end;
    double expectStart, expectEnd;
    const char* what;
};

} // namespace

TEST(ScaleSlider3, ViewRangeIsClampedAndReported)
{
    // The range is 0 to 10000 throughout. A view that sticks out on one side keeps its length and
    // is moved inside: 9000 to 12000 is 3000 long and becomes 7000 to 10000. One shorter than 1000
    // grows evenly about its middle: 4000 to 4200 has its middle at 4100 and becomes 3600 to 4600.
    const ViewCase cases[] = {
        {1000, 5000, 1000, 5000, "inside"},
        {-500, 2000, 0, 2500, "shifted right to begin at MinPos"},
        {9000, 12000, 7000, 10000, "shifted left to end at MaxPos"},
        {4000, 4200, 3600, 4600, "widened to the narrowest view about its middle"},
        {-10, 20000, 0, 10000, "whole range"},
        {6000, 2000, 2000, 6000, "ends swapped"},
    };
    for (const ViewCase& c : cases) {
        TQivScaleSlider3 ruler(nullptr);
        ruler.SetRange(0, 10000);
        // The full view is set before the handler is attached, so each row starts from the same
        // known view and this call is not counted.
        ruler.SetViewRange(0, 10000);
        int changes = 0;
        ruler.OnChangeView = [&](TObject*) { ++changes; };
        ruler.SetViewRange(c.start, c.end);
        EXPECT_DOUBLE_EQ(ruler.StartView(), c.expectStart) << c.what;
        EXPECT_DOUBLE_EQ(ruler.EndView(), c.expectEnd) << c.what;
        // The event fires for a view that really changed, not for each call. The row from -10 to
        // 20000 is clamped to the full view the ruler already has, so it must count 0; the other
        // rows count 1.
        EXPECT_EQ(changes, c.expectStart == 0 && c.expectEnd == 10000 ? 0 : 1) << c.what;
    }
}

TEST(ScaleSlider3, NarrowingTheRangeKeepsViewAndCursorInside)
{
    TQivScaleSlider3 ruler(nullptr);
    ruler.SetRange(0, 60000);
    ruler.SetViewRange(40000, 60000);
    ruler.SetSelectPos(50000);
    // The view is 20000 long and still fits the smaller range, so it keeps its length and slides
    // left to 10000 to 30000. The cursor at 50000 is beyond the new end and is pulled back to
    // 30000.
    ruler.SetRange(0, 30000);
    EXPECT_DOUBLE_EQ(ruler.StartView(), 10000);
    EXPECT_DOUBLE_EQ(ruler.EndView(), 30000);
    EXPECT_DOUBLE_EQ(ruler.SelectPos(), 30000);
    // The limit holds the cursor below the range's end; the setters fire nothing.
    int moves = 0;
    ruler.OnChangePos = [&](TObject*) { ++moves; };
    // Setting a limit moves a cursor that already stands beyond it, here from 30000 to 20000.
    // Later positions are held between the range's start and this limit, so 25000 gives 20000 and
    // -5 gives 0.
    ruler.SetLimitPos(20000);
    EXPECT_DOUBLE_EQ(ruler.SelectPos(), 20000);
    ruler.SetSelectPos(25000);
    EXPECT_DOUBLE_EQ(ruler.SelectPos(), 20000);
    ruler.SetSelectPos(-5);
    EXPECT_DOUBLE_EQ(ruler.SelectPos(), 0);
    EXPECT_EQ(moves, 0);
}

TEST(ScaleSlider3, MappingAndLabelSteps)
{
    TQivScaleSlider3 ruler(nullptr);
    ruler.SetBounds(0, 0, 1000, 28);
    ruler.SetRange(0, 3600000);
    struct Case
    {
        double start, end;
        double step;
    };
    // 90 pixels between labels at least.
    const Case cases[] = {{0, 1000, 100}, {0, 10000, 1000}, {0, 60000, 10000}, {0, 3600000, 600000}};
    for (const Case& c : cases) {
        ruler.SetViewRange(c.start, c.end);
        EXPECT_DOUBLE_EQ(ruler.LabelStep(), c.step) << c.end;
    }
    // With a view that does not start at 0, the mapping must add the view's start: 10 ms a pixel
    // puts 15000 at pixel 500, and pixel 250 at 10000 + 2500.
    ruler.SetViewRange(10000, 20000);
    EXPECT_EQ(ruler.PosToPixel(15000), 500);
    EXPECT_DOUBLE_EQ(ruler.PixelToPos(250), 12500);
}

// The tests share this layout. On the first line a covers x 100 to 500, b 500 to 800 and t 450 to
// 500, over the end of a; on the second line e covers 200 to 300. The pixel positions in the tests
// follow from these numbers, so changing a time, the head width or the view shifts them all.
class TimeLine3Test : public ::testing::Test
{
public:
    void SetUp() override
    {
        control.SetBounds(0, 0, 1100, 200);
        control.SetLineHeadWidth(100);
        control.SetViewRange(0, 10000); // 10 ms a pixel from x = 100
        main = control.AddLine(0, u"Video");
        a = main->AddItem(tikClip, 0, 4000);
        b = main->AddItem(tikClip, 4000, 7000);
        // Added after b though it begins earlier, so that the order of the items differs from the
        // order in which they were added.
        t = main->AddItem(tikTransition, 3500, 4000);
        effects = control.AddLine(1, u"Effects");
        e = effects->AddItem(tikEffect, 1000, 2000);
    }

    TQivTimeLine3 control{nullptr};
    TQivTLLine* main = nullptr;
    TQivTLLine* effects = nullptr;
    TQivTLDrawItem *a = nullptr, *b = nullptr, *t = nullptr, *e = nullptr;
};

TEST_F(TimeLine3Test, ItemsStaySortedByBegin)
{
    ASSERT_EQ(main->Count(), 3);
    EXPECT_EQ(main->Item(0), a);
    EXPECT_EQ(main->Item(1), t);
    EXPECT_EQ(main->Item(2), b);
    // Changing the bounds sorts the item again. Now b begins at 0 like a, and lands behind it and
    // before t.
    b->SetBounds(0, 1000);
    EXPECT_EQ(main->Item(1), b) << "equal begins keep their order of arrival";
    // The duration follows the latest end: it was 7000 through b, and is 4000 now that a and t end
    // last.
    EXPECT_DOUBLE_EQ(control.Duration(), 4000);
    EXPECT_EQ(main->ItemAt(3700), t) << "the transition lies above the clips";
    EXPECT_EQ(main->ItemAt(2000), a);
    // An item's end does not belong to it: a and t both stop at 4000, and b has moved away, so
    // nothing is found there.
    EXPECT_EQ(main->ItemAt(4000), nullptr);
}

TEST_F(TimeLine3Test, HitTestFindsEdgesBodiesHeadsAndMarkers)
{
    control.Markers.push_back({5000, u"M", false, nullptr});
    struct Case
    {
        int x, y;
        TQivTLItemKind kind;
        // A pointer to a member of the fixture, resolved through this in the loop; null stands for
        // a hit without an item. Forming it under the fixture's own name from a test body needs
        // the members to be public.
        TQivTLDrawItem* TimeLine3Test::*item;
        TQivTLSelChanging edge;
        bool head;
    };
    // Edges reach a few pixels to both sides: 503 is already inside b yet still hits the end of a,
    // and 802 is past the end of b at 800. At 470 the transition is found rather than the clip
    // beneath it. x 50 lies in the head, 900 on the bare line after b, and 600 at y 3 on the
    // marker at 5000 ms.
    const Case cases[] = {
        {200, 24, tikClip, &TimeLine3Test::a, tscNone, false},
        // The cut between a and b: the end of the first clip wins.
        {500, 24, tikClip, &TimeLine3Test::a, tscEnd, false},
        {503, 24, tikClip, &TimeLine3Test::a, tscEnd, false},
        {103, 24, tikClip, &TimeLine3Test::a, tscStart, false},
        {802, 24, tikClip, &TimeLine3Test::b, tscEnd, false},
        {470, 24, tikTransition, &TimeLine3Test::t, tscNone, false},
        {250, 72, tikEffect, &TimeLine3Test::e, tscNone, false},
        {50, 24, tikLine, nullptr, tscNone, true},
        {900, 24, tikLine, nullptr, tscNone, false},
        {600, 3, tikMarker, nullptr, tscNone, false},
        {600, 150, tikNone, nullptr, tscNone, false},
    };
    for (const Case& c : cases) {
        const TQivTLHit hit = control.HitTest(c.x, c.y);
        EXPECT_EQ(hit.Kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(hit.Item, c.item ? this->*c.item : nullptr) << c.x << "," << c.y;
        EXPECT_EQ(hit.Edge, c.edge) << c.x << "," << c.y;
        EXPECT_EQ(hit.InHead, c.head) << c.x << "," << c.y;
    }
}

TEST_F(TimeLine3Test, SelectionFollowsClicksAndRemovals)
{
    int changes = 0;
    control.OnSelectionChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(control.GetSelectSelection(), nullptr);
    control.SelectItem(a);
    // With false the item joins the selection instead of replacing it, and becomes the one
    // GetSelectSelection returns.
    control.SelectItem(e, false);
    EXPECT_EQ(control.GetSelectSelection(), e);
    EXPECT_EQ(control.Selection().size(), 2u);
    EXPECT_EQ(changes, 2);
    control.SelectItem(e, false);
    EXPECT_EQ(changes, 2) << "selecting a selected item changes nothing";
    // The last selected goes: the one before it is the selected item again.
    effects->DeleteItem(e);
    EXPECT_EQ(control.GetSelectSelection(), a);
    EXPECT_EQ(changes, 3);
    // A batch reports once, at its end.
    control.BeginUpdate();
    control.SelectItem(b);
    control.ClearSelection();
    control.SelectItem(t);
    EXPECT_EQ(changes, 3);
    control.EndUpdate();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(control.GetSelectSelection(), t);
    // Deleting a line drops its items from the selection too; t was the only one selected, so
    // nothing is left.
    control.DeleteLine(main);
    EXPECT_EQ(control.GetSelectSelection(), nullptr);
    EXPECT_EQ(control.LineCount(), 1);
}

// Over AT-SPI the control is a list of its items, line by line in time order: clips and effects
// by their captions, a transition by its line's, each described by line and time, with its
// selection and its place; the list follows removals.
TEST_F(TimeLine3Test, AssistiveTechnologiesReadTheItemsAsAList)
{
    a->Caption = u"first.avi";
    b->Caption = u"second.avi";
    e->Caption = u"Sepia";
    control.SelectItem(b);
    const TestSupport::AccessibleObject list = TestSupport::ReadAccessible(&control);
    EXPECT_EQ(list.role, "list");
    struct Expected
    {
        const char* name;
        const char* description;
        bool selected;
        int width;
    };
    // The rows stand in order of begin within a line, so t comes before b. Widths are the duration
    // at 10 ms a pixel: 500 ms gives 50. The transition has no caption, so its name is the line's.
    const Expected expected[] = {
        {"first.avi", "Video, 00:00:00.000 - 00:00:04.000", false, 400},
        {"Video", "Video, 00:00:03.500 - 00:00:04.000", false, 50},
        {"second.avi", "Video, 00:00:04.000 - 00:00:07.000", true, 300},
        {"Sepia", "Effects, 00:00:01.000 - 00:00:02.000", false, 100},
    };
    // This must stop the test on a mismatch, since the loop and the checks after it index the
    // children by the expected count.
    ASSERT_EQ(list.children.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TestSupport::AccessibleObject& item = list.children[i];
        EXPECT_EQ(item.role, "list item") << i;
        EXPECT_EQ(item.name, expected[i].name) << i;
        EXPECT_EQ(item.description, expected[i].description) << i;
        EXPECT_EQ(item.selected, expected[i].selected) << i;
        EXPECT_EQ(item.rect.Width(), expected[i].width) << i;
    }
    EXPECT_EQ(list.children[3].rect.top - list.children[0].rect.top, main->Height) << "the line below";
    effects->DeleteItem(e);
    EXPECT_EQ(TestSupport::ReadAccessible(&control).children.size(), 3u);
}

TEST_F(TimeLine3Test, FixedLinesStayWhileOthersScroll)
{
    // Six lines in all now: one to be fixed and five that scroll.
    for (int i = 0; i < 4; ++i) {
        control.AddLine(2, u"Audio");
    }
    control.SetFixedLines(1);
    control.SetTopLine(2);
    EXPECT_EQ(control.TopLine(), 2);
    EXPECT_EQ(control.LineRect(main).top, 0) << "the fixed line stays on top";
    EXPECT_TRUE(control.LineRect(effects).IsEmpty()) << "scrolled away";
    EXPECT_EQ(control.LineRect(control.Line(3)).top, main->Height);
    control.SetTopLine(99);
    // Of the five scrolling lines four can be skipped, so 99 is cut down to 4.
    EXPECT_EQ(control.TopLine(), 4) << "the last scrolling line stays shown";
    // Hit tests use the scrolled layout: the fixed line is still at the top, and x 200 is 1000 ms,
    // inside a.
    const TQivTLHit hit = control.HitTest(200, 10);
    EXPECT_EQ(hit.Item, a);
}

TEST_F(TimeLine3Test, PaintsClipsSelectionAndCursor)
{
    control.SelectItem(b);
    control.SetCursorTime(6000);
    TBitmap bitmap(1100, 200);
    control.DrawTo(&bitmap);
    TCanvas* c = bitmap.Canvas();
    // At 10 ms a pixel, x 300 is 2000 ms in a, 600 is 5000 ms in the selected b, and 1000 is 9000
    // ms, past the last clip. The cursor at 6000 falls on x 700, clear of the samples at 600 and
    // 650.
    const TColor clipA = c->Pixels(300, 30);
    const TColor clipB = c->Pixels(600, 30);
    const TColor empty = c->Pixels(1000, 30);
    EXPECT_NE(clipA, empty) << "a clip is drawn over the line";
    EXPECT_NE(clipA, clipB) << "the selected clip has its own colour";
    EXPECT_EQ(c->Pixels(650, 30), clipB);
    EXPECT_NE(c->Pixels(700, 30), clipB) << "the cursor line at 6000 ms crosses the clip";
    TestSupport::ScratchFolder scratch("timeline");
    const std::string file = (scratch.Path() / "timeline-control-plain.png").string();
    TPngImage png;
    png.Assign(&bitmap);
    png.SaveToFile(UnicodeString(file));
    TestSupport::KeepArtifact(file, "timeline-control-plain.png");
}

// Clips of a pixel each (a line zoomed out) keep their own colours where they stand: a selected
// one, one of its own colour and one disabled among them, each beside wide clips of the same
// looks; the pixel after the last sliver is the line's.
TEST(TimeLine3Slivers, EachKeepsItsColourAmongTheOthers)
{
    TQivTimeLine3 control(nullptr);
    control.SetBounds(0, 0, 1100, 200);
    control.SetLineHeadWidth(100);
    control.SetViewRange(0, 10000); // 10 ms a pixel from x = 100
    TQivTLLine* line = control.AddLine(0, u"Video");
    std::vector<TQivTLDrawItem*> slivers;
    for (int i = 0; i < 100; ++i) {
        // Each clip lasts 10 ms, exactly one pixel in this view, so sliver i stands at x 100 + i
        // and the last at 199.
        slivers.push_back(line->AddItem(tikClip, 10.0 * i, 10.0 * i + 10));
    }
    TQivTLDrawItem* selectedWide = line->AddItem(tikClip, 2000, 3000);
    line->AddItem(tikClip, 4000, 5000);
    TQivTLDrawItem* redWide = line->AddItem(tikClip, 6000, 7000);
    TQivTLDrawItem* disabledWide = line->AddItem(tikClip, 8000, 9000);
    redWide->Color = clRed;
    slivers[70]->Color = clRed;
    disabledWide->Enabled = false;
    slivers[80]->Enabled = false;
    control.SelectItem(selectedWide);
    // Added to the selection, not replacing it, so that the wide clip and the sliver are both
    // painted as selected.
    control.SelectItem(slivers[50], false);
    control.SetCursorTime(9700); // its line clear of the slivers
    TBitmap bitmap(1100, 200);
    control.DrawTo(&bitmap);
    TCanvas* c = bitmap.Canvas();
    // The wide clips supply the reference colours, each sampled at its middle, so no colour values
    // are written into the test. x 1050 is 9500 ms, after the last clip and before the cursor at x
    // 1070.
    const TColor selected = c->Pixels(350, 30);
    const TColor clip = c->Pixels(550, 30);
    const TColor red = c->Pixels(750, 30);
    const TColor disabled = c->Pixels(950, 30);
    const TColor body = c->Pixels(1050, 30);
    // If two of the looks shared a colour, the loop below would pass without telling them apart,
    // so the test stops here.
    ASSERT_NE(selected, clip);
    ASSERT_NE(red, clip);
    ASSERT_NE(disabled, clip);
    for (int i = 0; i < 100; ++i) {
        const TColor expected = i == 50 ? selected : i == 70 ? red : i == 80 ? disabled : clip;
        EXPECT_EQ(c->Pixels(100 + i, 30), expected) << i;
    }
    // The last sliver ends at 1000 ms, which is x 200: a clip widened or rounded up by a pixel
    // would spill over here.
    EXPECT_EQ(c->Pixels(200, 30), body);
}

TEST(ScaleSlider3, PaintsTheCursorOnlyWhereItStands)
{
    TQivScaleSlider3 ruler(nullptr);
    ruler.SetBounds(0, 0, 400, 28);
    ruler.SetRange(0, 4000);
    ruler.SetViewRange(0, 4000);
    ruler.SetSelectPos(2000);
    TBitmap bitmap(400, 28);
    ruler.DrawTo(&bitmap);
    TCanvas* c = bitmap.Canvas();
    // The view maps 4000 ms to 400 pixels, so the cursor at 2000 stands at x 200. Its colour is
    // read from the picture, then looked for further down the same column and, on the top row, at
    // places where it must be absent, the nearest 10 pixels to either side.
    const TColor cursor = c->Pixels(200, 1);
    EXPECT_EQ(c->Pixels(200, 20), cursor) << "the cursor line runs through the height";
    for (int x : {5, 100, 190, 210, 395}) {
        EXPECT_NE(c->Pixels(x, 0), cursor) << x;
    }
}
