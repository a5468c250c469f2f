// The on-screen display: where the menu's picture goes in windows of every shape, window points
// back in menu pixels (the wide standard-definition stretch included) and hit tests at button
// corners, windows of no size, and a page drawn by the menu manager into the display's back
// buffer, checked with the outside tools against the page as the model draws it; on a private X
// display, the display inside a host window.

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CBluRayMenuManager.h"
#include "components/bdmenu/CVisualDisplay.h"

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
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace BluRayMenu;
using Area = CVisualDisplay::Area;

namespace {

std::ostream& operator<<(std::ostream& out, const Area& a)
{
    return out << "(" << a.x << ", " << a.y << ", " << a.width << ", " << a.height << ")";
}

struct MenuShape
{
    int width;
    int height;
    int aspectX;
    int aspectY;
};

std::unique_ptr<CBluRayMenuSimple> ShapedMenu(const MenuShape& shape)
{
    auto menu = std::make_unique<CBluRayMenuSimple>();
    menu->SetSize(shape.width, shape.height);
    menu->SetAspect(shape.aspectX, shape.aspectY);
    return menu;
}

bool SavePng(Gdiplus::Bitmap& bitmap, const std::string& path)
{
    CLSID png{};
    if (Gdiplus::GetEncoderClsid(u"image/png", &png) < 0) {
        return false;
    }
    return bitmap.Save(Platform::Utf8ToUtf16(path).c_str(), &png) == Gdiplus::Ok;
}

class VisualDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        gdiplus_.Init();
        SetElementPictureRenderer(&renderer_);
    }
    void TearDown() override
    {
        SetElementPictureRenderer(nullptr);
        CoUninitialize();
    }

    CGdiPlusInit gdiplus_;
    FillRenderer renderer_;
};

} // namespace

TEST_F(VisualDisplayTest, TheTargetKeepsTheMenusDisplayAspect)
{
    struct Case
    {
        MenuShape menu;
        bool withMenu;
        int windowWidth;
        int windowHeight;
        Area target;
    } cases[] = {
        {{1280, 720, 16, 9}, true, 1000, 1000, {0, 219, 1000, 562}},
        {{1280, 720, 16, 9}, true, 1600, 900, {0, 0, 1600, 900}},
        {{1280, 720, 16, 9}, true, 2000, 900, {200, 0, 1600, 900}},
        {{1920, 1080, 16, 9}, true, 640, 480, {0, 60, 640, 360}},
        // Standard definition shows the menu's display aspect, not its pixels' shape.
        {{720, 576, 16, 9}, true, 1600, 900, {0, 0, 1600, 900}},
        {{720, 576, 4, 3}, true, 800, 800, {0, 100, 800, 600}},
        {{720, 480, 4, 3}, true, 1000, 600, {100, 0, 800, 600}},
        // Without a menu, standard definition is 4:3.
        {{720, 576, 16, 9}, false, 1000, 600, {100, 0, 800, 600}},
        // A window of no size (minimised) has no ratio: nothing is divided by zero.
        {{1280, 720, 16, 9}, true, 0, 0, {0, 0, 0, 0}},
        {{1280, 720, 16, 9}, true, 500, 0, {0, 0, 500, 0}},
    };
    for (const Case& c : cases) {
        auto menu = ShapedMenu(c.menu);
        CVisualDisplay display;
        display.Resize(c.menu.width, c.menu.height);
        display.SetTarget(nullptr, 0, 0, c.windowWidth, c.windowHeight, c.withMenu ? menu.get() : nullptr);
        EXPECT_EQ(display.GetTargetRect(), c.target)
            << c.menu.width << "x" << c.menu.height << " in " << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(display.GetRefresh(), 1);
    }
}

