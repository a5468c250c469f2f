#include "platform/testing/FakeLogind.h"

#include "platform/testing/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>

#include <poll.h>
#include <unistd.h>

#include <atomic>

namespace TestSupport {

namespace {

// org.freedesktop.login1.Manager's Inhibit, answered with a pipe's write end.
class Manager final : public QDBusVirtualObject
{
public:
    ~Manager() override
    {
        for (int fd : held) {
            ::close(fd);
        }
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.login1.Manager\"><method name=\"Inhibit\">"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"h\" direction=\"out\"/></method></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.member() != QLatin1String("Inhibit")) {
            return false;
        }
        std::vector<std::string> call;
        for (const QVariant& argument : message.arguments()) {
            call.push_back(argument.toString().toStdString());
        }
        calls.push_back(call);
        int ends[2];
        if (::pipe(ends) != 0) {
            connection.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("no pipe")));
            return true;
        }
        held.push_back(ends[0]);
        QDBusUnixFileDescriptor handed(ends[1]); // a copy of its own
        ::close(ends[1]);
        connection.send(message.createReply(QVariant::fromValue(handed)));
        return true;
    }

    std::vector<std::vector<std::string>> calls;
    std::vector<int> held;
};

} // namespace

struct FakeLogind::Impl
{
    PrivateBus bus;
    std::string address;
    std::string error;
    QString connectionName;
    Manager manager;
    bool ready = false;
};

FakeLogind::FakeLogind() : impl_(std::make_unique<Impl>())
{
    impl_->address = impl_->bus.Address();
    if (impl_->address.empty()) {
        impl_->error = "dbus-daemon did not start";
        return;
    }
    static std::atomic<int> made{0};
    impl_->connectionName = QStringLiteral("fake-logind-%1").arg(++made);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(impl_->address), impl_->connectionName);
    if (!bus.isConnected()) {
        impl_->error = "the private bus could not be reached";
    } else if (!bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        impl_->error = "the logind name could not be taken";
    } else if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &impl_->manager)) {
        impl_->error = "the manager object could not be registered";
    } else {
        impl_->ready = true;
    }
}

FakeLogind::~FakeLogind()
{
    if (!impl_->connectionName.isEmpty()) {
        QDBusConnection::connectToBus(QString::fromStdString(impl_->address), impl_->connectionName)
            .unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        QDBusConnection::disconnectFromBus(impl_->connectionName);
    }
}

bool FakeLogind::Ready() const
{
    return impl_->ready;
}

const std::string& FakeLogind::Error() const
{
    return impl_->error;
}

const std::string& FakeLogind::Address() const
{
    return impl_->address;
}

std::vector<std::vector<std::string>> FakeLogind::Calls() const
{
    return impl_->manager.calls;
}

bool FakeLogind::Held(size_t index) const
{
    if (index >= impl_->manager.held.size()) {
        return false;
    }
    pollfd p{impl_->manager.held[index], POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

bool FakeLogind::Announce(const std::string& signal, bool starting)
{
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                      QStringLiteral("org.freedesktop.login1.Manager"),
                                                      QString::fromStdString(signal));
    message << starting;
    return QDBusConnection::connectToBus(QString::fromStdString(impl_->address), impl_->connectionName)
        .send(message);
}

} // namespace TestSupport
