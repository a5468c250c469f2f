// The progress window around a loop: one window at a time, Cancel seen by the loop, and the
// other windows of the program disabled while it shows.

#include "foundation/TFormProgress.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TFormProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application->Initialize();
        main = std::make_unique<TForm>(nullptr);
        main->SetCaption(u"Main window");
        main->SetBounds(10, 10, 300, 200);
        main->Show();
        other = std::make_unique<TForm>(nullptr);
        other->SetBounds(40, 40, 200, 100);
        other->Show();
    }
    void TearDown() override { HideProgress(); }

    static int ProgressWindows()
    {
        int count = 0;
        for (int i = 0; i < Screen->FormCount(); ++i) {
            count += dynamic_cast<TFormProgress*>(Screen->Forms(i)) != nullptr;
        }
        return count;
    }

    std::unique_ptr<TForm> main, other;
};

TEST_F(TFormProgressTest, ALoopSeesCancelUntilTheWindowIsHidden)
{
    EXPECT_FALSE(IsProgressCancelled());
    ShowProgress(0, true, true);
    TFormProgress* window = FormProgress;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Caption(), u"Progress");
    EXPECT_EQ(window->btnCancel->Caption(), u"Cancel");
    const int steps = 8;
    int done = 0;
    for (int i = 0; i < steps; ++i) {
        ShowProgress((i + 1) * 100 / steps, true, true);
        EXPECT_EQ(FormProgress, window) << "one window at a time";
        EXPECT_EQ(ProgressWindows(), 1);
        EXPECT_EQ(window->sgProgress->Value(), (i + 1) * 100 / steps);
        if (i == 2) {
            window->btnCancel->OnClick(window->btnCancel); // the user presses Cancel
        }
        ++done;
        if (IsProgressCancelled()) {
            break;
        }
    }
    EXPECT_EQ(done, 3);
    // The window stays until the loop hides it; further updates keep the answer.
    ShowProgress(50, true, true);
    EXPECT_EQ(window->sgProgress->Value(), 50);
    EXPECT_TRUE(IsProgressCancelled());
    HideProgress();
    EXPECT_EQ(FormProgress, nullptr);
    EXPECT_EQ(ProgressWindows(), 0);
    EXPECT_FALSE(IsProgressCancelled());
    HideProgress(); // a second time: nothing
    // A new window starts not cancelled.
    ShowProgress(0, true, false);
    EXPECT_FALSE(IsProgressCancelled());
}

TEST_F(TFormProgressTest, EscapeCancelsOnlyWhileCancelIsEnabled)
{
    ShowProgress(10, false, false);
    EXPECT_FALSE(FormProgress->btnCancel->Enabled());
    FormProgress->DialogKey(VK_ESCAPE, TShiftState());
    EXPECT_FALSE(IsProgressCancelled());
    ShowProgress(20, true, false);
    EXPECT_TRUE(FormProgress->btnCancel->Enabled());
    FormProgress->DialogKey(VK_ESCAPE, TShiftState());
    EXPECT_TRUE(IsProgressCancelled());
}

TEST_F(TFormProgressTest, OtherWindowsAreDisabledWhileItShowsWhenTheFirstCallAsks)
{
    ShowProgress(0, true, true);
    EXPECT_FALSE(main->Enabled());
    EXPECT_FALSE(other->Enabled());
    EXPECT_TRUE(FormProgress->Enabled());
    // Only the creating call decides: a later call without the flag enables nothing.
    ShowProgress(40, true, false);
    EXPECT_FALSE(main->Enabled());
    HideProgress();
    EXPECT_TRUE(main->Enabled());
    EXPECT_TRUE(other->Enabled());

    // Created without the flag: nothing is disabled, and a later flag changes nothing.
    ShowProgress(0, true, false);
    ShowProgress(10, true, true);
    EXPECT_TRUE(main->Enabled());
    other->SetEnabled(false); // disabled by someone else: hiding the window leaves it so
    HideProgress();
    EXPECT_TRUE(main->Enabled());
    EXPECT_FALSE(other->Enabled());
}

} // namespace
