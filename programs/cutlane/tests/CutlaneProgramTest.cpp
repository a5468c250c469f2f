// The real Cutlane on each desktop: it starts into its main window and ends when the window is
// closed as a user closes it.

#include "programs/cutlane/tests/CutlaneProgram.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(, CutlaneProgramTest, ::testing::ValuesIn(TestSupport::AllDesktops()),
                         TestSupport::DesktopTestName);

} // namespace
