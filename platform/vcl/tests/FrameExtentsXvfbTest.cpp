// The frames a window manager gives the forms on a private Xvfb under openbox, with and without
// xcompmgr: a form without a border (splash screens, overlays, drop-downs, drawing surfaces) has
// none (_NET_FRAME_EXTENTS all 0), also when it stays on top, is see-through, had its style
// changed after it was shown or has a system menu whose entries were changed; a form with a
// border has one.

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WindowManager.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

constexpr const char* kChild = "ORBELLE_VCL_FRAME_EXTENTS_CHILD";

// The window's frame extents (left, right, top, bottom) as the window manager wrote them; empty
// while it has written none.
std::vector<long> FrameExtents(unsigned long window)
{
    TestSupport::ToolOptions options;
    options.timeLimit = std::chrono::seconds(10);
    const TestSupport::ToolResult r =
        TestSupport::RunTool({"xprop", "-id", std::to_string(window), "_NET_FRAME_EXTENTS"}, options);
    std::vector<long> extents;
    const size_t equals = r.out.find('=');
    if (!r.Succeeded() || equals == std::string::npos) {
        return extents;
    }
    std::istringstream values(r.out.substr(equals + 1));
    std::string value;
    while (std::getline(values, value, ',')) {
        extents.push_back(std::strtol(value.c_str(), nullptr, 10));
    }
    return extents.size() == 4 ? extents : std::vector<long>{};
}

struct FormCase
{
    const char* name;
    TFormBorderStyle border;
    TFormStyle style;
    bool seeThrough;      // a transparent colour and alpha blending, as the overlays have
    bool restyledAfter;   // the form style set again after the first show
    bool systemMenuTaken; // the close entry of its system menu greyed
    bool framed;
};

const FormCase kCases[] = {
    {"plain borderless", bsNone, fsNormal, false, false, false, false},
    {"borderless on top", bsNone, fsStayOnTop, false, false, false, false},
    {"borderless see-through", bsNone, fsStayOnTop, true, false, false, false},
    {"borderless put on top after its show", bsNone, fsNormal, false, true, false, false},
    {"borderless with a changed system menu", bsNone, fsStayOnTop, false, false, true, false},
    {"single border", bsSingle, fsNormal, false, false, false, true},
    {"single border with a changed system menu", bsSingle, fsNormal, false, false, true, true},
    {"dialog", bsDialog, fsStayOnTop, false, false, false, true},
    {"tool window", bsToolWindow, fsNormal, false, false, false, true},
};

class FrameExtentsXvfbTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
};

} // namespace

TEST_P(FrameExtentsXvfbTest, BorderlessFormsHaveNoFrameAndBorderedOnesHaveOne)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xprop");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 150, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    TestSupport::DesktopSession desktop(server.Display(), GetParam());
    ASSERT_TRUE(desktop.Ready()) << desktop.Error();
    const pid_t pid = TestSupport::StartSelf(
        "FrameExtentsXvfbChild.Frames",
        {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", std::string(kChild) + "=1"});
    EXPECT_EQ(TestSupport::WaitChild(pid, 240), 0);
}

INSTANTIATE_TEST_SUITE_P(, FrameExtentsXvfbTest,
                         ::testing::Values(TestSupport::Desktop::Openbox,
                                           TestSupport::Desktop::OpenboxComposited),
                         TestSupport::DesktopTestName);

TEST(FrameExtentsXvfbChild, Frames)
{
    if (!std::getenv(kChild)) {
        GTEST_SKIP() << "runs only as the child of FrameExtentsXvfbTest";
    }
    std::vector<std::unique_ptr<TForm>> forms;
    int n = 0;
    for (const FormCase& c : kCases) {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetCaption(UnicodeString(c.name));
        form->SetBorderStyle(c.border);
        form->SetFormStyle(c.style);
        form->SetBounds(20 + 100 * (n % 5), 40 + 300 * (n / 5), 90, 120);
        if (c.seeThrough) {
            form->SetTransparentColorValue(clFuchsia);
            form->SetTransparentColor(true);
            form->SetAlphaBlendValue(128);
            form->SetAlphaBlend(true);
        }
        form->Show();
        if (c.systemMenuTaken) {
            EnableMenuItem(GetSystemMenu(form->Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        }
        if (c.restyledAfter) {
            form->SetFormStyle(fsStayOnTop);
        }
        forms.push_back(std::move(form));
        ++n;
    }
    for (size_t i = 0; i < forms.size(); ++i) {
        const FormCase& c = kCases[i];
        QWidget* widget = forms[i]->Widget();
        // The window's handle tells the X window it shows in now: a change of its style makes the
        // window anew, and the widget's own id is then that of the window gone.
        const auto window = [widget] { return static_cast<unsigned long>(widget->windowHandle()->winId()); };
        std::vector<long> extents;
        // The window manager writes the extents when it manages the window.
        const bool written = PumpUntil([&] {
            extents = FrameExtents(window());
            return !extents.empty() && TestSupport::Exposed(widget);
        });
        ASSERT_TRUE(written) << c.name << ": no frame extents (" << extents.size() << " values, "
                             << (widget->isVisible() ? "visible" : "hidden") << ")";
        // A frame written first and taken away when the hints change is still a frame seen.
        if (!c.framed) {
            PumpUntil([&] {
                extents = FrameExtents(window());
                return extents[0] + extents[1] + extents[2] + extents[3] == 0;
            });
        }
        const long sum = extents[0] + extents[1] + extents[2] + extents[3];
        if (c.framed) {
            EXPECT_GT(extents[2], 0) << c.name << ": no title bar";
        } else {
            EXPECT_EQ(0, sum) << c.name << ": framed " << extents[0] << "," << extents[1] << "," << extents[2]
                              << "," << extents[3];
        }
    }
}
