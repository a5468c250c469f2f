#pragma once

// A private Xvfb server on a free display for tests that need a real X display (screen grabbing,
// screenshots), stopped when the object goes away; running one test of this executable as a child
// on such a display, and xdotool for the real input those tests send.

#include <sys/types.h>

#include <string>
#include <vector>

namespace TestSupport {

// A running Xvfb on the first free display from firstDisplay on; Display() is empty when none
// could be started. Several test processes may start one at the same time: a server that loses
// its display to another simply moves on to the next number. The server keeps its state while no
// client is connected (it does not reset), so what one client set stays for the next, and it never
// repeats a key held down. Once it runs, its pointer rests at (1, 1) (with xdotool installed).
class XvfbServer
{
public:
    XvfbServer(const std::string& program, int firstDisplay, const char* screen);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Runs the test of this executable that filter names as a child on a private Xvfb of the given
// screen ("WIDTHxHEIGHTxDEPTH"; several separated by blanks are X screens 0, 1 ...; displays from
// firstDisplay on), with DISPLAY and
// QT_QPA_PLATFORM=xcb added to the "NAME=value" entries of env, and waits for it at most seconds
// (a hang guard: never less than 300).
// The child's exit code; -1 (after reporting a test failure) when Xvfb or the child did not start.
int RunChildOnXvfb(const std::string& filter, const std::vector<std::string>& env,
                   const char* screen = "1024x768x24", int seconds = 90, int firstDisplay = 90);

// Starts xdotool with args (and the extra "NAME=value" environment entries) without waiting for
// it, so the caller's event loop keeps running while it sends its input; its pid, or -1 when
// xdotool is not installed or did not start.
pid_t StartXdotool(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});

} // namespace TestSupport
