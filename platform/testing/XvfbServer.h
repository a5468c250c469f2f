#pragma once

// A private Xvfb server on a free display for tests that need a real X display (screen grabbing,
// screenshots), stopped when the object goes away.

#include <sys/types.h>

#include <string>

namespace TestSupport {

// A running Xvfb on the first free display from firstDisplay on; Display() is empty when none
// could be started. Several test processes may start one at the same time: a server that loses
// its display to another simply moves on to the next number.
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

} // namespace TestSupport
