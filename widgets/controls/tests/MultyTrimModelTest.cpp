// The trim bar's ranges, selections, markers and value mapping, without a display.

#include "widgets/controls/Jexmultytrim.h"

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder
{
    std::vector<std::string> events;
    void Attach(TJEXMultyTrim& bar)
    {
        bar.OnInsertSelection = [this](TObject*, int i) { events.push_back("insert " + std::to_string(i)); };
        bar.OnDeleteSelection = [this](TObject*, int i) { events.push_back("delete " + std::to_string(i)); };
        bar.OnChangeSelection = [this](TObject*, int i) { events.push_back("change " + std::to_string(i)); };
        bar.OnChange = [this](TObject*) { events.push_back("value"); };
    }
};

std::vector<int> Points(const TJEXMTSelection* s)
{
    return {s->Start, s->End, s->FadeIn, s->FadeOut};
}

} // namespace

TEST(MultyTrimSelections, AddSelectionKeepsTouchingAndReplacesOverlapping)
{
    struct Case
    {
        int existingStart, existingEnd;
        std::vector<std::string> events;
        int count;
    };
    const Case cases[] = {
        {200, 300, {"insert 0"}, 2},
        {150, 300, {"delete 0", "insert 0"}, 1},
    };
    for (const Case& c : cases) {
        TJEXMultyTrim bar(nullptr);
        bar.AddSelection(c.existingStart, c.existingEnd);
        Recorder r;
        r.Attach(bar);
        TJEXMTSelection* s = bar.AddSelection(100, 200);
        EXPECT_EQ(r.events, c.events) << c.existingStart;
        ASSERT_EQ(bar.Selections->GetCount(), c.count);
        EXPECT_EQ(bar.Selections->GetSelection(0), s);
        EXPECT_EQ(Points(s), (std::vector<int>{100, 200, 100, 200}));
    }
}

TEST(MultyTrimSelections, AddSelectionInsertsInStartOrder)
{
    TJEXMultyTrim bar(nullptr);
    bar.AddSelection(100, 200);
    bar.AddSelection(300, 400);
    bar.AddSelection(700, 800);
    Recorder r;
    r.Attach(bar);
    bar.AddSelection(500, 600);
    EXPECT_EQ(r.events, (std::vector<std::string>{"insert 2"}));
    EXPECT_EQ(bar.Selections->GetSelection(2)->Start, 500);
    // A reversed range is inserted but keeps its points at zero.
    TJEXMTSelection* s = bar.AddSelection(900, 850);
    EXPECT_EQ(Points(s), (std::vector<int>{0, 0, 0, 0}));
}

TEST(MultyTrimSelections, SplitWithFades)
{
    struct Case
    {
        int pos;
        std::vector<int> first, second;
    };
    const Case cases[] = {
        {100, {0, 100, 100, 100}, {100, 1000, 200, 800}},
        {500, {0, 500, 200, 500}, {500, 1000, 500, 800}},
        {900, {0, 900, 200, 800}, {900, 1000, 900, 900}},
    };
    for (const Case& c : cases) {
        TJEXMultyTrim bar(nullptr);
        bar.SetMaxValue(1000);
        bar.SetUseFade(true);
        TJEXMTSelection* s = bar.AddSelection(0, 1000);
        s->SetPoints(0, 1000, 200, 800);
        bar.SetValue(c.pos);
        Recorder r;
        r.Attach(bar);
        EXPECT_EQ(bar.SplitSelectionAtValue(), 0);
        EXPECT_EQ(r.events, (std::vector<std::string>{"change 0", "insert 1"}));
        ASSERT_EQ(bar.Selections->GetCount(), 2);
        EXPECT_EQ(Points(bar.Selections->GetSelection(0)), c.first) << c.pos;
        EXPECT_EQ(Points(bar.Selections->GetSelection(1)), c.second) << c.pos;
        // The existing object is the second part.
        EXPECT_EQ(bar.Selections->GetSelection(1), s);
    }
}

TEST(MultyTrimSelections, SplitOnAStartOrOutsideDoesNothing)
{
    TJEXMultyTrim bar(nullptr);
    bar.AddSelection(100, 500);
    Recorder r;
    r.Attach(bar);
    bar.SetValue(100);
    r.events.clear();
    EXPECT_EQ(bar.SplitSelectionAtValue(), 0);
    bar.SetValue(700);
    r.events.clear();
    EXPECT_EQ(bar.SplitSelectionAtValue(), -1);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(bar.Selections->GetCount(), 1);
}

