#pragma once

// For the benchmarks that read the screen: their main runs them on the display DISPLAY names, or
// on a 1920x1080 Xvfb of their own when none is set (DISPLAY then names it), with the build tree's
// registry holding the servers as the test runner's does. ScreenName() is the display read.

#include "platform/com/ComRuntime.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace Bench {

inline std::string& ScreenName()
{
    static std::string display;
    return display;
}

// Runs the benchmarks of this executable; number is the display number of the Xvfb it starts,
// ready what is to be made once the display is there.
inline int RunOnScreen(int argc, char** argv, int number, const std::function<void()>& ready = {})
{
    setenv("ORBELLE_REGISTRY_DIR", ORBELLE_BUILD_DIR "/registry", 0);
    std::unique_ptr<TestSupport::XvfbServer> server;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        ScreenName() = display;
    } else {
        server = std::make_unique<TestSupport::XvfbServer>(TestSupport::FindProgram("Xvfb"), number,
                                                           "1920x1080x24");
        ScreenName() = server->Display();
        setenv("DISPLAY", ScreenName().c_str(), 1);
    }
    if (ready) {
        ready();
    }
    CoInitialize(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CoUninitialize();
    return 0;
}

} // namespace Bench
