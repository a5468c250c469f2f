#include "platform/testing/TitleWatch.h"

#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The titles set in a row, the first the moment the watch starts, all reach the watch in order;
// a title nobody set never satisfies a wait, which ends at its time.
TEST(TitleWatchTest, SeesEveryTitleInOrder)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xprop");
    ORBELLE_REQUIRE_TOOL("xwininfo");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "320x240x24");
    ASSERT_FALSE(server.Display().empty());
    TestSupport::ToolOptions on;
    on.environment = {"DISPLAY=" + server.Display()};
    const std::string info = TestSupport::RunTool({"xwininfo", "-root"}, on).out;
    const size_t at = info.find("Window id: ");
    ASSERT_NE(at, std::string::npos) << info;
    const std::string root = info.substr(at + 11, info.find(' ', at + 11) - at - 11);
    const auto setTitle = [&](const std::string& title) {
        ASSERT_TRUE(
            TestSupport::RunTool({"xprop", "-root", "-f", "WM_NAME", "8u", "-set", "WM_NAME", title}, on)
                .Succeeded());
    };
    setTitle("zero");

    const TestSupport::TitleWatch titles(server.Display(), root);
    ASSERT_TRUE(titles.Started());
    for (const char* title : {"one", "two", "three"}) {
        setTitle(title);
    }
    const int last = titles.WaitFor(
        0, [](const std::string& t) { return t == "three"; }, 30);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(titles.Titles(), (std::vector<std::string>{"zero", "one", "two", "three"}));
    EXPECT_EQ(titles.At(1), "one");
    EXPECT_EQ(titles.At(-1), "three");
    EXPECT_EQ(titles.WaitFor(
                  1, [](const std::string& t) { return t == "zero"; }, 1),
              -1);

    const TestSupport::TitleWatch nowhere(server.Display(), "0");
    EXPECT_FALSE(nowhere.Started());
}

} // namespace
