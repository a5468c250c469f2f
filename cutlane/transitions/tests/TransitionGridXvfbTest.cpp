// The transition grid on a private X display as a user meets it, driven by xdotool: the still
// previews of every cell, the moving preview of the cell under the resting cursor (wrapping from
// 60 to 0), the hint of a cut caption 20 pixels below the cursor, and the caption editor after a
// click on the selected caption. Screenshots of the grid are kept as test artefacts.

#include "cutlane/transitions/tests/TransitionGrid.h"

#include "platform/skin/TspSkinHintWindow.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done, int ms = 30000)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, ms);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

std::vector<std::string> MoveTo(MubContainer* container, int x, int y)
{
    const TPoint p = container->ClientToScreen(TPoint(x, y));
    return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
}

void Shot(MubContainer* container, const std::string& file)
{
    container->Repaint();
    ASSERT_NE(container->GetCache(), nullptr);
    TPngImage png;
    png.Assign(container->GetCache());
    png.SaveToFile(UnicodeString(Platform::Utf8ToUtf16(file)));
}

// The whole screen with the windows above the grid (hint, editor), through ImageMagick.
void ScreenShot(const std::string& file)
{
    Application->ProcessMessages();
    EXPECT_EQ(TestSupport::RunTool({"import", "-window", "root", "-crop", "480x400+0+0", file}).exitCode, 0);
}

TPoint Middle(const TRect& r)
{
    return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace

TEST(ChildProcess, TransitionGridUnderRealInput)
{
    const char* out = std::getenv("ORBELLE_EFFECTS_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of TransitionGridXvfbTest";
    }
    const std::string base(out);
    TransitionGrid grid(true);
    MubContainer* container = grid.container;
    BaseEffectItemView* itemView = grid.itemView.get();
    grid.collection->SetCategory(-1);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return container->GetCache() != nullptr; }));

    // Still previews in every cell shown: the thumbnail's middle shows the still's colour.
    container->Repaint();
    int cells = 0;
    for (int i = 0; i < grid.collection->GetCount(); ++i) {
        const TRect cell = grid.view->GetItemRect(i);
        if (cell.bottom > container->ClientHeight() - 16 || cell.right > container->ClientWidth() - 16) {
            continue;
        }
        auto* item = static_cast<BaseEffectItem*>(grid.collection->GetItem(i));
        ASSERT_TRUE(item->GetImage()) << i;
        const TPoint thumb((cell.left + cell.right) / 2, cell.top + 3 + 27);
        // a still with a movement (a noise, an edge) varies from pixel to pixel: the thumbnail's
        // middle is one of the still's pixels around its middle
        const uint32_t shown = PixelRgb(container->GetCache(), thumb.x, thumb.y);
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy) {
            for (int dx = -1; dx <= 1 && !found; ++dx) {
                found = PixelRgb(item->GetImage(), 72 + dx, 41 + dy) == shown;
            }
        }
        EXPECT_TRUE(found) << i << ": " << shown;
        ++cells;
    }
    EXPECT_GE(cells, 6);
    Shot(container, base + "-stills.png");

    // The moving preview of the second cell: it starts at the default position, advances and
    // wraps from 60 to 0.
    // The position of the first painting lies past the default by at most the ticks the animation
    // thread posted since before the move (a busy machine paints later, after more of them).
    std::vector<int> painted;
    std::vector<uint64_t> postedAtPaint;
    MubThreadTimer* timer = container->GetAnimationManager()->GetTimer();
    auto* second = static_cast<BaseEffectItem*>(grid.collection->GetItem(1));
    itemView->OnDrawOverlayIcon = [&](TObject*, BaseEffectItem* item, MubDrawDescriptor*, bool) {
        if (item == itemView->GetHoverItem() && itemView->GetPreviewAnimation()->GetState() == asPlaying) {
            painted.push_back(itemView->GetPreviewAnimation()->GetTickCount());
            postedAtPaint.push_back(timer->GetPostedTicks());
        }
    };
    const TRect secondCell = grid.view->GetItemRect(1);
    const TPoint thumb((secondCell.left + secondCell.right) / 2, secondCell.top + 20);
    uint64_t postedBefore = timer->GetPostedTicks();
    ASSERT_TRUE(
        Drive(MoveTo(container, thumb.x, thumb.y), [&] { return itemView->GetHoverItem() == second; }));
    EXPECT_EQ(itemView->GetPreviewAnimation()->GetIntervalMultiplier(), 2);
    bool wrapped = false;
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] {
            for (size_t i = 1; i < painted.size(); ++i) {
                wrapped = wrapped || (painted[i - 1] >= 59 && painted[i] <= 1);
            }
            return wrapped && painted.size() > 3 && painted.back() > 5;
        },
        30000));
    ASSERT_FALSE(painted.empty());
    EXPECT_GE(painted.front(), 27);
    EXPECT_LE(painted.front(), 27 + static_cast<int>(postedAtPaint.front() - postedBefore));
    int highest = 0;
    for (int p : painted) {
        highest = std::max(highest, p);
    }
    EXPECT_LE(highest, 60);
    Shot(container, base + "-moving.png");
    // Another cell restarts at its own default position: 35 for "Fade Zoom Both".
    auto* both = static_cast<BaseEffectItem*>(grid.collection->GetItem(3));
    ASSERT_EQ(both->GetDefaultTime(), 35);
    const TRect bothCell = grid.view->GetItemRect(3);
    postedBefore = timer->GetPostedTicks();
    ASSERT_TRUE(Drive(MoveTo(container, (bothCell.left + bothCell.right) / 2, bothCell.top + 20),
                      [&] { return itemView->GetHoverItem() == both; }));
    painted.clear();
    postedAtPaint.clear();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !painted.empty(); }));
    EXPECT_GE(painted.front(), 35);
    EXPECT_LE(painted.front(), 35 + static_cast<int>(postedAtPaint.front() - postedBefore));

    // A cut caption gives its hint 20 pixels below the cursor; the thumbnail gives none.
    Application->SetHintPause(200);
    Application->SetHintHidePause(5000);
    // A translated name that does not fit its cell.
    const int cut = 2;
    static_cast<BaseEffectItem*>(grid.collection->GetItem(cut))
        ->SetCaption(u"Fade Zoom Out Of The Whole Picture");
    const TPoint hintAt = Middle(itemView->GetCaptionRect(grid.collection->GetItem(cut)));
    ASSERT_FALSE(itemView->GetHintText(hintAt.x, hintAt.y).IsEmpty());
    const TPoint fits = Middle(itemView->GetCaptionRect(grid.collection->GetItem(0)));
    EXPECT_TRUE(itemView->GetHintText(fits.x, fits.y).IsEmpty());
    EXPECT_TRUE(itemView->GetHintText(hintAt.x, grid.view->GetItemRect(cut).top + 20).IsEmpty());
    TspSkinHintWindow* hint = grid.view->GetHintWindow();
    ASSERT_TRUE(Drive(MoveTo(container, hintAt.x, hintAt.y), [&] { return hint->Visible(); }));
    const TPoint screen = container->ClientToScreen(hintAt);
    EXPECT_EQ(hint->Top(), screen.y + 20);
    EXPECT_EQ(hint->Left(), screen.x);
    ScreenShot(base + "-hint.png");

    // The caption editor: a click selects, a second click on the selected caption opens the
    // editor 640 ms later; a double click never does.
    itemView->SetReadOnly(false);
    const TPoint caption = Middle(itemView->GetCaptionRect(grid.collection->GetItem(0)));
    auto click = MoveTo(container, caption.x, caption.y);
    click.insert(click.end(), {"click", "1"});
    MubSelectedItems* selection = grid.view->GetSelectedItems();
    selection->Clear();
    TestSupport::MouseArrivals arrivals;
    ASSERT_TRUE(Drive(click, [&] { return selection->IsSelected(0) && container->Focused(); }));
    // The whole click handled (input comes in order), the click-edit timer was not started (its
    // 640 ms are counted by the animation thread: waiting for them proves nothing on a busy
    // machine).
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return int(arrivals.releases.size()) >= 1; }));
    EXPECT_NE(itemView->GetClickEditTimer()->GetState(), asPlaying) << "a click that selects starts an edit";
    EXPECT_FALSE(TestSupport::PumpUntil([&] { return itemView->IsEditing(); }, 900));
    const uint64_t clicked = GetTickCount64();
    ASSERT_TRUE(Drive({"click", "1"}, [&] { return itemView->IsEditing(); }));
    EXPECT_GE(GetTickCount64() - clicked, 600u);
    ScreenShot(base + "-editor.png");
    ASSERT_TRUE(Drive({"key", "Escape"}, [&] { return !itemView->IsEditing(); }));
    EXPECT_EQ(static_cast<BaseEffectItem*>(grid.collection->GetItem(0))->GetCaption(), u"Fade Solid");
    // The two clicks without a pause between them: the X server stamps them as it takes them, and
    // a pause a busy machine stretched past the double-click time would make two single clicks.
    const int before = int(arrivals.releases.size());
    ASSERT_TRUE(Drive({"click", "--repeat", "2", "--delay", "0", "1"},
                      [&] { return int(arrivals.releases.size()) >= before + 2; }));
    EXPECT_NE(itemView->GetClickEditTimer()->GetState(), asPlaying)
        << "a double click leaves an edit to come";
    EXPECT_FALSE(TestSupport::PumpUntil([&] { return itemView->IsEditing(); }, 1200));
}

TEST(TransitionGridXvfbTest, TheGridAnswersRealInput)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("xdotool");
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/effects-" + std::to_string(getpid());
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.TransitionGridUnderRealInput",
                                          {"ORBELLE_EFFECTS_CHILD=" + base}, "1024x768x24", 120),
              0);
    for (const char* name : {"stills", "moving", "hint", "editor"}) {
        const std::string png = base + "-" + name + ".png";
        if (access(png.c_str(), R_OK) == 0) {
            TestSupport::KeepArtifact(png, std::string("effects-grid-") + name + ".png");
        } else {
            ADD_FAILURE() << "no screenshot " << png;
        }
    }
}
