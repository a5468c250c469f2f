// The menu editor's busy indicator: the spoke count and the tail's place, and on a private Xvfb
// the picture handed to the layered window (transparent outside the rounded plate, 159/255
// inside), staying hidden while its control is, and following its form when the form moves while
// staying directly above it in z-order.

#include "discmenu/editor/Formanimatedprogress.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/LayeredPicture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kChild = "ORBELLE_ANIMATED_PROGRESS_CHILD";

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!std::getenv(kChild)) {                                                                              \
        GTEST_SKIP() << "runs only as the child of AnimatedProgressXvfbTest";                                \
    }

int RunChild(const std::string& test)
{
    return TestSupport::RunChildOnXvfb("AnimatedProgressXvfbChild." + test, {std::string(kChild) + "=1"},
                                       "1024x768x24", 120, 170);
}

// The editor's form with the control the indicator sits over.
struct EditorWindow
{
    std::unique_ptr<TForm> form;
    TPanel* viewer = nullptr;

    EditorWindow(int left, int top)
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetCaption(u"Menu editor");
        form->SetBounds(left, top, 640, 480);
        viewer = Make<TPanel>(form.get(), form.get(), u"viewer", 50, 60, 320, 240);
        form->Show();
    }
};

TPoint CentredOver(TControl* control, int width, int height)
{
    return control->Parent()->ClientToScreen(TPoint(control->Left() + control->Width() / 2 - width / 2,
                                                    control->Top() + control->Height() / 2 - height / 2));
}

} // namespace

// Fewer than three spokes are refused; a smaller count keeps the tail's place modulo the count.
TEST(AnimatedProgressTest, SpokeCountKeepsTheTailInRange)
{
    TFrmAnimatedProgress indicator(nullptr);
    EXPECT_EQ(indicator.SpokeCount(), 20);
    for (int i = 0; i < 15; ++i) {
        indicator.TmUpdaterTimer(nullptr);
    }
    ASSERT_EQ(indicator.Step(), 15);
    struct Case
    {
        int count, spokes, step;
    } cases[] = {{2, 20, 15}, {-1, 20, 15}, {12, 12, 3}, {3, 3, 0}};
    for (const Case& c : cases) {
        indicator.SetSpokeCount(c.count);
        EXPECT_EQ(indicator.SpokeCount(), c.spokes) << c.count;
        EXPECT_EQ(indicator.Step(), c.step) << c.count;
    }
    // The tail goes round the new count.
    indicator.TmUpdaterTimer(nullptr);
    indicator.TmUpdaterTimer(nullptr);
    indicator.TmUpdaterTimer(nullptr);
    EXPECT_EQ(indicator.Step(), 0);
    EXPECT_EQ(indicator.ClientWidth(), 236);
    EXPECT_EQ(indicator.ClientHeight(), 158);
}

TEST(AnimatedProgressXvfbTest, Picture)
{
    EXPECT_EQ(RunChild("Picture"), 0);
}

TEST(AnimatedProgressXvfbTest, FollowsItsForm)
{
    EXPECT_EQ(RunChild("FollowsItsForm"), 0);
}

TEST(AnimatedProgressXvfbTest, HiddenControl)
{
    EXPECT_EQ(RunChild("HiddenControl"), 0);
}

