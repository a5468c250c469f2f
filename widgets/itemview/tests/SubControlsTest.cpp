// Sub-control geometry and the set's routing of the host's mouse messages: hit order, hover,
// capture and double clicks, with a host that has one item rectangle.

#include "widgets/itemview/Mubsubcontrols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A host with one item at (0,0,100,40) that uses layout 0.
class FakeHost : public MubSubControlsOwner
{
public:
    void ScInvalidate() override { ++invalidated; }
    // The bounds are half-open: x 99 hits the item and x 100 misses it. On a miss ARect stays as
    // the caller passed it, so only the -1 tells the two apart.
    int32_t ScGetActiveLayoutAt(const TPoint& APoint, TRect& ARect) override
    {
        if (APoint.x >= item.left && APoint.x < item.right && APoint.y >= item.top &&
            APoint.y < item.bottom) {
            ARect = item;
            return 0;
        }
        return -1;
    }
    // Capture, release and cursor calls share one log with the controls' handlers, so a test can
    // compare the order in which host and controls were called.
    void ScSetCapture() override { log.push_back("capture"); }
    void ScReleaseCapture() override { log.push_back("release"); }
    void ScOnControlEvent(MubScEventDescription*) override {}
    void ScSetCursor() override { log.push_back("cursor"); }

    TRect item{0, 0, 100, 40};
    // Counted apart from the log, so repaint requests don't disturb the exact log comparisons.
    int invalidated = 0;
    std::vector<std::string> log;
};

