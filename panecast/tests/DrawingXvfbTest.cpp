// The drawing surface as the user meets it, on a private X display during a real take: the tools
// chosen through their actions, the strokes made with xdotool's pointer. The surface lies exactly
// over the capture area; clicks without a drag leave no shape; the pencil inks from its first
// move; an arrow dragged straight down opens its barbs upward; and the strokes are in the take's
// last frame, decoded with ffmpeg and compared at their places.

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Formqivpcpaint.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainDrawing.h"
#include "panecast/TFormQIVPCMainModes.h"
#include "panecast/TFormQIVPCMainRecording.h"
#include "panecast/TSettings.h"
#include "panecast/tests/DialogDriver.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinString.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kChild = "ORBELLE_PANECAST_DRAWING_CHILD";
// The capture area on the 1024 x 768 screen, and the white window beneath it.
const TRect Area(100, 100, 400, 300);

// Runs xdotool with the arguments and waits for it; the input waits in the display's queue until
// the caller's event loop takes it, so each step then waits for what its input did.
bool Pointer(const std::vector<std::string>& args)
{
    return TestSupport::WaitChild(TestSupport::StartXdotool(args), 30) == 0;
}

bool Reddish(int r, int g, int b)
{
    return r > 160 && g < 110 && b < 110;
}

std::string KeepScreen(const std::string& name)
{
    const std::string shot = (TestSupport::ScratchFolder::TempRoot() / name).string();
    if (TestSupport::RunTool({"import", "-window", "root", shot}).Succeeded()) {
        TestSupport::KeepArtifact(shot, name);
    }
    return shot;
}

} // namespace