TEST_F(VisualDisplayTest, WindowPointsInMenuPixels)
{
    struct Case
    {
        MenuShape menu;
        int windowWidth;
        int windowHeight;
        int viewCorrection;
        int x;
        int y;
        bool converted;
        int menuX;
        int menuY;
    } cases[] = {
        // Bars above and below: the window's width is the menu's.
        {{1280, 720, 16, 9}, 1000, 1000, 1, 0, 219, true, 0, 0},
        {{1280, 720, 16, 9}, 1000, 1000, 1, 100, 319, true, 128, 128},
        {{1280, 720, 16, 9}, 1000, 1000, 1, 999, 780, true, 1278, 718},
        // Bars left and right: the window's height is the menu's.
        {{1280, 720, 16, 9}, 2000, 900, 1, 200, 0, true, 0, 0},
        {{1280, 720, 16, 9}, 2000, 900, 1, 1000, 450, true, 640, 360},
        // Standard definition 4:3 fills 800 x 600.
        {{720, 576, 4, 3}, 800, 600, 1, 400, 300, true, 360, 288},
        {{720, 576, 4, 3}, 800, 600, 1, 0, 0, true, 0, 0},
        // Wide standard definition: the target's points (the buttons apply the picture's 4/3
        // stretch in their own hit tests).
        {{720, 576, 16, 9}, 1600, 900, 1, 800, 450, true, 360, 288},
        {{720, 576, 16, 9}, 1600, 900, 1, 0, 0, true, 0, 0},
        {{720, 576, 16, 9}, 1600, 900, 1, 1600, 900, true, 720, 576},
        // View correction off: the point as it is, not converted.
        {{1280, 720, 16, 9}, 1000, 1000, 0, 123, 456, false, 123, 456},
        // A window of no size converts nothing.
        {{1280, 720, 16, 9}, 0, 0, 1, 10, 20, false, 10, 20},
        {{720, 576, 16, 9}, 0, 0, 1, 10, 20, false, 10, 20},
    };
    for (const Case& c : cases) {
        auto menu = ShapedMenu(c.menu);
        CVisualDisplay display;
        display.Resize(c.menu.width, c.menu.height);
        display.SetViewCorrection(c.viewCorrection);
        display.SetTarget(nullptr, 0, 0, c.windowWidth, c.windowHeight, menu.get());
        int mx = -1;
        int my = -1;
        EXPECT_EQ(display.WindowToMenu(c.x, c.y, mx, my), c.converted)
            << c.menu.width << "x" << c.menu.height << " at " << c.x << ", " << c.y;
        EXPECT_EQ(mx, c.menuX) << c.menu.width << "x" << c.menu.height << " at " << c.x << ", " << c.y;
        EXPECT_EQ(my, c.menuY) << c.menu.width << "x" << c.menu.height << " at " << c.x << ", " << c.y;
    }
    CVisualDisplay noSize;
    noSize.Resize(0, 0);
    noSize.SetTarget(nullptr, 0, 0, 100, 100, nullptr);
    int mx = 0;
    int my = 0;
    EXPECT_FALSE(noSize.WindowToMenu(5, 6, mx, my)) << "a menu of no size converts nothing";
    EXPECT_EQ(mx, 5);
    EXPECT_EQ(my, 6);
}

// A button's corners, found through the window as a user points at them: a pixel inside each
// corner hits the button, a pixel outside misses it, in the three menu shapes.
TEST_F(VisualDisplayTest, HitTestsAtButtonCornersInEveryShape)
{
    struct Case
    {
        MenuShape menu;
        std::string size;
        int windowWidth;
        int windowHeight;
    } cases[] = {
        {{720, 576, 4, 3}, "width=\"720\" height=\"576\"", 800, 600},
        {{1280, 720, 16, 9}, "width=\"1280\" height=\"720\"", 1000, 1000},
        {{720, 576, 16, 9}, "width=\"720\" height=\"576\"", 1600, 900},
    };
    const int left = 200, top = 160, right = 400, bottom = 300;
    for (const Case& c : cases) {
        CBluRayMenuManager manager;
        IBluRayMenuImp* menu = manager.GetMenu();
        menu->FromXml(MenuXml(Page(Mask(0, left, top, right, bottom, kPageAction)), c.size));
        menu->SetAspect(c.menu.aspectX, c.menu.aspectY);
        menu->SetActivePage(0);
        CVisualDisplay& display = *manager.GetDisplay();
        ASSERT_EQ(display.GetWidth(), c.menu.width);
        display.SetTarget(nullptr, 0, 0, c.windowWidth, c.windowHeight, menu);
        const Area drawn = display.GetDrawnRect();
        // The window pixel whose menu point is (mx, my) or just past it.
        auto windowX = [&](double mx) {
            return drawn.x + static_cast<int>(std::ceil(mx * drawn.width / c.menu.width));
        };
        auto windowY = [&](double my) {
            return drawn.y + static_cast<int>(std::ceil(my * drawn.height / c.menu.height));
        };
        struct Corner
        {
            double x;
            double y;
            bool hit;
        } corners[] = {
            {left + 1.0, top + 1.0, true},     {right - 2.0, top + 1.0, true},
            {left + 1.0, bottom - 2.0, true},  {right - 2.0, bottom - 2.0, true},
            {left - 3.0, top - 3.0, false},    {right + 2.0, bottom + 2.0, false},
            {left + 1.0, bottom + 2.0, false}, {right + 2.0, top + 1.0, false},
        };
        for (const Corner& corner : corners) {
            const int x = windowX(corner.x);
            const int y = windowY(corner.y);
            manager.OnMouseMove(x, y);
            EXPECT_EQ(manager.GetHoveredButton(), corner.hit ? 0 : -1)
                << c.menu.width << "x" << c.menu.height << " " << c.menu.aspectX << ":" << c.menu.aspectY
                << " menu point " << corner.x << ", " << corner.y << " at window " << x << ", " << y;
        }
    }
}

