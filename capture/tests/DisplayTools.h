#pragma once

// What the capture tests under a private X display share: an environment value (empty when
// unset) and the options that run a tool on the display.

#include "platform/testing/ToolRun.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace CaptureTests {

inline std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

inline TestSupport::ToolOptions On(const std::string& display)
{
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + display};
    options.timeLimit = std::chrono::seconds(20);
    return options;
}

} // namespace CaptureTests
