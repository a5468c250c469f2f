#pragma once
// A D-Bus bus of the test's own: dbus-daemon with the session bus's rules (which start the
// accessibility bus on demand), ended with the object. Address() is empty when it did not start.

#include <sys/types.h>

#include <string>

namespace TestSupport {

class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& Address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = 0;
};

} // namespace TestSupport
