#pragma once

// A long job of a program (a capture, a recording, a recut, a burn) for as long as a LongJob
// object lives:
// - the machine neither goes idle nor to sleep: an inhibitor of systemd-logind ("idle:sleep",
//   mode "block") on the system bus, held as the file descriptor logind hands out and let go when
//   the job ends; where no logind answers, the session's screen saver is inhibited instead
//   (org.freedesktop.ScreenSaver's Inhibit, its cookie given back with UnInhibit);
// - when the job ends (Finished) while the application's main window is hidden or minimised, a
//   desktop notification (org.freedesktop.Notifications) tells the user, naming the program's
//   desktop entry so the desktop shows its icon.
// The calls never wait: answers come through the event loop, and without a bus nothing happens.
//
// ORBELLE_LOGIND_BUS, when set, is the D-Bus address that stands in for the system bus (tests run
// a private bus with a fake logind on it); the session bus is DBUS_SESSION_BUS_ADDRESS's.

#include "platform/win/Export.h"

#include <memory>
#include <string>

namespace Platform {

class PLATFORM_API LongJob
{
public:
    // program: the program's name ("Cutlane"), also its desktop entry "com.orbelle.<program>";
    // why: what runs ("Recording the screen"), shown by the system as the inhibitor's reason.
    LongJob(const std::u16string& program, const std::u16string& why);
    ~LongJob();
    LongJob(const LongJob&) = delete;
    LongJob& operator=(const LongJob&) = delete;

    // The job has ended: the inhibitor goes, and a notification with summary and body shows
    // when the main window is out of sight. Once; the destructor alone lets the inhibitor go.
    void Finished(const std::u16string& summary, const std::u16string& body);

private:
    class Holder;
    std::shared_ptr<Holder> holder_;
};

// Whether the application's main window is out of the user's sight (hidden or minimised), as the
// notification of a finished job asks.
PLATFORM_API bool MainWindowOutOfSight();

} // namespace Platform
