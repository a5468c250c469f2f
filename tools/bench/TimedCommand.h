#pragma once

// For the benchmarks that measure a component against an outside command (ffmpeg) in the same
// run: runs the command from its argument vector (no shell) and answers its wall time in seconds,
// or -1 when it could not be started or failed. The command's output is passed on after the
// measurement.

#include "platform/testing/ToolRun.h"

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace Bench {

inline double TimedCommand(const std::vector<std::string>& args)
{
    const auto start = std::chrono::steady_clock::now();
    const TestSupport::ToolResult result = TestSupport::RunTool(args);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << result.out;
    std::cerr << result.err;
    return result.Succeeded() ? seconds : -1;
}

} // namespace Bench
