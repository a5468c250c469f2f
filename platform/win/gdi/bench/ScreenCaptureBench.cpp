// Grabbing the whole 1920 x 1080 screen of a private Xvfb into a 32-bit DIB section, as the screen
// recorder does for every frame (BitBlt from the desktop window's DC into a kept memory DC),
// against ffmpeg's x11grab taking the same number of frames of the same display in the same run.
// ffmpeg's start-up is taken out: its time per frame is (time for all frames - time for one
// frame) / (frames - 1). Counters: ours_ms and x11grab_ms per frame, ratio (ours / x11grab; below
// 1 is faster).

#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 300;

// The display, started once for the run and stopped at its end; empty when Xvfb could not start.
const std::string& Display()
{
    static TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 210, "1920x1080x24");
    static const bool environment = [] {
        if (!server.Display().empty()) {
            setenv("DISPLAY", server.Display().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("XDG_SESSION_TYPE");
        }
        return true;
    }();
    (void)environment;
    return server.Display();
}

double X11grabSeconds(int frames)
{
    return Bench::TimedCommand({"ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-framerate",
                                "1000", "-video_size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                "-i", Display(), "-frames:v", std::to_string(frames), "-f", "null", "-"});
}

void FullScreenIntoDibVersusX11grab(benchmark::State& state)
{
    if (Display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    HDC screen = GetWindowDC(GetDesktopWindow());
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kWidth;
    bmi.bmiHeader.biHeight = kHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY | CAPTUREBLT)) {
            state.SkipWithError("BitBlt from the screen failed");
            break;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(GetDesktopWindow(), screen);
    const auto frames = static_cast<int>(state.iterations());
    const double all = X11grabSeconds(frames);
    const double one = X11grabSeconds(1);
    if (all < 0 || one < 0 || frames < 2) {
        state.SkipWithError("ffmpeg x11grab did not run");
        return;
    }
    const double reference = (all - one) / (frames - 1);
    const double perFrame = ours / frames;
    state.counters["ours_ms"] = perFrame * 1e3;
    state.counters["x11grab_ms"] = reference * 1e3;
    state.counters["ratio"] = reference > 0 ? perFrame / reference : 0;
}

} // namespace

BENCHMARK(FullScreenIntoDibVersusX11grab)
    ->UseManualTime()
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);
