// A screen scaled by the toolkit (QT_SCALE_FACTOR=2 here, as Xft.dpi=192 gives it): the program's
// scale factor is the screen's device-pixel ratio, so the grabbed area is the selection's area in
// physical pixels, twice its size in the windows' pixels.

#include "platform/vcl/ScreenScale.h"
#include "panecast/PanecastMainHooks.h"
#include "panecast/SelectionController.h"
#include "panecast/TFormQIVPCMainAreaSize.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ScreenScale, TheScaleFactorIsTheScreensPixelRatio)
{
    EXPECT_DOUBLE_EQ(1.0, Platform::ScreenPixelRatio()) << "no application yet";
    // Read once, when the application is made.
    ::setenv("QT_SCALE_FACTOR", "2", 1);
    Application->Initialize();
    if (Platform::ScreenPixelRatio() != 2.0) {
        GTEST_SKIP() << "the application was made before this test";
    }
    PanecastMainHooks hooks;
    InstallAreaSizeHooks(hooks);
    ASSERT_TRUE(hooks.GetDpiScale);
    // The desktop's stored metrics (none here: 1) do not hide the screen's own scale.
    EXPECT_DOUBLE_EQ(2.0, hooks.GetDpiScale(true));
    EXPECT_DOUBLE_EQ(2.0, hooks.GetDpiScale(false));
    const TRect grabbed =
        GrabberRect(TRect(10, 20, 628, 370), hooks.GetDpiScale(true), TRect(0, 0, 1280, 900));
    EXPECT_EQ(1236, grabbed.Width());
    EXPECT_EQ(700, grabbed.Height());
}
