// A form moved by the window system on a private Xvfb, bare and managed by openbox: xdotool moves
// the form's X window and the form's window procedure gets WM_MOVE with the client area's new
// place on the screen, as a window dragged by its frame does; its first show tells it its place;
// the program's own placement of the form is not reported to it as such a move.

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WindowManager.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

constexpr const char* kChild = "ORBELLE_VCL_WINDOW_MOVES_CHILD";

// A form that notes the WM_MOVE messages its window procedure gets.
class MoveNotingForm : public TForm
{
public:
    MoveNotingForm() : TForm(nullptr) {}
    std::vector<POINT> moves;

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_MOVE) {
            moves.push_back(POINT{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
        }
        TForm::WndProc(Message);
    }
};

class WindowMovesXvfbTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
};

} // namespace

TEST_P(WindowMovesXvfbTest, AMoveByTheWindowSystemReachesTheWindowProcedure)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("openbox");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 150, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    TestSupport::DesktopSession desktop(server.Display(), GetParam());
    ASSERT_TRUE(desktop.Ready()) << desktop.Error();
    const pid_t pid = TestSupport::StartSelf(
        "WindowMovesXvfbChild.Moves",
        {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", std::string(kChild) + "=" + server.Display()});
    EXPECT_EQ(TestSupport::WaitChild(pid, 240), 0);
}

INSTANTIATE_TEST_SUITE_P(, WindowMovesXvfbTest,
                         ::testing::Values(TestSupport::Desktop::Bare, TestSupport::Desktop::Openbox),
                         TestSupport::DesktopTestName);

TEST(WindowMovesXvfbChild, Moves)
{
    const char* display = std::getenv(kChild);
    if (!display) {
        GTEST_SKIP() << "runs only as the child of WindowMovesXvfbTest";
    }
    MoveNotingForm form;
    form.SetCaption(u"Moved Form");
    form.SetBounds(100, 100, 300, 200);
    form.Show();
    // Shown, the window is told where it stands, whether or not the window manager moves it.
    ASSERT_FALSE(form.moves.empty()) << "no WM_MOVE on the first show";
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form.Widget()); }));
    // The window manager may place the window once when it maps it; that settles first.
    TestSupport::PumpPast(500);

    // The program's own placement is its own: no move of the window system is reported.
    form.moves.clear();
    form.SetBounds(160, 130, 300, 200);
    TestSupport::PumpPast(500);
    EXPECT_TRUE(form.moves.empty()) << form.moves.size();

    // xdotool moves the X window as a user dragging it does.
    const std::string id = std::to_string(form.Widget()->winId());
    TestSupport::ToolOptions options;
    options.timeLimit = std::chrono::seconds(20);
    ASSERT_TRUE(
        TestSupport::RunTool({"xdotool", "windowmove", "--sync", id, "420", "310"}, options).Succeeded());
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(PumpUntil([&] {
        return TestSupport::WindowClientArea(display, form.Widget()->winId(), x, y, width, height) &&
               x != 160 && !form.moves.empty() && form.moves.back().x == x && form.moves.back().y == y;
    })) << "client at "
        << x << "," << y << "; moves " << form.moves.size();
    EXPECT_NE(form.Left(), 160) << "the form knows its new place";
}
