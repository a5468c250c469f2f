// The end of the session from logind: a private bus stands in for the system bus, and a fake
// logind on it hands out a pipe as the delay inhibitor and announces the shutdown. The forms are
// told while the inhibitor is still held, and it is let go after.

#include "platform/vcl/SessionEnd.h"

#include "platform/vcl/Forms.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/FakeLogind.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A form that notes the end-of-session messages it gets, and whether the inhibitor was still
// held when each came.
class NotingForm : public TForm
{
public:
    NotingForm(const TestSupport::FakeLogind& logind) : TForm(nullptr), logind_(logind) {}

    std::vector<std::pair<UINT, WPARAM>> heard;
    std::vector<bool> heldThen;

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_QUERYENDSESSION || Message.Msg == WM_ENDSESSION) {
            heard.emplace_back(Message.Msg, Message.WParam);
            const size_t calls = logind_.Calls().size();
            heldThen.push_back(calls > 0 && logind_.Held(calls - 1));
            Message.Result = TRUE;
            return;
        }
        TForm::WndProc(Message);
    }

private:
    const TestSupport::FakeLogind& logind_;
};

TEST(SessionEnd, LogindsShutdownReachesTheFormsWhileTheDelayInhibitorIsHeld)
{
    TestSupport::FakeLogind logind;
    ASSERT_TRUE(logind.Ready()) << logind.Error();

    NotingForm form(logind);
    form.Show();
    setenv("ORBELLE_LOGIND_BUS", logind.Address().c_str(), 1);
    Platform::WatchSessionEnd();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !logind.Calls().empty(); }));
    ASSERT_EQ(logind.Calls()[0].size(), 4u);
    EXPECT_EQ(logind.Calls()[0][0], "shutdown:sleep");
    EXPECT_EQ(logind.Calls()[0][3], "delay");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return logind.Held(0); })) << "the inhibitor is kept";

    auto announce = [&](const char* name, bool starting) { ASSERT_TRUE(logind.Announce(name, starting)); };
    announce("PrepareForShutdown", true);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return form.heard.size() == 2; }));
    EXPECT_EQ(form.heard[0].first, WM_QUERYENDSESSION);
    EXPECT_EQ(form.heard[1].first, WM_ENDSESSION);
    EXPECT_EQ(form.heard[1].second, WPARAM(TRUE)) << "a shutdown cannot be refused";
    EXPECT_EQ(form.heldThen, (std::vector<bool>{true, true})) << "the shutdown waits for the forms";
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !logind.Held(0); })) << "the inhibitor is let go after";

    // A shutdown called off takes a new inhibitor; a suspend lets it go and takes it again after.
    announce("PrepareForShutdown", false);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return logind.Calls().size() == 2 && logind.Held(1); }));
    announce("PrepareForSleep", true);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !logind.Held(1); }));
    announce("PrepareForSleep", false);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return logind.Calls().size() == 3 && logind.Held(2); }));
    EXPECT_EQ(form.heard.size(), 2u) << "a suspend ends no session";
    unsetenv("ORBELLE_LOGIND_BUS");
}

} // namespace