TEST(DrawingXvfbChild, StrokesDrawnWithThePointerAppearInTheTake)
{
    if (std::getenv(kChild) == nullptr) {
        GTEST_SKIP() << "runs only as the child of DrawingXvfbTest";
    }
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("xdotool");
    Application->Initialize();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    TestSupport::ScratchFolder scratch("drawing");
    std::string take;
    std::string frameAt;
    {
        TSettings settings;
        Settings = &settings;
        settings.TempDir = UnicodeString((scratch.Path() / "temp").string());
        fs::create_directories(scratch.Path() / "temp");
        settings.Format = 1;
        settings.Quality = 1;
        settings.GrabSound = 0;
        settings.AddClicks = 0;
        settings.GrabCursor = 0;
        settings.DrawLineWidth = 5;
        settings.DrawLineColor = 0x000000FF;
        TDataModuleQIVPCCommon common;
        common.ProfileFolder =
            UnicodeString((fs::path(PANECAST_PATH).parent_path() / "profiles").string() + "/");
        DataModuleQIVPCCommon = &common;
        SetPanecastArguments({});
        InstallRecordingHooks(MainWindowHooks());
        InstallDrawingHooks(MainWindowHooks());

        // A white window under the area, the main window beside it.
        TForm background(nullptr);
        background.SetBorderStyle(bsNone);
        background.SetColor(clWhite);
        background.SetBounds(60, 60, 400, 300);
        background.Show();
        TFormQIVPCMain form(nullptr);
        form.Show();
        form.SetBounds(0, 768 - form.Height() - 10, form.Width(), form.Height());
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return background.Visible() && form.Visible(); }));
        form.Selection()->SetBoundsRect(Area);
        ScreenRecTests::Drive<int>(
            [&] {
                form.CbtnCapture->SetDown(true);
                form.CbtnCapture->OnClick(form.CbtnCapture);
                return 0;
            },
            [&](TFormMessageDialog* dialog) { dialog->SetModalResult(1); });
        ASSERT_TRUE(form.Recording());
        take = Platform::Utf16ToUtf8(std::u16string(form.FTempFileName.c_str()));
        TPanecastDrawing* d = DrawingOf(form);
        ASSERT_NE(nullptr, d);
        ASSERT_TRUE(d->CbtnDrawLine->Enabled()) << "the tools are on while recording";
        // The drawing panel open below the buttons, as the user sees the tools.
        form.CbtnDrawing->SetDown(true);
        CbtnDrawingClick(form);
        ASSERT_TRUE(
            TestSupport::PumpUntil([&] { return d->CbtnDrawPen->Visible() && form.CpnlDraw->Visible(); }));

        // The first tool lays the surface over exactly the capture area.
        d->CactDrawingToolLine->Execute();
        TFormQIVPCPaint* surface = d->FormQIVPCPaint();
        ASSERT_NE(nullptr, surface);
        ASSERT_TRUE(
            TestSupport::PumpUntil([&] { return surface->Visible() && IsWindowVisible(surface->Handle()); }));
        EXPECT_EQ(form.FCaptureRect, Area);
        EXPECT_EQ(Area, surface->BoundsRect());
        RECT onScreen{};
        ASSERT_TRUE(GetWindowRect(surface->Handle(), &onScreen));
        EXPECT_EQ(Area, TRect(onScreen));
        // Its picture is what the screen showed: the white window.
        EXPECT_EQ(clWhite, surface->Screenshot()->Canvas()->Pixels(150, 100) & 0xFFFFFF);

        // Every release is counted, so each step waits for its own input to arrive.
        int releases = 0;
        const TMouseEvent up = surface->CimgSurface->OnMouseUp;
        surface->CimgSurface->OnMouseUp = [&](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            up(s, b, sh, x, y);
            ++releases;
        };
        const auto waitReleases = [&](int n) {
            return TestSupport::PumpUntil([&] { return releases >= n; }, 20000);
        };
        const auto inked = [&] {
            int n = 0;
            TBitmap* p = surface->Picture();
            for (int y = 0; y < p->Height(); ++y) {
                for (int x = 0; x < p->Width(); ++x) {
                    n += p->Canvas()->Pixels(x, y) != surface->Screenshot()->Canvas()->Pixels(x, y);
                }
            }
            return n;
        };

        // Clicks without a drag, one per shape tool.
        int expected = 0;
        for (TAction* tool : {d->CactDrawingToolLine, d->CactDrawingToolFrame, d->CactDrawingToolEllipse,
                              d->CactDrawingToolArrow}) {
            if (tool != d->CactDrawingToolLine) {
                tool->Execute();
            }
            ASSERT_EQ(surface, d->FormQIVPCPaint()) << "switching keeps the surface";
            ASSERT_TRUE(Pointer({"mousemove", "200", "200", "click", "1"}));
            ASSERT_TRUE(waitReleases(++expected));
            EXPECT_EQ(0, inked()) << tool->Caption().ToUtf8();
        }

        // The pencil inks from its first move.
        d->CactDrawingToolPen->Execute();
        ASSERT_TRUE(Pointer({"mousemove", "150", "150", "mousedown", "1"}));
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return surface->Drawing(); }, 20000));
        EXPECT_EQ(0, inked());
        ASSERT_TRUE(Pointer({"mousemove", "152", "150"}));
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return inked() > 0; }, 20000)) << "the first move";
        for (int x = 160; x <= 250; x += 10) {
            ASSERT_TRUE(Pointer({"mousemove", std::to_string(x), "150"}));
        }
        ASSERT_TRUE(Pointer({"mouseup", "1"}));
        ASSERT_TRUE(waitReleases(++expected));

        // A line along the bottom, and an arrow dragged straight down at the right.
        d->CactDrawingToolLine->Execute();
        ASSERT_TRUE(Pointer({"mousemove", "150", "250", "mousedown", "1", "mousemove", "200", "250",
                             "mousemove", "300", "250", "mousemove", "350", "250", "mouseup", "1"}));
        ASSERT_TRUE(waitReleases(++expected));
        d->CactDrawingToolArrow->Execute();
        ASSERT_TRUE(Pointer({"mousemove", "370", "120", "mousedown", "1", "mousemove", "370", "160",
                             "mousemove", "370", "230", "mouseup", "1"}));
        ASSERT_TRUE(waitReleases(++expected));
        TCanvas* picture = surface->Picture()->Canvas();
        const auto red = [](TColor c) { return Reddish(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
        EXPECT_TRUE(red(picture->Pixels(100, 50))) << "pencil";
        EXPECT_TRUE(red(picture->Pixels(200, 150))) << "line";
        // The head's barbs go up from the tip at (270, 130): ink 15 pixels above, on both sides.
        EXPECT_TRUE(red(picture->Pixels(270 - 3, 130 - 15)));
        EXPECT_TRUE(red(picture->Pixels(270 + 3, 130 - 15)));
        EXPECT_FALSE(red(picture->Pixels(270, 130 + 6))) << "nothing past the tip";

        // A right click opens the drawing menu, which holds the take paused until it closes.
        const int inkedBefore = inked();
        bool pausedWhileOpen = false;
        int closed = 0;
        std::vector<std::string> menuKeys = {"key", "Escape"};
        pid_t keys = -1;
        const TNotifyEvent onClose = d->CpumDrawing->OnClose;
        d->CpumDrawing->OnClose = [&](TObject* sender) {
            onClose(sender);
            ++closed;
        };
        TTimer watch(nullptr);
        watch.SetInterval(20);
        watch.SetOnTimer([&](TObject*) {
            if (keys < 0 && CapturePaused() && d->MenuPaused) {
                pausedWhileOpen = true;
                if (closed == 0) {
                    KeepScreen("drawing-menu.png");
                }
                keys = TestSupport::StartXdotool(menuKeys);
            }
        });
        ASSERT_TRUE(Pointer({"mousemove", "200", "200", "click", "3"}));
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return closed > 0; }, 20000))
            << "the menu opened and closed";
        TestSupport::WaitChild(keys, 30);
        EXPECT_TRUE(pausedWhileOpen);
        EXPECT_TRUE(TestSupport::PumpUntil([] { return !CapturePaused(); }, 30000))
            << "resumed once the menu closed";
        EXPECT_EQ(inkedBefore, inked()) << "the right button drew nothing";
        EXPECT_FALSE(surface->Drawing());

        // The grabber records the window: a second and a half of take with the strokes.
        auto* output = static_cast<IQivVideoFileTemplate*>(common.CvidFile().DefaultInterface());
        DOUBLE drawnAt = 0;
        output->get_videoCurrentTime(&drawnAt);
        DOUBLE shownAt = 0;
        ASSERT_TRUE(TestSupport::PumpUntil(
            [&] {
                output->get_videoCurrentTime(&shownAt);
                return shownAt >= drawnAt + 1500.0;
            },
            60000));
        KeepScreen("drawing-surface.png");

        // "Stop Drawing" from the surface's own menu takes the surface away while the take goes on.
        menuKeys = {"key", "Down", "Return"};
        keys = -1;
        pausedWhileOpen = false;
        ASSERT_TRUE(Pointer({"mousemove", "200", "200", "click", "3"}));
        ASSERT_TRUE(
            TestSupport::PumpUntil([&] { return closed > 1 && d->FormQIVPCPaint() == nullptr; }, 20000))
            << "the menu's first item stops drawing";
        TestSupport::WaitChild(keys, 30);
        watch.SetEnabled(false);
        EXPECT_TRUE(pausedWhileOpen);
        EXPECT_TRUE(TestSupport::PumpUntil([] { return !CapturePaused(); }, 30000));
        EXPECT_TRUE(form.Recording());
        for (const auto& t : d->ToolButtons()) {
            EXPECT_FALSE(t.Button->Down());
        }
        // Freed once its events returned; a tool chosen again pictures the screen anew, without
        // the old strokes.
        ASSERT_TRUE(TestSupport::PumpUntil([&] {
            for (int i = 0; i < Screen->FormCount(); ++i) {
                if (dynamic_cast<TFormQIVPCPaint*>(Screen->Forms(i)) != nullptr) {
                    return false;
                }
            }
            return true;
        }));
        d->CactDrawingToolPen->Execute();
        ASSERT_NE(nullptr, d->FormQIVPCPaint());
        EXPECT_EQ(clWhite, d->FormQIVPCPaint()->Screenshot()->Canvas()->Pixels(200, 150) & 0xFFFFFF);

        const UnicodeString kept = CloseTakeKeeping(form);
        ASSERT_FALSE(kept.IsEmpty());
        take = Platform::Utf16ToUtf8(std::u16string(kept.c_str()));
        EXPECT_FALSE(form.Recording());
        EXPECT_EQ(nullptr, d->FormQIVPCPaint()) << "the end of the take closes the surface";
        EXPECT_FALSE(d->CbtnDrawLine->Enabled());
        frameAt = std::to_string(shownAt / 1000.0 - 0.2);
        MainWindowHooks() = PanecastMainHooks();
        DataModuleQIVPCCommon = nullptr;
        Settings = nullptr;
    }
    CoUninitialize();

    // The frame of the take when the screen showed the strokes has them where they were drawn.
    ASSERT_TRUE(fs::exists(take));
    const std::string raw = scratch.File("last.raw");
    auto frame = TestSupport::RunTool({"ffmpeg", "-v", "error", "-y", "-i", take, "-ss", frameAt, "-frames:v",
                                       "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw});
    ASSERT_EQ(0, frame.exitCode) << frame.err;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t frameBytes = 300 * 200 * 3;
    ASSERT_EQ(frameBytes, rgb.size());
    const auto* last = reinterpret_cast<const unsigned char*>(rgb.data());
    const auto at = [&](int x, int y) {
        const unsigned char* p = last + (y * 300 + x) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    for (int x = 60; x <= 140; x += 10) {
        const auto p = at(x, 50);
        EXPECT_TRUE(Reddish(p[0], p[1], p[2]))
            << "pencil at " << x << ": " << p[0] << "," << p[1] << "," << p[2];
    }
    for (int x = 60; x <= 240; x += 20) {
        const auto p = at(x, 150);
        EXPECT_TRUE(Reddish(p[0], p[1], p[2]))
            << "line at " << x << ": " << p[0] << "," << p[1] << "," << p[2];
    }
    for (int y = 40; y <= 110; y += 10) {
        const auto p = at(270, y);
        EXPECT_TRUE(Reddish(p[0], p[1], p[2])) << "arrow at " << y;
    }
    // Away from the strokes the picture stays white.
    for (TPoint q : {TPoint(20, 100), TPoint(150, 100), TPoint(100, 185)}) {
        const auto p = at(q.x, q.y);
        EXPECT_GT(p[0] + p[1] + p[2], 3 * 200) << q.x << "," << q.y;
    }
    TestSupport::KeepArtifact(take, "drawing-take.avi");
}

TEST(DrawingXvfbTest, StrokesDrawnWithThePointerAppearInTheTake)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0, TestSupport::RunChildOnXvfb("DrawingXvfbChild.StrokesDrawnWithThePointerAppearInTheTake",
                                             {std::string(kChild) + "=1"}, "1024x768x24", 240, 330));
}