TEST_F(VisualDisplayTest, NothingIsPresentedWithoutAWindowOrIntoAWindowOfNoSize)
{
    CVisualDisplay display;
    EXPECT_EQ(display.GetWidth(), 1280);
    EXPECT_EQ(display.GetHeight(), 720);
    EXPECT_EQ(display.GetViewCorrection(), 1);
    EXPECT_EQ(display.Present(-1, false), Gdiplus::InvalidParameter) << "no window DC";
    // Sizes from display commands: none past the bound, or not positive, makes a picture.
    for (const auto& [width, height, made] :
         {std::tuple{640, 360, true}, std::tuple{4096, 4096, true}, std::tuple{4097, 10, false},
          std::tuple{10, 2000000000, false}, std::tuple{-1, -1, false}, std::tuple{0, 720, false}}) {
        display.Resize(width, height);
        EXPECT_EQ(display.GetPicture() != nullptr, made) << width << " x " << height;
        EXPECT_EQ(display.GetSurface() != nullptr, made) << width << " x " << height;
        EXPECT_EQ(display.GetWidth(), width);
    }
    display.Resize(1280, 720);
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    display.SetTarget(dc, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(display.Present(-1, false), Gdiplus::Ok);
    EXPECT_EQ(display.BackBufferCopy(), nullptr) << "a window of no size needs no back buffer";
    DeleteDC(dc);
}

// A job on another thread making pictures of new sizes while the control's thread presents the
// last one into windows of changing sizes, as a paint during a threaded load does: every present
// ends, none on a picture or surface the other thread is replacing.
TEST_F(VisualDisplayTest, PicturesMadeOnAnotherThreadWhilePresentingAreNeverHalfMade)
{
    CVisualDisplay display;
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, 400, 300);
    HGDIOBJ previous = SelectObject(dc, target);
    std::atomic<bool> stop{false};
    std::thread job([&] {
        const MenuShape shapes[] = {
            {720, 480, 4, 3}, {1920, 1080, 16, 9}, {720, 576, 16, 9}, {1280, 720, 16, 9}};
        for (int i = 0; !stop.load(); ++i) {
            const MenuShape& shape = shapes[i % 4];
            display.Resize(shape.width, shape.height);
        }
    });
    for (int i = 0; i < 400; ++i) {
        display.SetWindow(dc, 0, 0, 200 + (i % 4) * 50, 150 + (i % 3) * 50);
        const Gdiplus::Status presented = display.Present(-1, false);
        EXPECT_TRUE(presented == Gdiplus::Ok || presented == Gdiplus::InvalidParameter) << presented;
    }
    stop.store(true);
    job.join();
    SelectObject(dc, previous);
    DeleteObject(target);
    DeleteDC(dc);
}

