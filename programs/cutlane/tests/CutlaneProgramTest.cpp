// The real Cutlane on each desktop: it starts into its main window and ends when the window is
// closed as a user closes it; asked to, it reports its first paint.

#include "programs/cutlane/tests/CutlaneProgram.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

class CutlaneProgramTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
};

TEST_P(CutlaneProgramTest, StartsIntoItsWindowAndEndsWhenItIsClosed)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    CutlaneProgram cutlane(GetParam());
    ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    ASSERT_TRUE(cutlane.Start()) << cutlane.Error();
    const CutlaneProgram::Geometry where = cutlane.WindowGeometry(cutlane.Window());
    EXPECT_GT(where.width, 600);
    EXPECT_GT(where.height, 400);
    EXPECT_TRUE(
        cutlane.Screenshot(std::string("cutlane-program-") + TestSupport::DesktopName(GetParam()) + ".png"));
    cutlane.CloseWindow(cutlane.Window());
    EXPECT_EQ(cutlane.WaitExit(), 0);
}

// Started with ORBELLE_FIRST_PAINT_FD (as the start-up benchmark starts it), the program writes
// the monotonic moment of its main window's first paint there once, between its start and the
// reading of the line, and it still ends normally afterwards.
TEST_P(CutlaneProgramTest, ReportsItsFirstPaintOnceThroughTheDescriptorItIsGiven)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    CutlaneProgram cutlane(GetParam());
    ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    cutlane.SetStartExtras({"ORBELLE_FIRST_PAINT_FD=1"}, fds[1]);
    const auto started = std::chrono::steady_clock::now();
    const bool shown = cutlane.Start();
    ::close(fds[1]);
    // Everything the program writes to its standard output, up to its end.
    std::string out;
    const auto readLine = [&] {
        pollfd readable{fds[0], POLLIN, 0};
        while (out.find('\n') == std::string::npos && ::poll(&readable, 1, 120000) > 0) {
            char buffer[256];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            out.append(buffer, static_cast<size_t>(n));
        }
    };
    ASSERT_TRUE(shown) << cutlane.Error();
    readLine();
    const auto read = std::chrono::steady_clock::now();
    const size_t at = out.find("painted_at_ns=");
    ASSERT_NE(at, std::string::npos) << out;
    const std::chrono::nanoseconds painted(std::stoll(out.substr(at + 14)));
    EXPECT_GT(painted, started.time_since_epoch());
    EXPECT_LE(painted, read.time_since_epoch());

    cutlane.CloseWindow(cutlane.Window());
    EXPECT_EQ(cutlane.WaitExit(), 0);
    for (char buffer[256];;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    size_t lines = 0;
    for (size_t from = 0; (from = out.find("painted_at_ns=", from)) != std::string::npos; ++from) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << out;
}

INSTANTIATE_TEST_SUITE_P(, CutlaneProgramTest, ::testing::ValuesIn(TestSupport::AllDesktops()),
                         TestSupport::DesktopTestName);

} // namespace
