#include "platform/testing/PrivateBus.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

namespace TestSupport {

PrivateBus::PrivateBus()
{
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!out) {
        return;
    }
    char line[1024];
    if (std::fgets(line, sizeof(line), out)) {
        address_ = line;
        address_.erase(address_.find_last_not_of('\n') + 1);
    }
    if (std::fgets(line, sizeof(line), out)) {
        pid_ = std::atoi(line);
    }
    ::pclose(out);
}

PrivateBus::~PrivateBus()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
    }
}

} // namespace TestSupport
