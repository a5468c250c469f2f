// The window calls on a real X display (Xvfb, no window manager) checked on the screen: a rounded
// window shape, a per-pixel alpha picture blended by a compositor, top-most and no-activate
// windows that leave the focus where it was; and finding a window of another process by class
// and caption.

#include "platform/vcl/WinWindows.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindowsInternal.h"
#include "platform/win/gdi/WinGdi.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using TestSupport::PumpUntil;

// Pending window messages are run and the X connection is synchronised first, so drawing that was
// already asked for can reach the screen before the picture is taken. Window 0 means the whole
// screen, so pixel positions in the result are screen coordinates. The RGB32 format leaves the
// tests with plain colours and no alpha.
QImage GrabScreen()
{
    Application->ProcessMessages();
    QGuiApplication::sync();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Writes the picture under a temporary name in the artifact folder, then hands that file to
// KeepArtifact together with its final name.
void Keep(const QImage& image, const std::string& name)
{
    std::string file = TestSupport::ArtifactFolder() + "/" + name + ".tmp.png";
    image.save(QString::fromStdString(file), "PNG");
    TestSupport::KeepArtifact(file, name);
}

// Without a border the given bounds are exactly the coloured area, which lets the tests work out
// probe points from x, y, w and h. The form is returned hidden and without an owner, so the caller
// must show and delete it.
TForm* SolidForm(int x, int y, int w, int h, TColor colour)
{
    auto* form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(x, y, w, h);
    form->SetColor(colour);
    return form;
}

// Compares channel by channel and ignores alpha. With the default tolerance #800080 matches
// #880078, each channel being at most 8 away, but not #890080, where red is 9 away.
bool Near(QRgb a, QRgb b, int tolerance = 8)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string Hex(QRgb c)
{
    // The mask drops the alpha byte, which would otherwise make the number eight digits long. What
    // is left is "#" plus six digits and the terminator, well within 16.
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", c & 0xFFFFFFu);
    return text;
}

// The variable's presence is what counts; its value is not looked at.
bool RunsAsChild(const char* variable)
{
    return std::getenv(variable) != nullptr;
}

} // namespace

TEST(WinWindowsXvfbChild, RoundedRegionOnTheScreen)
{
    if (!RunsAsChild("ORBELLE_WIN_REGION_CHILD")) {
        GTEST_SKIP() << "runs only as the child of WinWindowsXvfbTest";
    }
    TForm* back = SolidForm(50, 50, 400, 300, clBlue);
    back->Show();
    TForm* shaped = SolidForm(100, 100, 200, 120, clRed);
    shaped->Show();
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(shaped->Widget()); }));
    // The region is in window coordinates and spans the full 200 by 120. The corner ellipse is 60
    // wide and 60 high, so each corner is an arc of radius 30. After a successful call the region
    // belongs to the window, which is why it is not deleted here.
    ASSERT_EQ(SetWindowRgn(shaped->Handle(), CreateRoundRectRgn(0, 0, 200, 120, 60, 60), TRUE), 1);
    struct Probe
    {
        // Screen coordinates; the shaped window starts at 100,100. Its top left arc is centred on
        // 130,130 with radius 30: 102,102 is about 39.6 away and so cut off, while 115,115 is
        // about 21.2 away and so still red.
        int x, y;
        QRgb colour;
    } probes[] = {
        {200, 160, qRgb(255, 0, 0)}, // the middle
        {200, 101, qRgb(255, 0, 0)}, // the top edge between the corners
        {101, 160, qRgb(255, 0, 0)}, // the left edge between the corners
        {102, 102, qRgb(0, 0, 255)}, // cut corners show the window behind
        {297, 102, qRgb(0, 0, 255)}, {102, 217, qRgb(0, 0, 255)},
        {297, 217, qRgb(0, 0, 255)}, {115, 115, qRgb(255, 0, 0)}, // inside the corner's curve
    };
    // Declared outside the lambda so that the last picture taken serves the saved file and the
    // messages below, also after a timeout.
    QImage shot;
    // All probes must match in the same picture, because the shape and the repainting of the
    // window behind may reach the screen at different moments.
    bool all = PumpUntil(
        [&] {
            shot = GrabScreen();
            for (const Probe& p : probes) {
                if (!Near(shot.pixel(p.x, p.y), p.colour)) {
                    return false;
                }
            }
            return true;
        },
        30000);
    Keep(shot.copy(40, 40, 420, 320), "win-rounded-region.png");
    // Each probe is checked again on the final picture so that a failure names the point and the
    // colour found there, which the single result of the wait cannot do.
    for (const Probe& p : probes) {
        EXPECT_TRUE(Near(shot.pixel(p.x, p.y), p.colour))
            << p.x << "," << p.y << " is " << Hex(shot.pixel(p.x, p.y)) << ", expected " << Hex(p.colour);
    }
    EXPECT_TRUE(all);
    delete shaped;
    delete back;
}

