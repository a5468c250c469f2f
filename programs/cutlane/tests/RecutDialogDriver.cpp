#include "programs/cutlane/tests/RecutDialogDriver.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/WaitFor.h"

#include <chrono>
#include <cstdlib>

namespace {

// A hang guard, not a tolerance: how long a window may take to come or go before the step is
// taken to have failed. Long, since a machine whose every core is busy can keep the program
// from its first paint for a minute.
constexpr auto kGuard = std::chrono::seconds(180);

// Where a window's client area lies on the screen, as xwininfo reports it ("Absolute upper-left
// X:"); xdotool adds a framed window's offset in its frame twice.
bool ClientOrigin(const CutlaneProgram& cutlane, const std::string& window, int& x, int& y)
{
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + cutlane.Display()};
    const TestSupport::ToolResult info = TestSupport::RunTool({"xwininfo", "-id", window}, options);
    if (!info.Succeeded()) {
        return false;
    }
    const auto read = [&](const std::string& key, int& value) {
        const size_t at = info.out.find(key);
        if (at == std::string::npos) {
            return false;
        }
        value = std::atoi(info.out.c_str() + at + key.size());
        return true;
    };
    return read("Absolute upper-left X:", x) && read("Absolute upper-left Y:", y);
}

} // namespace

bool RecutDialogDriver::StartWithClips()
{
    if (!cutlane_.Ready()) {
        error_ = cutlane_.Error();
        return false;
    }
    // Two H.264/AAC clips of two seconds, mono sound as a camera's microphone gives.
    clips_.clear();
    for (const char* name : {"one", "two"}) {
        TestSupport::ClipSpec clip;
        clip.width = 320;
        clip.height = 240;
        clip.seconds = 2;
        clip.videoCodec = "libx264";
        clip.pixelFormat = "yuv420p";
        clip.audioCodec = "aac";
        clip.container = ".mp4";
        const std::string path = cutlane_.Files() + "/" + name + ".mp4";
        std::string error;
        if (!TestSupport::MakeClip(clip, path, &error)) {
            error_ = "the clip could not be made: " + error;
            return false;
        }
        clips_.push_back(path);
    }
    if (!cutlane_.Start(clips_)) {
        error_ = cutlane_.Error();
        return false;
    }
    return true;
}

bool RecutDialogDriver::Open()
{
    // The command is enabled once the timeline holds a clip; the clips given on the command line
    // may still be on their way when the window shows, so the key is pressed again, as a user
    // would, until the dialog shows or the guard ends.
    const auto end = std::chrono::steady_clock::now() + kGuard;
    dialog_.clear();
    while (dialog_.empty() && std::chrono::steady_clock::now() < end) {
        cutlane_.Keys({"ctrl+p"});
        dialog_ = cutlane_.WaitForWindow("^Recut$", std::chrono::seconds(5));
    }
    if (dialog_.empty()) {
        error_ = "the output dialog did not show";
        return false;
    }
    // The dialog is placed once it is mapped; its place is read when it stays put.
    CutlaneProgram::Geometry last{-1, -1, 0, 0};
    const bool settled = TestSupport::WaitFor(
        [&] {
            CutlaneProgram::Geometry now = cutlane_.WindowGeometry(dialog_);
            if (!ClientOrigin(cutlane_, dialog_, now.x, now.y)) {
                return false;
            }
            const bool same = now.x == last.x && now.y == last.y && now.width >= 514;
            last = now;
            return same;
        },
        kGuard);
    where_ = last;
    if (!settled) {
        error_ = "the output dialog's place could not be read";
    }
    return settled;
}

RecutDialogDriver::Point RecutDialogDriver::OnScreen(Point at) const
{
    return {where_.x + at.x, where_.y + at.y};
}

void RecutDialogDriver::Click(Point at) const
{
    const Point screen = OnScreen(at);
    cutlane_.ClickAt(screen.x, screen.y);
}

void RecutDialogDriver::Keys(const std::vector<std::string>& keys) const
{
    cutlane_.Keys(keys, dialog_);
}

bool RecutDialogDriver::WaitGone(const std::string& pattern) const
{
    return TestSupport::WaitFor([&] { return cutlane_.Windows(pattern).empty(); }, kGuard);
}

bool RecutDialogDriver::WaitClosed() const
{
    return WaitGone("^Recut$");
}

bool RecutDialogDriver::RecutAndClose(const std::string& screenshot)
{
    Click(kStartButton);
    const std::string done = cutlane_.WaitForWindow("^Information$", std::chrono::seconds(240));
    if (done.empty()) {
        const std::vector<std::string> any = cutlane_.Windows();
        error_ = "no completion box showed; the program's windows:";
        for (const std::string& id : any) {
            error_ += " \"" + cutlane_.WindowName(id) + "\"";
        }
        return false;
    }
    if (!screenshot.empty()) {
        cutlane_.Screenshot(screenshot);
    }
    // Closed as a window (neither opening the folder nor starting the burner).
    cutlane_.CloseWindow(done);
    if (!WaitGone("^Information$") || !WaitClosed()) {
        error_ = "the completion box or the dialog stayed";
        return false;
    }
    return true;
}
