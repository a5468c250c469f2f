// The video menu frame as a user meets it on a private X display: a menu of a main page and three
// chapters pages with its page buttons under the live preview, a page button clicked with
// xdotool opening its page, and the volume pop-up opened and closed by two clicks on its button
// and closed by a click elsewhere.
// Screenshots of each state are kept as test artefacts.

#include "SimpleMenuTestSupport.h"

#include "discmenu/editor/Framevideomenu.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kChild = "ORBELLE_VIDEO_MENU_FRAME_CHILD";

// A left click on the control, dy pixels below its centre: two clicks on one spot in quick
// succession would be a double click.
bool ClickOn(TControl* control, const std::function<bool()>& done, int dy = 0)
{
    const TPoint centre = control->ClientToScreen(TPoint(control->Width() / 2, control->Height() / 2 + dy));
    const pid_t pid = TestSupport::StartXdotool(
        {"mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "1"});
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 20000);
    TestSupport::WaitChild(pid, 10);
    return reached;
}

bool Grab(const std::string& file)
{
    return TestSupport::RunTool({"import", "-window", "root", "-crop", "720x560+0+0", file}).exitCode == 0;
}

} // namespace

TEST(FrameVideoMenuXvfbChild, PageButtonsAndTheVolumePopUp)
{
    const char* out = std::getenv(kChild);
    if (!out) {
        GTEST_SKIP() << "runs only as the child of FrameVideoMenuXvfbTest";
    }
    const std::string base(out);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        TimeLineEditing::Init init;
        auto form = std::make_unique<TForm>(nullptr);
        form->SetCaption(u"Video menu");
        form->SetBounds(0, 0, 720, 560);
        auto* frame = new TFrameVideoMenu(form.get(), 4);
        frame->SetParent(form.get());
        frame->SetAlign(alClient);
        TimeLineEditing::TimeLine timeline;
        {
            auto_update<TFrameVideoMenu> change(frame);
            ASSERT_TRUE(frame->Initialize());
            for (int i = 0; i < 15; ++i) {
                timeline.GetMarkers()->Add()->SetTime(1000.0 * i);
            }
            frame->AddTitleSet(&timeline);
        }
        form->Show();
        TUniversalMenuViewer* viewer = frame->GetMenuEditor()->GetMenuViewer();
        Tasks::TaskProcessor* tasks = frame->GetMenuEditor()->GetBuilder()->GetTaskProcessor();
        ASSERT_TRUE(TestSupport::PumpUntil(
            [&] {
                return viewer->MenuView->ControlWindow() != nullptr && TestSupport::Exposed(form->Widget()) &&
                       !tasks->IsRunning();
            },
            30000));
        Application->ProcessMessages();
        ASSERT_EQ(frame->MenuCrumbs->GetCount(), 4);
        EXPECT_EQ(frame->MenuCrumbs->GetButton(3)->Caption(), UnicodeString(u"Page 3"));

        const std::string menu = base + "-three-pages.png";
        ASSERT_TRUE(Grab(menu));
        TestSupport::KeepArtifact(menu, "video-menu-frame-three-pages.png");

        // The second chapters page through its button.
        ASSERT_TRUE(ClickOn(frame->MenuCrumbs->GetButton(2), [&] { return viewer->GetCurrentPage() == 2; }))
            << "Page 2 opens the third page";
        EXPECT_TRUE(frame->MenuCrumbs->GetButton(2)->Down());
        EXPECT_TRUE(frame->aPreviosPage->Enabled());

        TFrameMenuVolume& volume = TFrameMenuVolume::Instance();
        ASSERT_TRUE(ClickOn(frame->btnVolume, [&] {
            return volume.BoundFrame() == frame && volume.PopupForm()->Visible() &&
                   TestSupport::Exposed(volume.PopupForm()->Widget());
        })) << "the first click opens the pop-up";
        Application->ProcessMessages();
        const std::string open = base + "-volume-open.png";
        ASSERT_TRUE(Grab(open));
        TestSupport::KeepArtifact(open, "video-menu-frame-volume-open.png");

        ASSERT_TRUE(ClickOn(
            frame->btnVolume,
            [&] {
                return volume.BoundFrame() == nullptr && !volume.PopupForm()->Visible() &&
                       !volume.ReopenGuard();
            },
            10))
            << "the second click closes it: bound " << (volume.BoundFrame() == frame) << ", shown "
            << volume.PopupForm()->Visible() << ", guard " << volume.ReopenGuard() << ", down "
            << frame->btnVolume->Down();
        EXPECT_FALSE(frame->btnVolume->Down());
        Application->ProcessMessages();
        const std::string closed = base + "-volume-closed.png";
        ASSERT_TRUE(Grab(closed));
        TestSupport::KeepArtifact(closed, "video-menu-frame-volume-closed.png");

        // Open again, then a click elsewhere takes the focus from the pop-up and closes it.
        ASSERT_TRUE(ClickOn(frame->btnVolume, [&] {
            return volume.BoundFrame() == frame && TestSupport::Exposed(volume.PopupForm()->Widget());
        }));
        ASSERT_TRUE(ClickOn(viewer, [&] {
            return volume.BoundFrame() == nullptr && !volume.PopupForm()->Visible();
        })) << "a click on the preview closes the pop-up";
        EXPECT_FALSE(volume.ReopenGuard());
        EXPECT_FALSE(frame->btnVolume->Down());

        frame->Finalize();
        form.reset();
    }
    CoUninitialize();
}

TEST(FrameVideoMenuXvfbTest, PageButtonsAndTheVolumePopUpUnderRealInput)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    const std::string base = (TestSupport::ScratchFolder::TempRoot() / "video-menu-frame").string();
    EXPECT_EQ(TestSupport::RunChildOnXvfb("FrameVideoMenuXvfbChild.PageButtonsAndTheVolumePopUp",
                                          {std::string(kChild) + "=" + base}, "1024x768x24", 180),
              0);
}