// The page as the manager draws it for a window of the menu's size, saved from the back buffer,
// is the page as the model draws it into a picture of its own.
TEST_F(VisualDisplayTest, ThePageInTheBackBufferIsThePageOfTheModel)
{
    ORBELLE_REQUIRE_TOOL("pngcheck");
    ORBELLE_REQUIRE_TOOL("compare");
    TestSupport::ScratchFolder folder("bdmenu-display");
    CBluRayMenuManager manager;
    IBluRayMenuImp* menu = manager.GetMenu();
    menu->FromXml(MenuXml(Page("<button type=\"static\">" + BluRayMenu::Rect(0, 0, 640, 360) +
                               States("FF2040C0", "FF2040C0") + "</button>" +
                               Mask(0, 700, 400, 1000, 600, kPageAction, 1, "mask", "FFE0E020"))));
    menu->SetActivePage(0);

    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(screen, 1280, 720);
    HGDIOBJ previous = SelectObject(screen, target);
    RECT rect{0, 0, 1280, 720};
    EXPECT_EQ(manager.Draw(screen, rect), Gdiplus::Ok);
    std::unique_ptr<Gdiplus::Bitmap> back = manager.GetDisplay()->BackBufferCopy();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 1280u);
    EXPECT_EQ(back->GetHeight(), 720u);
    const std::string shown = folder.File("back-buffer.png");
    ASSERT_TRUE(SavePng(*back, shown));

    Gdiplus::Bitmap model(1280, 720, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&model);
        graphics.Clear(Gdiplus::Color(0xFF000000));
        menu->GetPage(0)->Draw(&graphics, 0);
    }
    const std::string drawn = folder.File("model-page.png");
    ASSERT_TRUE(SavePng(model, drawn));

    const auto check = TestSupport::RunTool({"pngcheck", shown});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    // Pixels that differ by more than 2 % in any channel.
    const auto compare = TestSupport::RunTool(
        {"compare", "-metric", "AE", "-fuzz", "2%", shown, drawn, folder.File("difference.png")});
    EXPECT_LE(compare.exitCode, 1) << compare.err;
    EXPECT_EQ(std::stol(compare.err.empty() ? "-1" : compare.err), 0)
        << "pixels that differ: " << compare.err;
    // The page is no blank picture: its background and its button show.
    Gdiplus::Color background;
    Gdiplus::Color empty;
    back->GetPixel(100, 100, &background);
    back->GetPixel(1200, 700, &empty);
    EXPECT_EQ(background.GetValue() & 0xFFFFFF, 0x2040C0u);
    EXPECT_EQ(empty.GetValue() & 0xFFFFFF, 0u);
    TestSupport::KeepArtifact(shown, "bdmenu-display-back-buffer.png");

    SelectObject(screen, previous);
    DeleteObject(target);
    DeleteDC(screen);
}