TEST(WinWindowsXvfbChild, PerPixelAlphaOverAKnownBackground)
{
    if (!RunsAsChild("ORBELLE_WIN_ALPHA_CHILD")) {
        GTEST_SKIP() << "runs only as the child of WinWindowsXvfbTest";
    }
    // The X server does not blend translucent windows by itself; a compositing manager has to be
    // running for the alpha to have an effect on the screen.
    pid_t compositor = TestSupport::StartProcess(TestSupport::FindProgram("xcompmgr"), {"xcompmgr", "-n"});
    ASSERT_GT(compositor, 0);
    TForm* back = SolidForm(50, 50, 300, 200, clBlue);
    back->Show();
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(back->Widget()); }));
    // Position and size are placeholders: UpdateLayeredWindow below moves the window to 100,100
    // and makes it 100 by 60.
    TForm* layered = SolidForm(0, 0, 10, 10, clBlack);
    layered->Show();
    HWND h = layered->Handle();
    // The layered bit is added to the styles already there, and must be set before
    // UpdateLayeredWindow is called.
    SetWindowLongW(h, GWL_EXSTYLE, GetWindowLongW(h, GWL_EXSTYLE) | WS_EX_LAYERED);

    // Left half: red at half alpha (premultiplied 0x80800000); right half: fully transparent.
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 100;
    // A negative height makes the rows run from top to bottom.
    bmi.bmiHeader.biHeight = -60;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    uint32_t* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Rows of 32-bit pixels carry no padding, so i % 100 is the column: i = 149 is column 49 of
    // the second row and gets red, i = 150 is column 50 and stays transparent.
    for (int i = 0; i < 100 * 60; ++i) {
        bits[i] = i % 100 < 50 ? 0x80800000u : 0u;
    }
    POINT to{100, 100}, from{0, 0};
    SIZE size{100, 60};
    // The constant alpha of 255 adds no fading of its own, so the picture's per-pixel alpha alone
    // decides the blend.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, &to, &size, dc, &from, 0, &blend, ULW_ALPHA));

    // The compositor lays the picture over the blue window: red 128 over blue at half strength.
    QRgb blended = qRgb(128, 0, 127);
    QImage shot;
    // Screen point 120,130 is picture point 20,30 in the red half, and 180,130 is 80,30 in the
    // transparent half. Premultiplied red is added as it is, 128, and the blue behind is scaled by
    // the remaining alpha, 255 * (255 - 128) / 255 = 127. The wider tolerance leaves room for
    // rounding in the blend.
    bool composited = PumpUntil(
        [&] {
            shot = GrabScreen();
            return Near(shot.pixel(120, 130), blended, 12) && Near(shot.pixel(180, 130), qRgb(0, 0, 255));
        },
        30000);
    Keep(shot.copy(40, 40, 320, 220), "win-per-pixel-alpha.png");
    EXPECT_TRUE(composited) << "left half " << Hex(shot.pixel(120, 130)) << ", expected about "
                            << Hex(blended) << "; right half " << Hex(shot.pixel(180, 130))
                            << ", expected #0000ff";
    // The picture the window was handed holds the caller's premultiplied bytes.
    EXPECT_EQ(Platform::WindowState::LayeredPicture(h).pixel(10, 10), 0x80800000u);
    // The bitmap has to be taken out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    delete layered;
    delete back;
    // The compositor runs until it is told to stop, and is then waited for so that it does not
    // outlive the test.
    kill(compositor, SIGTERM);
    TestSupport::WaitChild(compositor, 10);
}

