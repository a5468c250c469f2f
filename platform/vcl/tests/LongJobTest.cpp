// A long job over a private bus that stands in for both the system and the session bus, with a
// fake logind and a fake notification server on it: the idle and sleep inhibitor is held while the
// job runs and let go when it ends, and a notification comes only when the main window is out of
// sight at the end.

#include "platform/vcl/LongJob.h"

#include "platform/vcl/Forms.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// org.freedesktop.login1.Manager's Inhibit: each call gets the write end of a new pipe, whose read
// end tells whether the caller still holds it.
class JobLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~JobLogind() override
    {
        for (int fd : held) {
            ::close(fd);
        }
    }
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
        QDBusUnixFileDescriptor handed(ends[1]);
        ::close(ends[1]);
        return handed;
    }
};

// org.freedesktop.Notifications's Notify: the summaries, bodies and desktop entries it was given.
class JobNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::vector<QStringList> shown;

public slots:
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int)
    {
        shown.push_back({app, icon, summary, body, hints.value("desktop-entry").toString()});
        return static_cast<uint>(shown.size());
    }
};

TEST(LongJob, TheInhibitorLastsAsLongAsTheJobAndTheEndIsToldWhenTheWindowIsHidden)
{
    TestSupport::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    // Both buses are the private one; set before the session bus is first used.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    setenv("ORBELLE_LOGIND_BUS", bus.Address().c_str(), 1);
    Application->Initialize();
    QDBusConnection fakeBus =
        QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "fake-services");
    ASSERT_TRUE(fakeBus.isConnected());
    JobLogind logind;
    JobNotifications notifications;
    ASSERT_TRUE(fakeBus.registerService("org.freedesktop.login1"));
    ASSERT_TRUE(fakeBus.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fakeBus.registerService("org.freedesktop.Notifications"));
    ASSERT_TRUE(fakeBus.registerObject("/org/freedesktop/Notifications", &notifications,
                                       QDBusConnection::ExportAllSlots));

    TForm window(nullptr);
    Application->SetMainForm(&window);
    window.Show();
    const struct
    {
        bool hidden;
        bool minimised;
        const char16_t* summary;
    } cases[] = {{false, false, u"in sight"}, {true, false, u"hidden"}, {false, true, u"minimised"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "hidden " << c.hidden << ", minimised " << c.minimised);
        window.Show();
        window.SetWindowState(wsNormal);
        {
            Platform::LongJob job(u"Cutlane", u"Recut into a file");
            ASSERT_TRUE(TestSupport::PumpUntil([&] {
                return logind.calls.size() == i + 1 && logind.Held(i);
            })) << "no inhibitor was taken";
            EXPECT_EQ(logind.calls[i], (QStringList{"idle:sleep", "Cutlane", "Recut into a file", "block"}));
            if (c.hidden) {
                window.Hide();
            }
            if (c.minimised) {
                window.SetWindowState(wsMinimized);
            }
            job.Finished(c.summary, u"clip.mp4 is ready.");
            EXPECT_TRUE(TestSupport::PumpUntil([&] { return !logind.Held(i); }))
                << "the inhibitor outlived the job";
        }
    }
    // The notifications come in the order they were sent, over one connection: once the last has
    // come, one for the job that ended in sight would have come before it.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return notifications.shown.size() >= 2; }));
    ASSERT_EQ(notifications.shown.size(), 2u);
    EXPECT_EQ(notifications.shown[0], (QStringList{"Cutlane", "com.orbelle.Cutlane", "hidden",
                                                   "clip.mp4 is ready.", "com.orbelle.Cutlane"}));
    EXPECT_EQ(notifications.shown[1][2], "minimised");

    // A job that goes without Finished lets the inhibitor go as well, and tells nothing.
    {
        Platform::LongJob job(u"Platterly", u"Burning a disc");
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return logind.calls.size() == 4 && logind.Held(3); }));
    }
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !logind.Held(3); }));
    EXPECT_EQ(notifications.shown.size(), 2u);
    Application->SetMainForm(nullptr);
    unsetenv("ORBELLE_LOGIND_BUS");
}

} // namespace

#include "LongJobTest.moc"
