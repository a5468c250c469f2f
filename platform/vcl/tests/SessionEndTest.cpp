// The end of the session from logind: a private bus stands in for the system bus, and a fake
// logind on it hands out a pipe as the delay inhibitor and announces the shutdown. The forms are
// told while the inhibitor is still held, and it is let go after.

#include "platform/vcl/SessionEnd.h"

#include "platform/vcl/Forms.h"

#include "platform/testing/EventPump.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// org.freedesktop.login1.Manager's Inhibit: each call gets the write end of a new pipe, whose
// read end tells the test whether the caller still holds it.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogind() override
    {
        for (int fd : held) {
            ::close(fd);
        }
    }

    // Whether the caller still holds the inhibitor of call `index`.
    bool Held(size_t index) const
    {
        pollfd p{held.at(index), POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }

    std::vector<QStringList> calls;
    std::vector<int> held;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode)
    {
        calls.push_back({what, who, why, mode});
        int ends[2];
        if (::pipe(ends) != 0) {
            return {};
        }
        held.push_back(ends[0]);
        QDBusUnixFileDescriptor handed(ends[1]); // a copy of its own
        ::close(ends[1]);
        return handed;
    }
};

// A form that notes the end-of-session messages it gets, and whether the inhibitor was still
// held when each came.
class NotingForm : public TForm
{
public:
    NotingForm(const FakeLogind& logind) : TForm(nullptr), logind_(logind) {}

    std::vector<std::pair<UINT, WPARAM>> heard;
    std::vector<bool> heldThen;

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_QUERYENDSESSION || Message.Msg == WM_ENDSESSION) {
            heard.emplace_back(Message.Msg, Message.WParam);
            heldThen.push_back(!logind_.held.empty() && logind_.Held(logind_.held.size() - 1));
            Message.Result = TRUE;
            return;
        }
        TForm::WndProc(Message);
    }

private:
    const FakeLogind& logind_;
};

// A private bus: dbus-daemon with the session bus's rules, ended with the test.
class PrivateBus
{
public:
    PrivateBus()
    {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!out) {
            return;
        }
        char line[1024];
        if (std::fgets(line, sizeof(line), out)) {
            address = line;
            address.erase(address.find_last_not_of("\n") + 1);
        }
        if (std::fgets(line, sizeof(line), out)) {
            pid_ = std::atoi(line);
        }
        ::pclose(out);
    }
    ~PrivateBus()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
        }
    }

    std::string address;

private:
    pid_t pid_ = 0;
};

TEST(SessionEnd, LogindsShutdownReachesTheFormsWhileTheDelayInhibitorIsHeld)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
    QDBusConnection fakeBus =
        QDBusConnection::connectToBus(QString::fromStdString(bus.address), "fake-logind");
    ASSERT_TRUE(fakeBus.isConnected());
    FakeLogind logind;
    ASSERT_TRUE(fakeBus.registerService("org.freedesktop.login1"));
    ASSERT_TRUE(fakeBus.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots));

    NotingForm form(logind);
    form.Show();
    setenv("ORBELLE_LOGIND_BUS", bus.address.c_str(), 1);
    Platform::WatchSessionEnd();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !logind.calls.empty(); }));
    EXPECT_EQ(logind.calls[0][0], "shutdown:sleep");
    EXPECT_EQ(logind.calls[0][3], "delay");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return logind.Held(0); })) << "the inhibitor is kept";

    auto announce = [&](const char* name, bool starting) {
        QDBusMessage signal =
            QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", name);
        signal << starting;
        ASSERT_TRUE(fakeBus.send(signal));
    };
    announce("PrepareForShutdown", true);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return form.heard.size() == 2; }));
    EXPECT_EQ(form.heard[0].first, WM_QUERYENDSESSION);
    EXPECT_EQ(form.heard[1].first, WM_ENDSESSION);
    EXPECT_EQ(form.heard[1].second, WPARAM(TRUE)) << "a shutdown cannot be refused";
    EXPECT_EQ(form.heldThen, (std::vector<bool>{true, true})) << "the shutdown waits for the forms";
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !logind.Held(0); })) << "the inhibitor is let go after";

    // A shutdown called off takes a new inhibitor; a suspend lets it go and takes it again after.
    announce("PrepareForShutdown", false);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return logind.calls.size() == 2 && logind.Held(1); }));
    announce("PrepareForSleep", true);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !logind.Held(1); }));
    announce("PrepareForSleep", false);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return logind.calls.size() == 3 && logind.Held(2); }));
    EXPECT_EQ(form.heard.size(), 2u) << "a suspend ends no session";
    unsetenv("ORBELLE_LOGIND_BUS");
}

} // namespace

#include "SessionEndTest.moc"