TEST(WinWindowsXvfbChild, TopMostNoActivateKeepsTheFocus)
{
    if (!RunsAsChild("ORBELLE_WIN_FOCUS_CHILD")) {
        GTEST_SKIP() << "runs only as the child of WinWindowsXvfbTest";
    }
    TForm* main = SolidForm(50, 50, 300, 200, clGreen);
    main->Show();
    // With no window manager to hand out the focus, the test has to ask for it explicitly.
    SetForegroundWindow(main->Handle());
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == main->Widget(); }, 30000));
    // Asks the display through a separate program, so the answer does not depend on what Qt
    // believes about its own windows. Output that is not a number becomes 0, which matches no
    // window.
    auto focusedX = [] {
        TestSupport::ToolResult r = TestSupport::RunTool({"xdotool", "getwindowfocus"});
        return std::strtoull(r.out.c_str(), nullptr, 10);
    };
    const unsigned long long mainWindow = main->Widget()->winId();
    // Qt and the display must both name the main window before the cases start, or "the focus did
    // not move" would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return focusedX() == mainWindow; }, 30000));

    struct Case
    {
        const char* what;
        HWND after;
        UINT flags;
        bool takesFocus;
    } cases[] = {
        {"top-most, not activated", HWND_TOPMOST, SWP_SHOWWINDOW | SWP_NOACTIVATE, false},
        {"top, not activated", HWND_TOP, SWP_SHOWWINDOW | SWP_NOACTIVATE, false},
        // The counter-check: shown without SWP_NOACTIVATE, the window takes the focus.
        {"top, activated", HWND_TOP, SWP_SHOWWINDOW, true},
    };
    for (const Case& c : cases) {
        // A new form for each case, not shown beforehand: SetWindowPos does the showing, placing
        // and sizing in one call. The pop-up then covers 150..269 by 100..179, entirely inside the
        // main window, so the probe at 200,130 is yellow only if the pop-up is in front.
        TForm* popup = SolidForm(0, 0, 10, 10, clYellow);
        ASSERT_TRUE(SetWindowPos(popup->Handle(), c.after, 150, 100, 120, 80, c.flags)) << c.what;
        QImage shot;
        // Shown and above the main window: the overlap shows the pop-up's colour.
        EXPECT_TRUE(PumpUntil(
            [&] {
                shot = GrabScreen();
                return Near(shot.pixel(200, 130), qRgb(255, 255, 0));
            },
            30000))
            << c.what << ": " << Hex(shot.pixel(200, 130));
        // HWND_TOP raises a window once, while HWND_TOPMOST also gives it a lasting style bit, so
        // the bit is checked for that case alone.
        if (c.after == HWND_TOPMOST) {
            EXPECT_NE(GetWindowLongW(popup->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << c.what;
            Keep(shot.copy(40, 40, 320, 220), "win-topmost-no-activate.png");
        }
        const unsigned long long popupWindow = popup->Widget()->winId();
        if (c.takesFocus) {
            EXPECT_TRUE(PumpUntil([&] { return focusedX() == popupWindow; }, 30000)) << c.what;
        } else {
            // Nothing may move the focus: give the display a moment's worth of events, then look.
            PumpUntil([&] { return focusedX() != mainWindow; }, 1500);
            // The wait above ends early if the focus moves and otherwise runs its full time; its
            // result is not used, and these two checks decide, one asking the display and one
            // asking Qt.
            EXPECT_EQ(focusedX(), mainWindow) << c.what;
            EXPECT_EQ(QApplication::activeWindow(), main->Widget()) << c.what;
        }
        delete popup;
        // Puts the focus back on the main window, so that each case starts from the same state
        // whatever the pop-up did.
        SetForegroundWindow(main->Handle());
        ASSERT_TRUE(PumpUntil([&] { return focusedX() == mainWindow; }, 30000));
    }
    delete main;
}

// Top-level windows in the display's stacking order, topmost first, and one put directly below
// another: the overlap shows the upper one's colour.
TEST(WinWindowsXvfbChild, StackingOrderOfTopLevelWindows)
{
    if (!RunsAsChild("ORBELLE_WIN_STACK_CHILD")) {
        GTEST_SKIP() << "runs only as the child of WinWindowsXvfbTest";
    }
    // The smart pointers delete the forms even when a failed ASSERT leaves the test early. Each
    // form is shifted by 50,50 from the previous one, so neighbours overlap.
    std::unique_ptr<TForm> a(SolidForm(50, 50, 200, 150, clRed));
    std::unique_ptr<TForm> b(SolidForm(100, 100, 200, 150, clGreen));
    std::unique_ptr<TForm> c(SolidForm(150, 150, 200, 150, clBlue));
    // Each form must be on the screen before the next is shown, so that the stacking order follows
    // the order of showing.
    for (TForm* form : {a.get(), b.get(), c.get()}) {
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    }
    // Shown one after the other: the last on top.
    ASSERT_TRUE(PumpUntil([&] {
        return GetWindow(c->Handle(), GW_HWNDNEXT) == b->Handle() &&
               GetWindow(b->Handle(), GW_HWNDNEXT) == a->Handle();
    }));
    // GW_HWNDPREV goes one window up, and GW_HWNDFIRST gives the topmost one whichever window it
    // is asked from.
    EXPECT_EQ(GetWindow(b->Handle(), GW_HWNDPREV), c->Handle());
    EXPECT_EQ(GetWindow(a->Handle(), GW_HWNDFIRST), c->Handle());

    // The lowest put directly below the top one: above the middle one now.
    ASSERT_TRUE(SetWindowPos(a->Handle(), c->Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    QImage shot;
    // Point 120,120 lies in a and b but not in c, so red means a is above b. Point 200,200 lies in
    // b and c, just below a's last row 199, so blue means c is still above b. That c is above a is
    // shown by the GetWindow chain.
    EXPECT_TRUE(PumpUntil(
        [&] {
            shot = GrabScreen();
            return GetWindow(c->Handle(), GW_HWNDNEXT) == a->Handle() &&
                   GetWindow(a->Handle(), GW_HWNDNEXT) == b->Handle() &&
                   Near(shot.pixel(120, 120), qRgb(255, 0, 0)) && Near(shot.pixel(200, 200), qRgb(0, 0, 255));
        },
        30000))
        << Hex(shot.pixel(120, 120)) << " " << Hex(shot.pixel(200, 200));
}

TEST(WinWindowsXvfbTest, TopLevelWindowsStackAsAsked)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    // The variable must have the same name as the one the child test looks up. Without it the
    // child skips itself, and gtest counts a skip as success.
    EXPECT_EQ(TestSupport::RunChildOnXvfb("WinWindowsXvfbChild.StackingOrderOfTopLevelWindows",
                                          {"ORBELLE_WIN_STACK_CHILD=1"}, "640x480x24", 90, 170),
              0);
}

TEST(WinWindowsXvfbTest, RoundedRegionShapesTheWindowOnTheScreen)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    EXPECT_EQ(TestSupport::RunChildOnXvfb("WinWindowsXvfbChild.RoundedRegionOnTheScreen",
                                          {"ORBELLE_WIN_REGION_CHILD=1"}, "640x480x24", 90, 170),
              0);
}

TEST(WinWindowsXvfbTest, PerPixelAlphaIsBlendedByTheCompositor)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    // The child starts this program itself to get the blending.
    ORBELLE_REQUIRE_TOOL("xcompmgr");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("WinWindowsXvfbChild.PerPixelAlphaOverAKnownBackground",
                                          {"ORBELLE_WIN_ALPHA_CHILD=1"}, "640x480x24", 90, 170),
              0);
}