TEST(MultyTrimSelections, SettersKeepTheOrder)
{
    TJEXMTSelections list;
    list.SetUseFade(true);
    TJEXMTSelection* faded = list.Insert(0);
    faded->SetPoints(100, 900, 200, 800);
    faded->SetStart(300); // beyond FadeIn
    EXPECT_EQ(faded->Start, 100);
    faded->SetFadeIn(850); // beyond FadeOut
    EXPECT_EQ(faded->FadeIn, 200);
    faded->SetPoints(500, 400, 450, 450);
    EXPECT_EQ(Points(faded), (std::vector<int>{100, 900, 200, 800}));
    faded->SetRange(10, 5);
    EXPECT_EQ(faded->Start, 100);

    list.SetUseFade(false);
    EXPECT_FALSE(faded->UseFade);
    faded->SetStart(50);
    EXPECT_EQ(faded->FadeIn, 50);
    faded->SetEnd(950);
    EXPECT_EQ(faded->FadeOut, 950);
    faded->SetEnd(40); // before Start
    EXPECT_EQ(faded->End, 950);
    EXPECT_EQ(list.GetSelection(1), nullptr);
    EXPECT_EQ(list.GetSelection(-1), nullptr);
}

// What the player frame and the multi-trim dialog call to find the gap around the cursor.
TEST(MultyTrimSelections, FindSelectionBothWays)
{
    TJEXMultyTrim bar(nullptr);
    bar.AddSelection(100, 300);
    bar.AddSelection(300, 500);
    bar.AddSelection(700, 800);
    EXPECT_EQ(bar.FindSelectionAt(300, true), 0);
    EXPECT_EQ(bar.FindSelectionAt(300, false), 1);
    EXPECT_EQ(bar.FindSelectionAt(600, true), -1);
    bar.SetValue(600);
    EXPECT_FALSE(bar.IsValueInSelection());
    EXPECT_EQ(bar.FindSelectionIntersecting(bar.MinValue(), bar.Value(), false), 1);
    EXPECT_EQ(bar.FindSelectionIntersecting(bar.Value(), bar.MaxValue(), true), 2);
    EXPECT_EQ(bar.FindSelectionIntersecting(500, 700, true), -1);
}

TEST(MultyTrimSelections, BeginAndEndSelection)
{
    TJEXMultyTrim bar(nullptr);
    bar.SetValue(1000);
    EXPECT_TRUE(bar.BeginSelection());
    EXPECT_EQ(bar.StartMark, 1000);
    EXPECT_FALSE(bar.BeginSelection());
    EXPECT_EQ(bar.EndSelection(), nullptr); // mark equals Value
    EXPECT_EQ(bar.StartMark, 1000);
    bar.SetValue(2000);
    TJEXMTSelection* s = bar.EndSelection();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Points(s), (std::vector<int>{1000, 2000, 1000, 2000}));
    EXPECT_EQ(bar.StartMark, -1);
    bar.SetValue(bar.MaxValue());
    EXPECT_FALSE(bar.CanBeginSelection());
    Recorder r;
    r.Attach(bar);
    bar.DeleteSelection(0);
    EXPECT_EQ(r.events, (std::vector<std::string>{"delete 0"}));
}

TEST(MultyTrimRanges, RangeViewAndValue)
{
    TJEXMultyTrim bar(nullptr);
    bar.SetRange(9000, 0);
    EXPECT_EQ(bar.MinValue(), 0);
    EXPECT_EQ(bar.MaxValue(), 9000);
    bar.SetViewRange(-5, 20000);
    EXPECT_EQ(bar.StartView(), 0);
    EXPECT_EQ(bar.EndView(), 9000);
    bar.SetViewRange(6000, 3000);
    EXPECT_EQ(bar.StartView(), 3000);
    EXPECT_EQ(bar.EndView(), 6000);

    Recorder r;
    r.Attach(bar);
    bar.SetValue(500);
    bar.SetMinValue(1000);
    EXPECT_EQ(bar.Value(), 1000);
    EXPECT_EQ(r.events, (std::vector<std::string>{"value", "value"}));
    r.events.clear();
    bar.SetMaxValue(9000);
    bar.SetValue(20000);
    EXPECT_EQ(bar.Value(), 9000);
    EXPECT_EQ(r.events, (std::vector<std::string>{"value"}));
    bar.SetRange(0, 100);
    EXPECT_EQ(bar.Value(), 100);
    EXPECT_EQ(bar.EndView(), 100);
}

TEST(MultyTrimRanges, MarkersAndSelection)
{
    TJEXMultyTrim bar(nullptr);
    int repaints = 0;
    TJEXMTMarker* m = bar.Markers->Insert(0);
    m->OnChange = [&] { ++repaints; };
    m->SetValue(10);
    m->SetValue(10);
    m->SetFixed(true);
    EXPECT_EQ(repaints, 2);
    std::vector<int> selected;
    bar.OnSelectMarker = [&](TObject*, int i) { selected.push_back(i); };
    bar.SelectMarker(0);
    bar.SelectMarker(2);
    bar.SelectMarker(2);
    EXPECT_EQ(selected, (std::vector<int>{2}));
    EXPECT_EQ(bar.Markers->GetMarker(5), nullptr);
}

