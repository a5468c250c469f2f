// The end of the session: the session manager's commit-data request and logind's shutdown
// signal, both delivered to the forms as the end-of-session messages.

#include "platform/vcl/SessionEnd.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QObject>
#include <QSessionManager>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

const char* const kService = "org.freedesktop.login1";
const char* const kPath = "/org/freedesktop/login1";
const char* const kManager = "org.freedesktop.login1.Manager";

// Holds the delay inhibitor and ends the session when logind is about to shut down.
class LogindWatch : public QObject
{
    Q_OBJECT

public:
    explicit LogindWatch(const QDBusConnection& bus) : QObject(QCoreApplication::instance()), bus_(bus)
    {
        bus_.connect(kService, kPath, kManager, "PrepareForShutdown", this, SLOT(PrepareForShutdown(bool)));
        bus_.connect(kService, kPath, kManager, "PrepareForSleep", this, SLOT(PrepareForSleep(bool)));
        TakeInhibitor();
    }
    ~LogindWatch() override { LetGo(); }

public slots:
    void PrepareForShutdown(bool starting)
    {
        if (!starting) {
            TakeInhibitor(); // the shutdown was called off
            return;
        }
        Platform::EndSession(false);
        LetGo();
    }

    void PrepareForSleep(bool starting)
    {
        if (starting) {
            LetGo(); // nothing is closed for a suspend: it is not held back
        } else {
            TakeInhibitor();
        }
    }

private:
    // Asks for the inhibitor without waiting: the answer comes through the event loop.
    void TakeInhibitor()
    {
        if (fd_ >= 0 || asking_) {
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, "Inhibit");
        const QString who = QCoreApplication::applicationName().isEmpty()
                                ? QStringLiteral("Orbelle")
                                : QCoreApplication::applicationName();
        call << QStringLiteral("shutdown:sleep") << who
             << QStringLiteral("A running recording is closed and kept") << QStringLiteral("delay");
        asking_ = true;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            asking_ = false;
            QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
            w->deleteLater();
            if (reply.isValid() && reply.value().isValid() && fd_ < 0) {
                fd_ = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
            }
        });
    }

    void LetGo()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    QDBusConnection bus_;
    int fd_ = -1;
    bool asking_ = false;
};

} // namespace

namespace Platform {

bool EndSession(bool canCancel)
{
    std::vector<HWND> windows;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        if (TCustomForm* form = Screen->Forms(i)) {
            windows.push_back(form->Handle());
        }
    }
    bool ends = true;
    for (HWND window : windows) {
        if (IsWindow(window) && SendMessageW(window, WM_QUERYENDSESSION, 0, 0) == 0) {
            ends = false;
        }
    }
    ends = ends || !canCancel;
    for (HWND window : windows) {
        if (IsWindow(window)) {
            SendMessageW(window, WM_ENDSESSION, ends ? TRUE : FALSE, 0);
        }
    }
    return ends;
}

void WatchSessionEnd()
{
    static bool started = false;
    if (started || !QCoreApplication::instance()) {
        return;
    }
    started = true;
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager& manager) {
            if (!EndSession(manager.allowsInteraction())) {
                manager.cancel();
            }
        });
    }
    const char* address = std::getenv("ORBELLE_LOGIND_BUS");
    QDBusConnection bus =
        address && *address
            ? QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("orbelle-logind"))
            : QDBusConnection::systemBus();
    if (bus.isConnected()) {
        new LogindWatch(bus);
    }
}

} // namespace Platform

#include "SessionEnd.moc"