// The three ways of presenting, read back from the back buffer of a 640 x 480 window: fitted to
// the target with bars, 1:1 from the top left without view correction, and a 16:9 frame of a
// requested width in the middle.
TEST_F(VisualDisplayTest, PresentsFittedOneToOneOrInAFrameOfTheRequestedWidth)
{
    CBluRayMenuSimple menu;
    CVisualDisplay display;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, 640, 480);
    HGDIOBJ previous = SelectObject(dc, target);
    const uint32_t page = 0xFF2040C0;
    auto present = [&](int viewCorrection, int requestedWidth) {
        display.SetViewCorrection(viewCorrection);
        display.SetTarget(dc, 0, 0, 640, 480, &menu);
        display.GetSurface()->Clear(Gdiplus::Color(page));
        EXPECT_EQ(display.Present(requestedWidth, false), Gdiplus::Ok);
        return display.BackBufferCopy();
    };
    auto colour = [](Gdiplus::Bitmap& bitmap, int x, int y) {
        Gdiplus::Color c;
        bitmap.GetPixel(x, y, &c);
        return c.GetValue() | 0xFF000000u;
    };
    struct Probe
    {
        int x;
        int y;
        uint32_t expected;
    };
    struct Case
    {
        const char* name;
        int viewCorrection;
        int requestedWidth;
        std::vector<Probe> probes;
    } cases[] = {
        // The 16:9 page in (0, 60, 640, 360).
        {"fitted", 1, -1, {{320, 240, page}, {320, 30, 0xFF000000}, {320, 450, 0xFF000000}, {2, 62, page}}},
        {"wider than the target is fitted", 1, 900, {{320, 30, 0xFF000000}, {2, 62, page}}},
        // 1:1: the window shows the menu's top left 640 x 480 pixels.
        {"one to one", 0, -1, {{2, 2, page}, {630, 470, page}}},
        // A 320 x 180 frame at (160, 150).
        {"a frame of 320",
         1,
         320,
         {{320, 240, page},
          {100, 240, 0xFF000000},
          {320, 100, 0xFF000000},
          {162, 152, page},
          {500, 240, 0xFF000000}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Gdiplus::Bitmap> shown = present(c.viewCorrection, c.requestedWidth);
        ASSERT_NE(shown, nullptr) << c.name;
        for (const Probe& probe : c.probes) {
            EXPECT_EQ(colour(*shown, probe.x, probe.y), probe.expected)
                << c.name << " at " << probe.x << ", " << probe.y;
        }
    }
    SelectObject(dc, previous);
    DeleteObject(target);
    DeleteDC(dc);
}

namespace {

// The menu control's window as far as the display needs it: painting draws the active page.
class DisplayHost : public TCustomControl
{
public:
    DisplayHost(TComponent* owner, CBluRayMenuManager& manager) : TCustomControl(owner), manager_(manager) {}
    int paints = 0;
    int result = -1;

protected:
    void Paint() override
    {
        RECT rect{0, 0, Width(), Height()};
        result = manager_.Draw(Canvas()->Handle(), rect);
        ++paints;
    }

private:
    CBluRayMenuManager& manager_;
};

} // namespace

TEST(VisualDisplayXvfbChild, ShowsThePageInItsHostWindow)
{
    const char* out = std::getenv("ORBELLE_DISPLAY_WINDOW_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of VisualDisplayXvfbTest";
    }
    (void)Application;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    CGdiPlusInit gdiplus;
    gdiplus.Init();
    FillRenderer renderer;
    SetElementPictureRenderer(&renderer);
    {
        CBluRayMenuManager manager;
        IBluRayMenuImp* menu = manager.GetMenu();
        menu->FromXml(MenuXml(Page("<button type=\"static\">" + BluRayMenu::Rect(0, 0, 640, 720) +
                                   States("FF2040C0", "FF2040C0") + "</button>" +
                                   Mask(0, 700, 400, 1000, 600, kPageAction, 1, "mask", "FFE0E020"))));
        menu->SetActivePage(0);
        TForm* form = new TForm(nullptr);
        form->SetBounds(0, 0, 640, 480);
        form->SetClientWidth(640);
        form->SetClientHeight(480);
        DisplayHost* host = new DisplayHost(form, manager);
        host->SetParent(form);
        // A 640 x 480 window: the 16:9 page in the middle, black bars above and below.
        host->SetBounds(0, 0, 640, 480);
        form->Show();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return host->paints > 0; }, 20000));
        host->Invalidate();
        const int paints = host->paints;
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return host->paints > paints; }, 20000));
        EXPECT_EQ(host->result, Gdiplus::Ok);

        RECT r{};
        ASSERT_TRUE(GetWindowRect(host->Handle(), &r));
        Gdiplus::Color left;
        Gdiplus::Color bar;
        Gdiplus::Color button;
        // The screen shows what was painted once the window's picture reached the server.
        bool shown = false;
        for (int attempt = 0; attempt < 200 && !shown; ++attempt) {
            const TestSupport::ToolResult shot = TestSupport::RunTool({"import", "-window", "root", out});
            ASSERT_EQ(shot.exitCode, 0) << shot.err;
            Gdiplus::Bitmap screen(Platform::Utf8ToUtf16(out).c_str());
            ASSERT_EQ(screen.GetLastStatus(), Gdiplus::Ok);
            screen.GetPixel(r.left + 100, r.top + 240, &left);
            screen.GetPixel(r.left + 320, r.top + 20, &bar);
            // The button's middle (850, 500) at 0.5 from y = 60.
            screen.GetPixel(r.left + 425, r.top + 60 + 250, &button);
            shown = (left.GetValue() & 0xFFFFFF) == 0x2040C0u;
            if (!shown) {
                TestSupport::PumpUntil([] { return false; }, 50);
            }
        }
        EXPECT_EQ(left.GetValue() & 0xFFFFFF, 0x2040C0u) << "the page's left half";
        EXPECT_EQ(bar.GetValue() & 0xFFFFFF, 0u) << "the bar above the page";
        EXPECT_EQ(button.GetValue() & 0xFFFFFF, 0xE0E020u) << "the selected button, highlighted";
        delete form;
    }
    SetElementPictureRenderer(nullptr);
    CoUninitialize();
}

TEST(VisualDisplayXvfbTest, TheDisplayShowsThePageInsideAHostWindow)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("import");
    const char* tmp = std::getenv("TMPDIR");
    const std::string png =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/display-window-" + std::to_string(getpid()) + ".png";
    EXPECT_EQ(TestSupport::RunChildOnXvfb("VisualDisplayXvfbChild.ShowsThePageInItsHostWindow",
                                          {"ORBELLE_DISPLAY_WINDOW_CHILD=" + png}, "1024x768x24", 60),
              0);
    TestSupport::KeepArtifact(png, "bdmenu-display-host-window.png");
}