TEST(WinWindowsXvfbTest, TopMostAndNoActivateWindowsLeaveTheFocus)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    // The child reads the display's focused window through this program.
    ORBELLE_REQUIRE_TOOL("xdotool");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("WinWindowsXvfbChild.TopMostNoActivateKeepsTheFocus",
                                          {"ORBELLE_WIN_FOCUS_CHILD=1"}, "640x480x24", 120, 170),
              0);
}

// ---- Another process's windows -----------------------------------------------------------------

namespace {

// Adds nothing but its name, which serves as the window class the other process searches for;
// renaming it means changing the strings in the finding test too.
class TFindMeForm : public TForm
{
public:
    using TForm::TForm;
};

// Answers one private message with a recognisable number and leaves the rest to the default
// handling. The finding test expects the 77 back, which shows that the message made the whole trip
// between the processes.
LRESULT QuietProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return msg == WM_USER + 9 ? 77 : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// True when the file can be opened for reading; its content does not matter.
bool FileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

} // namespace

TEST(WinWindowsChild, WindowsToBeFound)
{
    // Here the variable carries a value: the path of the file whose appearance tells this process
    // that the finder has finished.
    const char* done = std::getenv("ORBELLE_WIN_FIND_CHILD");
    if (!done) {
        GTEST_SKIP() << "runs only as the child of WinFindWindowTest";
    }
    TFindMeForm form(nullptr);
    form.SetBounds(30, 40, 160, 90);
    form.SetCaption(u"Find me 42");
    form.Show();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &QuietProc;
    wc.lpszClassName = u"OrbelleFindTestClass";
    ASSERT_NE(RegisterClassW(&wc), 0);
    // Created without the visible style, with no size, and not shown later, so it covers finding a
    // window that is not on the screen.
    HWND hidden = CreateWindowExW(0, u"OrbelleFindTestClass", u"hidden finder", 0, 0, 0, 0, 0, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(hidden, nullptr);
    // Renamed after the first publication: the finder must see the new caption.
    form.SetCaption(u"Find me 43");
    // Both windows must stay alive while the other process looks at them, and messages must keep
    // being handled so that its SendMessageW gets an answer. The time limit ends the wait if the
    // file does not appear.
    EXPECT_TRUE(PumpUntil([&] { return FileExists(done); }, 30000));
    DestroyWindow(hidden);
}

TEST(WinFindWindowTest, FindsAWindowOfAnotherProcessByClassAndCaption)
{
    TestSupport::ScratchFolder scratch("find-window");
    std::string done = scratch.Path().string() + "/done";
    pid_t child =
        TestSupport::StartSelf("WinWindowsChild.WindowsToBeFound", {"ORBELLE_WIN_FIND_CHILD=" + done});
    ASSERT_GT(child, 0);
    // The child needs time to start and create its windows, so both searches are repeated until
    // they succeed. The handle is assigned inside the condition and keeps the last result.
    HWND found = nullptr;
    EXPECT_TRUE(
        PumpUntil([&] { return (found = FindWindowW(u"TFindMeForm", u"Find me 43")) != nullptr; }, 30000));
    // The class was registered as OrbelleFindTestClass; the lower-case spelling checks that class
    // names are matched without regard to case.
    HWND hidden = nullptr;
    EXPECT_TRUE(PumpUntil(
        [&] { return (hidden = FindWindowW(u"orbellefindtestclass", u"hidden finder")) != nullptr; }, 20000));
    // A plain condition instead of an ASSERT: even if nothing was found, the test must go on to
    // release the child and wait for it.
    if (found) {
        DWORD pid = 0;
        GetWindowThreadProcessId(found, &pid);
        EXPECT_EQ(pid, static_cast<DWORD>(child));
        char16_t text[64];
        GetClassNameW(found, text, 64);
        EXPECT_EQ(std::u16string(text), u"TFindMeForm");
        GetWindowTextW(found, text, 64);
        EXPECT_EQ(std::u16string(text), u"Find me 43");
        EXPECT_TRUE(IsWindowVisible(found));
        RECT r{};
        EXPECT_TRUE(GetWindowRect(found, &r));
        EXPECT_GE(r.right - r.left, 160); // the form with its frame
        // Another process's window is not placed from here.
        EXPECT_FALSE(SetWindowPos(found, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        // Read directly after the refused call, before another call can replace the error code.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(FindWindowW(u"TFindMeForm", u"Find me 42"), nullptr); // the old caption
        // One extra letter must be enough to miss, so a class name is compared whole and not by
        // its beginning. The null caption leaves the class as the sole criterion.
        EXPECT_EQ(FindWindowW(u"TFindMeFormX", nullptr), nullptr);
    }
    if (hidden) {
        EXPECT_EQ(SendMessageW(hidden, WM_USER + 9, 0, 0), 77); // reaches the other process
    }
    // The temporary stream is closed at the end of the statement, so the file exists before the
    // wait begins. It has to come after the checks that use the child's windows, since the child
    // destroys them once it sees the file.
    std::ofstream(done) << "done\n";
    // An exit code of 0 also means that the child's own expectations held.
    EXPECT_EQ(TestSupport::WaitChild(child, 30), 0);
    // The process is gone: its windows are found no more.
    EXPECT_EQ(FindWindowW(u"TFindMeForm", nullptr), nullptr);
}
