#pragma once

// Real pointer input from xdotool under a private Xvfb, for the tests of the selection's windows:
// the test's event loop keeps running while xdotool works, and each call waits for what the input
// should bring about.

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/XvfbServer.h"

#include <functional>
#include <string>
#include <vector>

namespace ScreenRecTests {

inline std::string N(int v)
{
    return std::to_string(v);
}

// Runs xdotool and waits for what it should bring about (the timeout only guards against a hang:
// a busy machine may take seconds to run xdotool and deliver its input).
inline bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done,
                  int timeout = 30000)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, timeout);
    TestSupport::WaitChild(pid, 10);
    return reached;
}

// A press at (x, y), the pointer carried to (toX, toY) in steps, and the release.
inline std::vector<std::string> DragArgs(int x, int y, int toX, int toY)
{
    std::vector<std::string> args = {"mousemove", N(x), N(y), "mousedown", "1"};
    for (int step = 1; step <= 8; ++step) {
        args.insert(args.end(), {"mousemove", N(x + (toX - x) * step / 8), N(y + (toY - y) * step / 8)});
    }
    args.insert(args.end(), {"mouseup", "1"});
    return args;
}

} // namespace ScreenRecTests
