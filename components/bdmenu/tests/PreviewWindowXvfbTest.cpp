// The real-time preview as a user sees it: on a private X display, a window whose control
// presents the preview manager's off-screen frames shows the page, frame after frame. A
// screenshot of the screen is kept.

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CShowPreviewManager.h"
#include "components/bdmenu/CacheManager.h"

#include "MenuFixtures.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace BluRayMenu;

namespace {

// The menu control's window as far as the preview needs it: a frame message repaints it, and
// painting presents the manager's last frame.
class PreviewWindow : public TCustomControl
{
public:
    PreviewWindow(TComponent* owner, CShowPreviewManager& manager) : TCustomControl(owner), manager_(manager)
    {
    }
    int paints = 0;
    int frameMessages = 0;

protected:
    void WndProc(TMessage& message) override
    {
        if (message.Msg == CShowPreviewManager::PreviewFrameMessage()) {
            ++frameMessages;
            Invalidate();
            message.Result = 0;
            return;
        }
        TCustomControl::WndProc(message);
    }
    void Paint() override
    {
        manager_.PaintSurface(Canvas()->Handle());
        ++paints;
    }

private:
    CShowPreviewManager& manager_;
};

} // namespace

TEST(PreviewWindowXvfbChild, ShowsTheRealTimePreview)
{
    const char* out = std::getenv("ORBELLE_PREVIEW_WINDOW_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of PreviewWindowXvfbTest";
    }
    (void)Application;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    CGdiPlusInit gdiplus;
    gdiplus.Init();
    FillRenderer renderer;
    SetElementPictureRenderer(&renderer);
    {
        CBluRayMenuSimple menu;
        menu.FromXml(MenuXml(Page("<button type=\"static\">" + BluRayMenu::Rect(0, 0, 360, 240) +
                                  States("FF2040C0", "FF2040C0") + "</button>" +
                                  Mask(0, 400, 300, 600, 400, kPageAction, 1, "mask", "FFE0E020")),
                             "width=\"720\" height=\"480\""));
        menu.SetActivePage(0);
        CVisualDisplay display;
        CacheManager cache;
        cache.SetMenu(&menu);
        CShowPreviewManager manager;
        TForm* form = new TForm(nullptr);
        form->SetBounds(0, 0, 720, 480);
        form->SetClientWidth(720);
        form->SetClientHeight(480);
        PreviewWindow* window = new PreviewWindow(form, manager);
        window->SetParent(form);
        window->SetBounds(0, 0, 720, 480);
        form->Show();
        manager.Connect(true, window->Handle(), &menu, &display, &cache);
        ASSERT_TRUE(manager.Start(CShowPreviewManager::kRealTimeFolder, 200, 25));
        manager.SetState(0);
        EXPECT_TRUE(
            TestSupport::PumpUntil([&] { return window->paints > 10 && window->frameMessages > 10; }, 60000))
            << window->paints << " paints, " << window->frameMessages << " frame messages";

        RECT r{};
        ASSERT_TRUE(GetWindowRect(window->Handle(), &r));
        Gdiplus::Color background;
        Gdiplus::Color highlighted;
        Gdiplus::Color empty;
        // The screen shows what was painted once the window's picture reached the server, which a
        // busy machine does later than the paints counted above.
        bool shown = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            const TestSupport::ToolResult shot = TestSupport::RunTool({"import", "-window", "root", out});
            ASSERT_EQ(shot.exitCode, 0) << shot.err;
            Gdiplus::Bitmap screen(Platform::Utf8ToUtf16(out).c_str());
            ASSERT_EQ(screen.GetLastStatus(), Gdiplus::Ok);
            screen.GetPixel(r.left + 100, r.top + 100, &background);
            screen.GetPixel(r.left + 500, r.top + 350, &highlighted);
            screen.GetPixel(r.left + 650, r.top + 50, &empty);
            shown = (background.GetValue() & 0xFFFFFF) == 0x2040C0u &&
                    (highlighted.GetValue() & 0xFFFFFF) == 0xE0E020u && (empty.GetValue() & 0xFFFFFF) == 0u;
            if (!shown) {
                TestSupport::PumpUntil([] { return false; }, 50);
            }
        } while (!shown && std::chrono::steady_clock::now() < deadline);
        EXPECT_EQ(background.GetValue() & 0xFFFFFF, 0x2040C0u);
        EXPECT_EQ(highlighted.GetValue() & 0xFFFFFF, 0xE0E020u) << "the selected button, highlighted";
        EXPECT_EQ(empty.GetValue() & 0xFFFFFF, 0u) << "the page's black";
        manager.Stop();
        delete form;
    }
    SetElementPictureRenderer(nullptr);
    CoUninitialize();
}

TEST(PreviewWindowXvfbTest, TheControlsWindowShowsTheRealTimePreview)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("import");
    const char* tmp = std::getenv("TMPDIR");
    const std::string png =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/preview-window-" + std::to_string(getpid()) + ".png";
    EXPECT_EQ(TestSupport::RunChildOnXvfb("PreviewWindowXvfbChild.ShowsTheRealTimePreview",
                                          {"ORBELLE_PREVIEW_WINDOW_CHILD=" + png}, "1024x768x24", 150),
              0);
    TestSupport::KeepArtifact(png, "bdmenu-realtime-preview-window.png");
}
