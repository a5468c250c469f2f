// The duration dialog: what Setup accepts and how it lays the dialog out, and what OK, Cancel and
// closing leave in the value.

#include "discmenu/editor/Formduration.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the action once from the event loop, after the modal loop has started.
std::unique_ptr<TTimer> Later(std::function<void()> action, unsigned milliseconds = 20)
{
    // The caller owns the timer and must keep it until the modal loop has ended, since destroying
    // it earlier means the action never runs.
    auto timer = std::make_unique<TTimer>(nullptr);
    timer->SetInterval(milliseconds);
    // The handler takes a plain pointer because ownership goes to the caller.
    TTimer* raw = timer.get();
    timer->SetOnTimer([raw, action](TObject*) {
        // The timer is stopped before the action, so the action runs only once even if it takes
        // longer than the interval or handles events itself.
        raw->SetEnabled(false);
        action();
    });
    timer->SetEnabled(true);
    return timer;
}

} // namespace

TEST(FormDurationTest, StartsWithValueZeroAndTheSpinAtItsMinimum)
{
    TFormDuration dialog(nullptr);
    EXPECT_EQ(dialog.Caption(), u"Duration");
    EXPECT_EQ(dialog.ClientWidth(), 187);
    EXPECT_EQ(dialog.ClientHeight(), 109);
    // Value is 0 while the spin already stands at its minimum of 1: a new dialog does not copy one
    // into the other.
    EXPECT_EQ(dialog.Value, 0);
    EXPECT_EQ(dialog.TimeEdit->MinValue(), 1);
    EXPECT_EQ(dialog.TimeEdit->GetValue(), 1);
    EXPECT_FALSE(dialog.crbApplyToAll->Visible());
    EXPECT_FALSE(dialog.crbApplyToAll->Enabled());
}

TEST(FormDurationTest, SetupRefusesNegativeValuesAndLaysOutByTheApplyToAllFlag)
{
    struct Case
    {
        int value;
        bool applyToAll;
        bool accepted;
        int clientHeight;
        int buttonTop;
        bool boxShown;
        int stored;
    };
    // A refused value leaves the designed layout, a hidden box and Value 0, whatever the flag. An
    // accepted one without the box takes 23 pixels off: height 109 - 23 = 86, buttons 77 - 23 =
    // 54. Zero is accepted although it is below the spin's minimum.
    const Case cases[] = {
        {-1, false, false, 109, 77, false, 0},        {-1, true, false, 109, 77, false, 0},
        {300000, false, true, 86, 54, false, 300000}, {300000, true, true, 109, 77, true, 300000},
        {0, false, true, 86, 54, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.value << (c.applyToAll ? " with" : " without") << " apply to all");
        TFormDuration dialog(nullptr);
        EXPECT_EQ(dialog.Setup(c.value, c.applyToAll), c.accepted);
        EXPECT_EQ(dialog.Value, c.stored);
        EXPECT_EQ(dialog.ClientHeight(), c.clientHeight);
        // The buttons and the separator keep their distance to the bottom edge.
        EXPECT_EQ(dialog.OkButton->Top(), c.buttonTop);
        EXPECT_EQ(dialog.CancelButton->Top(), c.buttonTop);
        EXPECT_EQ(dialog.Bevel->Top(), c.buttonTop - 11);
        EXPECT_EQ(dialog.crbApplyToAll->Visible(), c.boxShown);
        EXPECT_EQ(dialog.crbApplyToAll->Enabled(), c.boxShown);
    }
}

TEST(FormDurationTest, SetupShowsFiveMinutesInTheSpin)
{
    TFormDuration dialog(nullptr);
    // Taken before Setup, which changes the height. The outer height must shrink by the same 23
    // pixels as the client area.
    const int designedHeight = dialog.Height();
    ASSERT_TRUE(dialog.Setup(300000, false));
    // The spin counts in milliseconds: 5 * 60 * 1000 = 300000.
    EXPECT_EQ(dialog.TimeEdit->GetValue(), 300000);
    EXPECT_EQ(dialog.TimeEdit->GetMin(), 5);
    EXPECT_EQ(dialog.TimeEdit->GetSec(), 0);
    EXPECT_EQ(dialog.TimeEdit->GetTimeString(), u"00:05:00.000");
    EXPECT_EQ(dialog.Height(), designedHeight - 23);
}

TEST(FormDurationTest, OkTakesTheSpinsValueWhileCancelAndCloseKeepTheGivenOne)
{
    enum Ending
    {
        kOk,
        kCancel,
        kClose
    };
    struct Case
    {
        Ending ending;
        int result;
        int value;
    };
    // The spin is set to 65000 in every case, so only OK may bring that number into Value; the
    // other two keep the 300000 given to Setup.
    const Case cases[] = {
        {kOk, mrOk, 65000},
        {kCancel, mrCancel, 300000},
        {kClose, mrCancel, 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ending));
        TFormDuration dialog(nullptr);
        // The caller's own settings, as the chapters panel makes them.
        dialog.SetCaption(u"Interval");
        dialog.TimeEdit->SetMinValue(1000);
        ASSERT_TRUE(dialog.Setup(300000, false));
        // A second timer ends a loop that the first one failed to end.
        auto fallback = Later([&] { dialog.SetModalResult(mrAbort); }, 5000);
        auto later = Later([&] {
            dialog.TimeEdit->SetValue(65000);
            switch (c.ending) {
            case kOk:
                // The handler is called directly with the button as sender, so the handler itself
                // has to set the modal result and, for OK, take over the value.
                dialog.OkButton->OnClick(dialog.OkButton);
                break;
            case kCancel:
                dialog.CancelButton->OnClick(dialog.CancelButton);
                break;
            case kClose:
                dialog.Close();
                break;
            }
        });
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_EQ(dialog.Value, c.value);
    }
}
