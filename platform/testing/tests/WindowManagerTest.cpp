#include "platform/testing/WindowManager.h"

#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

namespace {

class DesktopSessionTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
};

// What another X client reads off the display: while the session lives, the root window names a
// manager's check window exactly when the kind has a manager; once it is gone, that window is.
TEST_P(DesktopSessionTest, ManagesTheDisplayAsItsKindSays)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xprop");
    ORBELLE_REQUIRE_TOOL("openbox");
    ORBELLE_REQUIRE_TOOL("xcompmgr");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "640x480x24");
    ASSERT_FALSE(server.Display().empty());
    TestSupport::ToolOptions on;
    on.environment = {"DISPLAY=" + server.Display()};
    std::string checkWindow;
    {
        TestSupport::DesktopSession desktop(server.Display(), GetParam());
        ASSERT_TRUE(desktop.Ready()) << desktop.Error();
        EXPECT_EQ(desktop.Managed(), GetParam() != TestSupport::Desktop::Bare);
        const std::string root = TestSupport::RunTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, on).out;
        const size_t at = root.find("window id # ");
        ASSERT_EQ(at != std::string::npos, desktop.Managed()) << root;
        if (at == std::string::npos) {
            return;
        }
        checkWindow = root.substr(at + 12, root.find_first_of(" \n", at + 12) - at - 12);
        EXPECT_TRUE(TestSupport::RunTool({"xprop", "-id", checkWindow}, on).Succeeded());
    }
    EXPECT_FALSE(TestSupport::RunTool({"xprop", "-id", checkWindow}, on).Succeeded()) << checkWindow;
    // The display can be managed again at once.
    TestSupport::DesktopSession again(server.Display(), GetParam());
    EXPECT_TRUE(again.Ready()) << again.Error();
}

INSTANTIATE_TEST_SUITE_P(, DesktopSessionTest, ::testing::ValuesIn(TestSupport::AllDesktops()),
                         TestSupport::DesktopTestName);

} // namespace
