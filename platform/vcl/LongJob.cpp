#include "platform/vcl/LongJob.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace Platform {

namespace {

QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QDBusConnection SystemBus()
{
    const char* address = std::getenv("ORBELLE_LOGIND_BUS");
    return address && *address
               ? QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("orbelle-logind"))
               : QDBusConnection::systemBus();
}

} // namespace

// What a job holds; shared with the pending answers, which may come after the job has ended.
class LongJob::Holder
{
public:
    Holder(const QString& program, const QString& why) : program_(program), why_(why) {}
    ~Holder() { LetGo(); }

    void Take(const std::shared_ptr<Holder>& self)
    {
        QDBusConnection bus = SystemBus();
        if (!bus.isConnected()) {
            TakeScreenSaver(self);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << QStringLiteral("idle:sleep") << program_ << why_ << QStringLiteral("block");
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
        std::weak_ptr<Holder> weak = self;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [weak](QDBusPendingCallWatcher* w) {
                             QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
                             w->deleteLater();
                             const std::shared_ptr<Holder> holder = weak.lock();
                             if (!holder || holder->ended_) {
                                 return; // the descriptor of the reply closes with it
                             }
                             if (reply.isValid() && reply.value().isValid()) {
                                 holder->fd_ = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                             } else {
                                 holder->TakeScreenSaver(holder);
                             }
                         });
    }

    void LetGo()
    {
        ended_ = true;
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (cookie_ != 0 && QCoreApplication::instance()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
            call << cookie_;
            QDBusConnection::sessionBus().asyncCall(call);
            cookie_ = 0;
        }
    }

    void Notify(const QString& summary, const QString& body) const
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        const QString entry = QStringLiteral("com.orbelle.") + program_;
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), entry);
        call << program_ << 0u << entry << summary << body << QStringList() << hints << -1;
        bus.asyncCall(call);
    }

private:
    void TakeScreenSaver(const std::shared_ptr<Holder>& self)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || ended_) {
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
        call << program_ << why_;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
        std::weak_ptr<Holder> weak = self;
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, watcher, [weak](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                const std::shared_ptr<Holder> holder = weak.lock();
                if (!reply.isValid()) {
                    return;
                }
                if (!holder || holder->ended_) {
                    // Ended before the answer came: the cookie is given back at once.
                    QDBusMessage back = QDBusMessage::createMethodCall(
                        QStringLiteral("org.freedesktop.ScreenSaver"),
                        QStringLiteral("/org/freedesktop/ScreenSaver"),
                        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
                    back << reply.value();
                    QDBusConnection::sessionBus().asyncCall(back);
                    return;
                }
                holder->cookie_ = reply.value();
            });
    }

    QString program_;
    QString why_;
    int fd_ = -1;
    uint cookie_ = 0;
    bool ended_ = false;
};

LongJob::LongJob(const std::u16string& program, const std::u16string& why)
{
    if (!QCoreApplication::instance()) {
        return;
    }
    holder_ = std::make_shared<Holder>(Q(program), Q(why));
    holder_->Take(holder_);
}

LongJob::~LongJob() = default;

void LongJob::Finished(const std::u16string& summary, const std::u16string& body)
{
    if (!holder_) {
        return;
    }
    holder_->LetGo();
    if (MainWindowOutOfSight()) {
        holder_->Notify(Q(summary), Q(body));
    }
    holder_.reset();
}

bool MainWindowOutOfSight()
{
    TCustomForm* form = Application ? Application->MainForm() : nullptr;
    if (!form) {
        return false;
    }
    return !form->Visible() || form->WindowState() == wsMinimized || IsIconic(form->Handle());
}

} // namespace Platform
