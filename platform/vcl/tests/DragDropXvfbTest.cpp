// Drag and drop under the real mouse on a private X display: however a drag ends (refused over
// its own source, refused over another control, accepted by another control), the source takes
// the mouse again afterwards.

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/DragDrop.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs xdotool with args and pumps the event loop until done holds.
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

std::vector<std::string> MoveTo(TControl& c, int x, int y)
{
    const TPoint p = c.ClientToScreen(TPoint(x, y));
    return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
}

// A control that shows its picture under the pointer while it is dragged, over itself too.
class ImageSource : public TCustomControl
{
public:
    explicit ImageSource(TComponent* owner) : TCustomControl(owner), images(new TDragImageList(this))
    {
        SetControlStyle(ControlStyle() << csCaptureMouse << csClickEvents << csDisplayDragImage);
        images->SetSize(40, 30);
        TBitmap picture;
        picture.SetSize(40, 30);
        picture.Canvas()->Brush()->SetColor(clNavy);
        picture.Canvas()->FillRect(TRect(0, 0, 40, 30));
        images->AddMasked(&picture, clFuchsia);
        images->SetDragImage(0, 20, 15);
    }
    TDragImageList* images;

protected:
    TDragImageList* GetDragImages() override { return images; }
};

struct EndCase
{
    const char* name;
    // Where the drag is released: over the source itself or over the other control.
    bool overSource;
    // Whether the other control takes drops.
    bool otherAccepts;
    bool dropped;
};

const EndCase kEndCases[] = {
    {"RefusedOverItsSource", true, true, false},
    {"RefusedOverAnother", false, false, false},
    {"AcceptedByAnother", false, true, true},
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

// The child on the X display: a source that starts its drag once the pressed mouse has moved
// more than 5 pixels (as the controls of the library do), refuses itself as a target and has an
// action without a handler (which disables itself when it is run), and a second control; for
// each way of ending a drag, the source is clicked afterwards.
TEST(ChildProcess, DragEndsAndTheSourceTakesTheMouseAgain)
{
    const char* which = std::getenv("ORBELLE_VCL_DRAG_CHILD");
    if (!which) {
        GTEST_SKIP() << "runs only as the child of DragDropXvfb.TheSourceTakesClicksAfterEveryEnd";
    }
    const EndCase* end = nullptr;
    for (const EndCase& c : kEndCases) {
        if (std::strcmp(c.name, which) == 0) {
            end = &c;
        }
    }
    ASSERT_NE(end, nullptr) << which;

    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 320, 160);
    auto* source = new ImageSource(form.get());
    source->SetParent(form.get());
    source->SetBounds(10, 10, 100, 80);
    auto* action = new TAction(form.get());
    source->SetAction(action);
    auto* other = new TCustomControl(form.get());
    other->SetParent(form.get());
    other->SetBounds(180, 10, 100, 80);
    other->SetControlStyle(other->ControlStyle() << csDisplayDragImage);

    int downs = 0, ups = 0, ends = 0, drops = 0;
    bool pressed = false;
    TPoint press;
    source->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        ++downs;
        pressed = true;
        press = TPoint(x, y);
    };
    source->OnMouseMove = [&](TObject*, TShiftState, int x, int y) {
        if (pressed && !source->Dragging() && (std::abs(x - press.x) > 5 || std::abs(y - press.y) > 5)) {
            source->BeginDrag(true);
        }
    };
    source->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        ++ups;
        pressed = false;
    };
    source->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = false; };
    source->OnEndDrag = [&](TObject*, TObject*, int, int) { ++ends; };
    other->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& accept) {
        accept = end->otherAccepts;
    };
    other->OnDragDrop = [&](TObject*, TObject*, int, int) { ++drops; };

    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));

    // Pressed, dragged off the press point, released where the case says.
    TControl& releaseOver = end->overSource ? static_cast<TControl&>(*source) : *other;
    ASSERT_TRUE(Drive(MoveTo(*source, 20, 20), [] { return true; }));
    ASSERT_TRUE(Drive({"mousedown", "1"}, [&] { return downs == 1; }));
    ASSERT_TRUE(Drive(MoveTo(*source, 40, 30), [&] { return source->Dragging(); }));
    ASSERT_TRUE(
        Drive(MoveTo(releaseOver, 50, 40), [&] { return GetDragObject()->DragTarget() == &releaseOver; }));
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return !source->Dragging(); }));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(drops, end->dropped ? 1 : 0);
    EXPECT_FALSE(source->MouseCapture());
    EXPECT_EQ(GetCaptureControl(), nullptr);
    // The press that became a drag was no click: the action did not run (and so did not
    // disable itself and the source).
    EXPECT_TRUE(action->Enabled());
    EXPECT_TRUE(source->Enabled());

    // A click on the source reaches it: press and release, and the click runs the action.
    int executed = 0;
    action->OnExecute = [&](TObject*) { ++executed; };
    const int upsBefore = ups;
    ASSERT_TRUE(Drive(MoveTo(*source, 60, 50), [] { return true; }));
    EXPECT_TRUE(Drive({"click", "1"}, [&] { return executed == 1; }))
        << "downs " << downs << ", ups " << ups - upsBefore;
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, upsBefore + 1);
    EXPECT_FALSE(source->Dragging());

    // And a second control is clicked as well.
    int otherDowns = 0;
    other->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++otherDowns; };
    ASSERT_TRUE(Drive(MoveTo(*other, 30, 30), [] { return true; }));
    EXPECT_TRUE(Drive({"click", "1"}, [&] { return otherDowns == 1; }));
}

class DragDropXvfb : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(DragDropXvfb, TheSourceTakesClicksAfterEveryEnd)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.DragEndsAndTheSourceTakesTheMouseAgain",
                                          {std::string("ORBELLE_VCL_DRAG_CHILD=") + GetParam().name},
                                          "640x480x24", 90, 150),
              0);
}

INSTANTIATE_TEST_SUITE_P(Ends, DragDropXvfb, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });
