// The transition-duration dialog as a user meets it, on a private X display with real pointer
// input from xdotool: it opens on a pair of clips with the overlap in its spin and the pair
// maximum as the spin's bound, and ticking and unticking "Apply to all" switches that bound
// between the caller's maximum and the pair's. A screenshot of the dialog goes to the artefact
// folder.

#include "cutlane/transitions/TFormTransition.h"

#include "widgets/controls/Jexmultytrim.h"

#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/VideoSource.h"

#include "platform/com/Com.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TimeLineEditing;

namespace {

using TestSupport::PumpUntil;

bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

// A click at x across the control (the middle by default), halfway down.
std::vector<std::string> ClickOn(TControl* control, int x = -1)
{
    const TPoint p = control->ClientToScreen(TPoint(x < 0 ? control->Width() / 2 : x, control->Height() / 2));
    return {"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"};
}

void Screenshot(const std::string& name)
{
    TestSupport::ScratchFolder scratch("shot");
    const std::string png = (scratch.Path() / name).string();
    Application->ProcessMessages();
    const TestSupport::ToolResult shot = TestSupport::RunTool({"import", "-window", "root", png});
    ASSERT_TRUE(shot.Succeeded()) << shot.err;
    TestSupport::KeepArtifact(png, name);
}

} // namespace

TEST(ChildProcess, TransitionDialogOnScreen)
{
    if (!std::getenv("ORBELLE_TRANSITION_CHILD")) {
        GTEST_SKIP() << "runs only as the child of TransitionDialogXvfb.ApplyToAllSwitchesTheBound";
    }
    setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
    std::string error;
    const std::string clip = TestSupport::CachedMedia({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=12",
                                                       "-c:v", "mpeg4", "-q:v", "3", "-pix_fmt", "yuv420p"},
                                                      "transition-clip.avi", &error);
    ASSERT_FALSE(clip.empty()) << error;
    {
        TimeLine project;
        const std::u16string path = Platform::Utf8ToUtf16(clip);
        // Opened through the files cache, as an imported clip is, so the preview shows its pictures.
        static TimeLineEditing::Init model;
        auto open = [&](double end) {
            HRESULT hr = S_OK;
            VideoSource* source = VideoSource::Create(path.c_str(), hr, 0);
            EXPECT_NE(source, nullptr) << hr;
            source->SetSourceBegin(0, true);
            source->SetSourceEnd(end, true);
            return source;
        };
        auto* a = new SourceLineObject(open(10000), true);
        auto* b = new SourceLineObject(open(12000), true);
        b->Shift(8000, true);
        ASSERT_TRUE(project.GetSourceLine()->AddObject(a));
        ASSERT_TRUE(project.GetSourceLine()->AddObject(b));

        auto dialog = std::make_unique<TFormTransition>(nullptr);
        ASSERT_TRUE(dialog->Initialize(a, 25000));
        EXPECT_EQ(dialog->msTranDuration->GetValue(), 2000);
        EXPECT_EQ(dialog->msTranDuration->MaxValue(), 9999);
        EXPECT_TRUE(dialog->crbApplyToAll->Visible());
        dialog->Show();
        ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(dialog->Widget()); }, 30000));
        Screenshot("transition-dialog.png");

        ASSERT_TRUE(
            Drive(ClickOn(dialog->crbApplyToAll, 120), [&] { return dialog->crbApplyToAll->Checked(); }));
        EXPECT_EQ(dialog->msTranDuration->MaxValue(), 25000);
        // Far enough from the first click that the two are no double click.
        ASSERT_TRUE(
            Drive(ClickOn(dialog->crbApplyToAll, 10), [&] { return !dialog->crbApplyToAll->Checked(); }));
        EXPECT_EQ(dialog->msTranDuration->MaxValue(), 9999);

        // Zoom shows the zoomed strip around the overlap, and a second press hides it.
        ASSERT_TRUE(
            Drive(ClickOn(dialog->btnZoom), [&] { return dialog->LocFramePlayer->trPosition->ShowZoom(); }));
        EXPECT_EQ(dialog->btnZoom->Hint(), u"Cancel zoom");
        Screenshot("transition-dialog-zoomed.png");
        ASSERT_TRUE(Drive(ClickOn(dialog->btnZoom, 3),
                          [&] { return !dialog->LocFramePlayer->trPosition->ShowZoom(); }));
        EXPECT_EQ(dialog->btnZoom->Hint(), u"Zoom");
        ASSERT_NE(dialog->btnZoom->ImageList(), nullptr);
        EXPECT_EQ(dialog->btnZoom->ImageList()->Count(), 2);
        EXPECT_EQ(dialog->btnZoom->ImageIndex(), 0);

        // The zoom command's two short cuts, typed into the dialog.
        SetForegroundWindow(dialog->Handle());
        ASSERT_TRUE(
            Drive({"key", "ctrl+alt+z"}, [&] { return dialog->LocFramePlayer->trPosition->ShowZoom(); }));
        EXPECT_EQ(dialog->btnZoom->ImageIndex(), 1);
        EXPECT_EQ(dialog->aZoom->Hint(), u"Cancel zoom");
        ASSERT_TRUE(Drive({"key", "F9"}, [&] { return !dialog->LocFramePlayer->trPosition->ShowZoom(); }));
        EXPECT_EQ(dialog->btnZoom->ImageIndex(), 0);

        // OK hands back the spin's value.
        dialog->msTranDuration->SetValue(3000);
        EXPECT_EQ(dialog->Model().Overlap().end - dialog->Model().Overlap().begin, 3000);
        ASSERT_TRUE(Drive(ClickOn(dialog->btnOk), [&] { return dialog->ModalResult() == mrOk; }));
        EXPECT_EQ(dialog->GetDuration(), 3000);
        dialog.reset();
    }
}

TEST(TransitionDialogXvfb, ApplyToAllSwitchesTheBound)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.TransitionDialogOnScreen",
                                          {"ORBELLE_TRANSITION_CHILD=1"}, "800x700x24", 120, 150),
              0);
}