// A control that writes every handler call into the host's log with its name.
class LoggingControl : public MubSubControl
{
public:
    // The log is kept by reference and must outlive the control.
    LoggingControl(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void MouseDown(TMouseButton, TShiftState, int X, int Y) override { Note("down", X, Y); }
    void MouseMove(TShiftState, int X, int Y) override { Note("move", X, Y); }
    void MouseUp(TMouseButton, TShiftState, int X, int Y) override { Note("up", X, Y); }
    void MouseDblClick(TMouseButton, TShiftState, int X, int Y) override { Note("dbl", X, Y); }
    void MouseEnter(int X, int Y) override { Note("enter", X, Y); }
    void MouseLeave() override { log_.push_back(name_ + " leave"); }

private:
    void Note(const char* what, int x, int y)
    {
        log_.push_back(name_ + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(MubSubControlTest, ControlRectFromAnchorsOffsetsAndPercentages)
{
    struct Case
    {
        const char* what;
        TAnchors anchors;
        // A negative size or offset is a percentage of the host: width -50 in a host 120 wide
        // gives 60.
        int left, top, right, bottom, width, height;
        TRect host;
        TRect expected;
    };
    const TAnchors none;
    const TAnchors leftRight = TAnchors() << akLeft << akRight;
    // An axis with no anchors is centred and ignores its offsets: width 20 in 100 starts at (100 -
    // 20) / 2 = 40. Two opposite anchors stretch the control and override its width. A right or
    // bottom anchor alone measures back from that edge: 100 - 10 = 90, less width 20, gives 70,
    // and the bottom offset of -25 is 25% of 40, so the bottom is 30. Results are cut to the host:
    // the moved host's control would end at 14 + 50 = 64 but stops at 50. An empty host gives an
    // empty rectangle at the origin.
    const Case cases[] = {
        {"left and right", leftRight, 5, 0, 5, 0, 20, 20, TRect(0, 0, 100, 40), TRect(5, 10, 95, 30)},
        {"centred", none, 5, 5, 5, 5, 20, 20, TRect(0, 0, 100, 40), TRect(40, 10, 60, 30)},
        {"width -50 of 120", none, 0, 0, 0, 0, -50, 20, TRect(0, 0, 120, 40), TRect(30, 10, 90, 30)},
        {"right only", TAnchors() << akRight << akBottom, 0, 0, 10, -25, 20, 10, TRect(0, 0, 100, 40),
         TRect(70, 20, 90, 30)},
        {"a right offset beyond the host", leftRight, 0, 0, 150, 0, 20, 20, TRect(0, 0, 100, 40),
         TRect(0, 10, 0, 30)},
        {"moved host", TAnchors() << akLeft << akTop, 3, 4, 0, 0, 20, 50, TRect(10, 10, 110, 50),
         TRect(13, 14, 33, 50)},
        {"empty host", leftRight, 5, 0, 5, 0, 20, 20, TRect(10, 10, 10, 50), TRect()},
    };
    for (const Case& c : cases) {
        // A new control for each row, in no layout, so the setters have to work without a host.
        MubSubControl control;
        control.Anchors = c.anchors;
        control.SetLeftOffset(c.left);
        control.SetTopOffset(c.top);
        control.SetRightOffset(c.right);
        control.SetBottomOffset(c.bottom);
        control.SetWidth(c.width);
        control.SetHeight(c.height);
        const TRect r = control.GetControlRect(c.host);
        EXPECT_EQ(r, c.expected) << c.what << ": " << r.left << "," << r.top << "," << r.right << ","
                                 << r.bottom;
    }
}

class MubScLayoutsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new MubScLayout;
        // A keeps its default size and anchors, so every coordinate in these tests relies on a
        // default of 20 by 20, centred.
        first = new LoggingControl("A", host.log);
        second = new LoggingControl("B", host.log);
        // A is centred (40..60, 10..30); B lies under A's right half (50..80).
        second->Anchors << akLeft;
        // B covers x 50 to 80, so 50 to 60 belongs to both controls. Only its x range is set;
        // vertically it is centred like A.
        second->SetLeftOffset(50);
        second->SetWidth(30);
        layout->Add(first);
        layout->Add(second);
        layouts.Add(layout);
    }

    // Declared before the layouts, and so destroyed after them: they point to the host and the
    // controls write to its log.
    FakeHost host;
    MubScLayouts layouts{&host};
    // Not owned here: the layout holds both controls until one is extracted.
    LoggingControl* first = nullptr;
    LoggingControl* second = nullptr;
};

TEST_F(MubScLayoutsTest, EarlierControlWinsTheHitTest)
{
    EXPECT_EQ(layouts.GetSubControlAt(55, 20, 0, host.item), first);
    EXPECT_EQ(layouts.GetSubControlAt(70, 20, 0, host.item), second);
    EXPECT_EQ(layouts.GetSubControlAt(20, 20, 0, host.item), nullptr);
    // Layout 1 does not exist, and in the next check y 50 lies below the item.
    EXPECT_EQ(layouts.GetSubControlAt(55, 20, 1, host.item), nullptr);
    EXPECT_EQ(layouts.GetSubControlAt(55, 50, 0, host.item), nullptr);
    // B is now first in the order, so the same shared point finds it instead of A.
    layouts.GetLayout(0)->Move(1, 0);
    EXPECT_EQ(layouts.GetSubControlAt(55, 20, 0, host.item), second);
}

TEST_F(MubScLayoutsTest, CapturingControlGetsEveryMoveAndTheRelease)
{
    first->FCaptureOnLeftPress = true;
    layouts.MouseMove(TShiftState(), 45, 20);
    layouts.MouseDown(mbLeft, TShiftState(), 45, 20);
    // x 90 is over neither control, yet A still gets the move.
    layouts.MouseMove(TShiftState(), 90, 20);
    layouts.MouseMove(TShiftState(), 70, 25); // over B
    layouts.MouseUp(mbLeft, TShiftState(), 70, 25);
    layouts.MouseMove(TShiftState(), 45, 20);
    // Moves over B during the capture log no enter for it, but the pointer ends there, so the next
    // move to A starts with B's leave.
    const std::vector<std::string> expected{
        "A enter 45,20", "A move 45,20", "capture", "A down 45,20",  "A move 90,20", "A move 70,25",
        "A up 70,25",    "release",      "B leave", "A enter 45,20", "A move 45,20",
    };
    EXPECT_EQ(host.log, expected);
    EXPECT_FALSE(layouts.GetCaptured());
    EXPECT_EQ(layouts.GetActiveLayout(), -1);
    EXPECT_EQ(layouts.GetActiveRect(), TRect());
}

TEST_F(MubScLayoutsTest, PressOnANonCapturingControlCountsOnlyDuringItsHandler)
{
    layouts.MouseDown(mbLeft, TShiftState(), 45, 20);
    EXPECT_EQ(host.log, std::vector<std::string>{"A down 45,20"});
    // No button-up was sent: without a capture, the pressed state ends when the handler returns.
    EXPECT_FALSE(layouts.GetLeftDown());
    EXPECT_FALSE(layouts.GetCaptured());
}

TEST_F(MubScLayoutsTest, DoubleClickWithoutDoubleClicksArrivesAsPress)
{
    first->FDoubleClicks = false;
    layouts.MouseDblClick(mbLeft, TShiftState(), 45, 20);
    // B keeps the default and gets the double click as such.
    layouts.MouseDblClick(mbLeft, TShiftState(), 70, 20);
    EXPECT_EQ(host.log, (std::vector<std::string>{"A down 45,20", "B dbl 70,20"}));
}

TEST_F(MubScLayoutsTest, HostLeaveClearsTheHover)
{
    layouts.MouseMove(TShiftState(), 45, 20);
    const TRect a = first->GetControlRect(host.item);
    EXPECT_TRUE(first->IsActive(a));
    layouts.MouseLeave();
    EXPECT_FALSE(first->IsActive(a));
    EXPECT_EQ(layouts.GetLastPoint(), TPoint(-1, -1));
    EXPECT_EQ(host.log.back(), "A leave");
    // Moving between the controls leaves one and enters the other.
    host.log.clear();
    layouts.MouseMove(TShiftState(), 45, 20);
    layouts.MouseMove(TShiftState(), 70, 20);
    EXPECT_EQ(host.log, (std::vector<std::string>{"A enter 45,20", "A move 45,20", "A leave", "B enter 70,20",
                                                  "B move 70,20"}));
}

TEST_F(MubScLayoutsTest, CursorOfTheControlUnderThePoint)
{
    second->SetCursor(-21);
    // Setting the cursor reaches the host at once, through the layout, before any mouse message.
    EXPECT_EQ(host.log, std::vector<std::string>{"cursor"});
    bool found = false;
    EXPECT_EQ(layouts.GetCursorAt(70, 20, found), -21);
    EXPECT_TRUE(found);
    // This point is inside the item but over no control. The flag was true from the call before,
    // so it must be written on a miss too.
    EXPECT_EQ(layouts.GetCursorAt(10, 20, found), crDefault);
    EXPECT_FALSE(found);
}

TEST_F(MubScLayoutsTest, ExtractHandsTheControlOverAndInvalidIndexesAreIgnored)
{
    MubScLayout* layout = layouts.GetLayout(0);
    EXPECT_EQ(layout->Extract(5), nullptr);
    // On the stack, so a layout that took it would end up deleting an object it can't free.
    MubSubControl extra;
    layout->Insert(9, &extra); // refused: the control is not taken
    EXPECT_EQ(layout->GetCount(), 2);
    // Ownership passes to the caller, and the pointer frees A when the test ends.
    std::unique_ptr<MubSubControl> taken(layout->Extract(0));
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(taken->GetOwner(), nullptr);
    EXPECT_EQ(layout->GetSubControl(0), second);
    // A control without a layout cannot reach the host.
    const int before = host.invalidated;
    taken->Invalidate();
    EXPECT_EQ(host.invalidated, before);
    second->Invalidate();
    EXPECT_EQ(host.invalidated, before + 1);
    EXPECT_EQ(layouts.GetLayout(3), nullptr);
}

} // namespace
