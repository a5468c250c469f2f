// The trim bar under real pointer input from xdotool on a private X display: a thumb drag and
// its events in order, a click on a selection's start, a start dragged onto the previous end, a
// change refused by OnChangingSelection, the zoom area dragged against the end of the track, and
// a fixed marker that does not drag.

#include "widgets/controls/Jexmultytrim.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs xdotool and waits, running the event loop, until it is done and the condition holds.
bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

// The press, moves and release of one gesture at client points of the bar, in one xdotool run.
std::vector<std::string> Gesture(TJEXMultyTrim& bar, const std::vector<TPoint>& points)
{
    std::vector<std::string> args;
    for (size_t i = 0; i < points.size(); ++i) {
        const TPoint p = bar.ClientToScreen(points[i]);
        args.insert(args.end(), {"mousemove", std::to_string(p.x), std::to_string(p.y)});
        if (i == 0) {
            args.insert(args.end(), {"mousedown", "1"});
        }
        args.insert(args.end(), {"sleep", "0.05"});
    }
    args.insert(args.end(), {"mouseup", "1"});
    return args;
}

} // namespace

TEST(ChildProcess, MultyTrimGestures)
{
    if (!std::getenv("ORBELLE_MULTYTRIM_CHILD")) {
        GTEST_SKIP() << "runs only as the child of MultyTrimXvfb.Gestures";
    }
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 960, 160);
    auto* bar = new TJEXMultyTrim(form.get());
    bar->SetParent(form.get());
    // The track runs 900 pixels from x = 10: a pixel is 10 values.
    bar->SetBounds(10, 10, 920, 32);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    ASSERT_EQ(bar->TrackRect().left, 10);
    const int y = 16;
    std::vector<std::string> events;
    bool released = false;
    bar->OnStartDragButton = [&](TObject*) { events.push_back("start"); };
    bar->OnChange = [&](TObject*) { events.push_back("change"); };
    bar->OnLastChange = [&](TObject*) { events.push_back("last"); };
    bar->OnEndChangingValue = [&](TObject*) { events.push_back("end"); };
    bar->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { released = true; };

    // The thumb: at 1000 its pixel is 110.
    bar->SetValue(1000);
    events.clear();
    ASSERT_TRUE(Drive(Gesture(*bar, {{110, y}, {150, y}, {200, y}, {260, y}}), [&] { return released; }));
    EXPECT_EQ(bar->Value(), 2500);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), "start");
    EXPECT_EQ(events[1], "change");
    EXPECT_EQ(events[events.size() - 2], "last");
    EXPECT_EQ(events.back(), "end");
    for (size_t i = 1; i + 2 < events.size(); ++i) {
        EXPECT_EQ(events[i], "change") << i;
    }

    // A click on a selection's start jumps there and reports the selection.
    bar->SetValue(0);
    bar->AddSelection(1000, 2000);
    bar->AddSelection(3000, 5000);
    std::vector<int> changed;
    bar->OnChangeSelection = [&](TObject*, int i) { changed.push_back(i); };
    released = false;
    ASSERT_TRUE(Drive(Gesture(*bar, {{310, y}}), [&] { return released; }));
    EXPECT_EQ(bar->Value(), 3000);
    EXPECT_EQ(changed, (std::vector<int>{1}));
    EXPECT_EQ(bar->DragPart, 0);

    // Dragged left past the previous selection's end, the start stops at that end (the thumb,
    // which the click put on the start, is moved away first: it would be grabbed instead).
    bar->SetValue(9000);
    released = false;
    ASSERT_TRUE(Drive(Gesture(*bar, {{310, y}, {260, y}, {200, y}, {150, y}}), [&] { return released; }));
    EXPECT_EQ(bar->Selections->GetSelection(1)->Start, 2000);
    // Dragged right past its own end, a start without fades stops one unit before that end.
    released = false;
    ASSERT_TRUE(Drive(Gesture(*bar, {{110, y}, {180, y}, {260, y}}), [&] { return released; }));
    EXPECT_EQ(bar->Selections->GetSelection(0)->Start, 1999);

    // A handler that refuses the change holds the selection and Value.
    bar->SetMoveThumbIfMoveSelection(true);
    bar->SetValue(4000);
    int asked = 0;
    bar->OnChangingSelection = [&](TObject*, int, TQivTLSelChanging kind, long, long, long, long,
                                   bool& acept) {
        EXPECT_EQ(kind, tscEnd);
        ++asked;
        acept = false;
    };
    released = false;
    ASSERT_TRUE(Drive(Gesture(*bar, {{510, y}, {560, y}, {620, y}}), [&] { return released; }));
    EXPECT_GT(asked, 0);
    EXPECT_EQ(bar->Selections->GetSelection(1)->End, 5000);
    EXPECT_EQ(bar->Value(), 4000);
    bar->OnChangingSelection = nullptr;

    // A fixed marker is never dragged; a click on it moves Value there.
    TJEXMTMarker* fixed = bar->Markers->Insert(0);
    fixed->SetValue(7000);
    fixed->SetFixed(true);
    released = false;
    ASSERT_TRUE(Drive(Gesture(*bar, {{710, y}, {760, y}, {800, y}}), [&] { return released; }));
    EXPECT_EQ(fixed->Value, 7000);
    released = false;
    ASSERT_TRUE(Drive(Gesture(*bar, {{710, y}}), [&] { return released; }));
    EXPECT_EQ(bar->Value(), 7000);
    EXPECT_EQ(fixed->Value, 7000);

    // The zoom area dragged against the track's left end: the grab point moves, the area stays;
    // moving back then shifts the area from the new grab point.
    bar->Selections->Clear();
    bar->Markers->Clear();
    bar->SetBounds(10, 10, 920, 96);
    bar->SetShowZoom(true);
    bar->SetViewRange(0, 2000);
    ASSERT_EQ(bar->ZoomAreaRect().left, 10);
    const int ay = (bar->ZoomAreaRect().top + bar->ZoomAreaRect().bottom) / 2;
    released = false;
    ASSERT_TRUE(Drive(Gesture(*bar, {{110, ay}, {80, ay}, {50, ay}, {100, ay}, {150, ay}}),
                      [&] { return released; }));
    EXPECT_EQ(bar->StartView(), 1000);
    EXPECT_EQ(bar->EndView(), 3000);
}

TEST(MultyTrimXvfb, Gestures)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.MultyTrimGestures", {"ORBELLE_MULTYTRIM_CHILD=1"},
                                          "1024x768x24", 120, 150),
              0);
}