// A bar laid out with its track 900 pixels wide from pixel 10.
class MultyTrimMapping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar.SetBounds(0, 0, 920, 32);
        ASSERT_EQ(bar.TrackRect().left, 10);
        ASSERT_EQ(bar.TrackRect().Width(), 900);
    }
    TJEXMultyTrim bar{nullptr};
};

TEST_F(MultyTrimMapping, LinearAndLogarithmic)
{
    EXPECT_EQ(bar.ValueToPixel(4500, TJEXMTStrip::Main), 460);
    EXPECT_EQ(bar.PixelToValue(460, 1), 4500);
    EXPECT_EQ(bar.ValueToPixel(0, TJEXMTStrip::Main), 10);
    EXPECT_EQ(bar.ValueToPixel(9000, TJEXMTStrip::Main), 910);

    bar.SetLogariphmic(true);
    ASSERT_EQ(bar.Power(), 4);
    EXPECT_EQ(bar.ValueToPixel(4500, TJEXMTStrip::Main), 854);
    // The curve is steep there: one pixel stands for about twenty values, so the inverse is
    // exact to the pixel.
    const int v = bar.PixelToValue(854, 1);
    EXPECT_EQ(bar.ValueToPixel(v, TJEXMTStrip::Main), 854);
    EXPECT_NEAR(v, 4500, 20);
    for (int x = 10; x <= 910; x += 37) {
        EXPECT_NEAR(bar.ValueToPixel(bar.PixelToValue(x, 1), TJEXMTStrip::Main), x, 1) << x;
    }
}

// A selection narrower than twice the inner tolerance keeps a grab zone of half its width less
// one pixel at each end; the thumb and the markers win where they lie.
TEST_F(MultyTrimMapping, HitTest)
{
    bar.AddSelection(4500, 4600); // pixels 460 ... 470
    bar.Markers->Insert(0)->SetValue(7000);
    struct Case
    {
        int x;
        int code;
    };
    const Case cases[] = {{459, mtpStart}, {464, mtpStart}, {465, mtpNone}, {466, mtpEnd},
                          {471, mtpEnd},   {472, mtpNone},  {10, mtpThumb}, {715, mtpMarker}};
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(bar.HitTest(c.x, 16, index), c.code) << c.x;
    }
}

TEST_F(MultyTrimMapping, DegenerateRanges)
{
    bar.SetRange(-100, 0);
    for (int v : {-100, -50, 0}) {
        EXPECT_EQ(bar.ValueToPixel(v, TJEXMTStrip::Main), 0) << v;
    }
    bar.SetRange(500, 500);
    EXPECT_EQ(bar.ValueToPixel(123, TJEXMTStrip::Main), 123);
    for (int x : {0, 300, 919}) {
        EXPECT_EQ(bar.PixelToValue(x, 1), 0) << x;
    }
}

// A bar too narrow for a scale maps every value to the track's left end and every pixel to the
// start of the range, instead of dividing by its width.
TEST(MultyTrimNarrow, MapsToTheLeftEnd)
{
    for (int width : {2, 3, 4}) {
        TJEXMultyTrim bar(nullptr);
        bar.SetBounds(0, 0, width, 2);
        ASSERT_LE(bar.TrackRect().Width(), 1);
        for (bool log : {false, true}) {
            bar.SetLogariphmic(log);
            EXPECT_EQ(bar.ValueToPixel(4500, TJEXMTStrip::Main), bar.TrackRect().left);
            EXPECT_EQ(bar.PixelToValue(1, 1), 0);
            EXPECT_EQ(bar.PixelToValue(0, 1, false), 0);
        }
    }
}

// The ten cursors the bar shows are the program's own, loaded by name into the screen's table.
TEST(MultyTrimRanges, LoadsItsCursors)
{
    TJEXMultyTrim bar(nullptr);
    for (int index : {15, 22, 23, 24, 25, 26, 27, 28, 29, 30}) {
        EXPECT_NE(Screen->Cursors(index), nullptr) << index;
    }
}

// Forms and the translation pack set the bar's published properties by name.
TEST(MultyTrimRanges, PublishedProperties)
{
    TJEXMultyTrim bar(nullptr);
    SetOrdProp(&bar, u"MaxValue", 500);
    SetOrdProp(&bar, u"ShowZoom", 1);
    EXPECT_EQ(bar.MaxValue(), 500);
    EXPECT_TRUE(bar.ShowZoom());
    EXPECT_EQ(GetOrdProp(&bar, u"ThumbType"), ttCenter);
    EXPECT_TRUE(IsPublishedProp(&bar, u"Logariphmic"));
}