// Outside the rounded plate the window is fully transparent, inside it is 159/255 opaque with
// the plate's grey premultiplied; the spokes only change the colour.
TEST(AnimatedProgressXvfbChild, Picture)
{
    SKIP_UNLESS_CHILD();
    EditorWindow editor(100, 80);
    TFrmAnimatedProgress indicator(editor.form.get());
    indicator.ControlMessageObserver->SetTarget(editor.viewer);
    indicator.SetActive(true);
    ASSERT_TRUE(TestSupport::PumpUntil([&] {
        return indicator.Visible() && !TestSupport::ReadLayeredPicture(indicator.Handle()).pixels.empty();
    }));
    const TestSupport::LayeredPixels picture = TestSupport::ReadLayeredPicture(indicator.Handle());
    ASSERT_EQ(picture.width, 236);
    ASSERT_EQ(picture.height, 158);
    // r = 158 / 6: the corners' quarter circles leave the corner pixels outside the plate.
    for (auto [x, y] : {std::pair{0, 0}, {235, 0}, {0, 157}, {235, 157}, {2, 2}, {233, 155}}) {
        EXPECT_EQ(picture.At(x, y), 0u) << x << "," << y;
    }
    // Inside: the plate's edges, and spots between and on the spokes.
    for (auto [x, y] : {std::pair{118, 4}, {4, 79}, {231, 79}, {118, 153}, {30, 30}, {118, 79}, {60, 120}}) {
        EXPECT_EQ(picture.AlphaAt(x, y), 159) << x << "," << y;
    }
    int brightest = 0;
    for (int x = 0; x < picture.width; ++x) {
        for (int y = 0; y < picture.height; ++y) {
            const uint32_t p = picture.At(x, y);
            const int alpha = static_cast<int>(p >> 24);
            // Premultiplied: no channel above the pixel's opacity.
            ASSERT_LE(static_cast<int>((p >> 16) & 0xFF), alpha) << x << "," << y;
            brightest = std::max(brightest, static_cast<int>(p & 0xFF));
        }
    }
    // The plate's grey over white, 191, times 159 / 256; a spoke is brighter.
    EXPECT_NEAR(static_cast<int>(picture.At(40, 79) & 0xFF), 191 * 159 / 256, 3);
    EXPECT_GT(brightest, 140);

    // The tail turns with the timer: the picture changes from tick to tick.
    const int before = indicator.Step();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return indicator.Step() != before; }));
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return TestSupport::ReadLayeredPicture(indicator.Handle()).pixels != picture.pixels; }));

    const std::string shot = TestSupport::ScratchFolder::TempRoot() / "busy-indicator.png";
    if (TestSupport::RunTool({"import", "-window", "root", shot}).Succeeded()) {
        TestSupport::KeepArtifact(shot, "busy-indicator-over-viewer.png");
    }
}

// Moving the form moves the indicator with it, centred over the control, directly above the
// form in z-order even with another window above both.
TEST(AnimatedProgressXvfbChild, FollowsItsForm)
{
    SKIP_UNLESS_CHILD();
    EditorWindow editor(100, 80);
    TFrmAnimatedProgress indicator(editor.form.get());
    indicator.ControlMessageObserver->SetTarget(editor.viewer);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(editor.form->Widget()); }));
    indicator.SetActive(true);
    ASSERT_TRUE(TestSupport::PumpUntil([&] {
        const TPoint at = CentredOver(editor.viewer, indicator.Width(), indicator.Height());
        return indicator.Visible() && indicator.Left() == at.x && indicator.Top() == at.y;
    }));

    TForm other(nullptr);
    other.SetCaption(u"Other program");
    other.SetBounds(600, 400, 200, 150);
    other.Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(other.Widget()); }));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return GetWindow(other.Handle(), GW_HWNDPREV) == nullptr; }));

    struct Move
    {
        int left, top;
    } moves[] = {{220, 150}, {30, 40}};
    for (const Move& m : moves) {
        editor.form->SetBounds(m.left, m.top, editor.form->Width(), editor.form->Height());
        ASSERT_TRUE(TestSupport::PumpUntil([&] {
            const TPoint at = CentredOver(editor.viewer, indicator.Width(), indicator.Height());
            return indicator.Left() == at.x && indicator.Top() == at.y &&
                   GetWindow(editor.form->Handle(), GW_HWNDPREV) == indicator.Handle();
        })) << m.left
            << "," << m.top << ": indicator at " << indicator.Left() << "," << indicator.Top()
            << ", above the form " << GetWindow(editor.form->Handle(), GW_HWNDPREV) << " (indicator "
            << indicator.Handle() << ", other " << other.Handle() << ")";
        EXPECT_EQ(GetWindow(indicator.Handle(), GW_HWNDPREV), other.Handle());
    }

    // Hiding the form hides the indicator; it keeps the wish and comes back with the form.
    editor.form->Hide();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !indicator.Visible(); }));
    EXPECT_TRUE(indicator.Active());
}

// Asked to show while its control is hidden, the indicator stays hidden.
TEST(AnimatedProgressXvfbChild, HiddenControl)
{
    SKIP_UNLESS_CHILD();
    EditorWindow editor(100, 80);
    editor.viewer->SetVisible(false);
    TFrmAnimatedProgress indicator(editor.form.get());
    indicator.ControlMessageObserver->SetTarget(editor.viewer);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(editor.form->Widget()); }));
    indicator.SetActive(true);
    EXPECT_FALSE(indicator.Visible());
    EXPECT_FALSE(indicator.Active());
    // The control appearing later does not bring up an indicator nobody holds active.
    editor.viewer->SetVisible(true);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return editor.viewer->Showing(); }));
    Application->ProcessMessages();
    EXPECT_FALSE(indicator.Visible());
}
