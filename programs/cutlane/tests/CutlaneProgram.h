#pragma once

// The real Cutlane as a user meets it: the built executable started on a private X display, bare
// or under a window manager (platform/testing/WindowManager.h), with a profile of its own (HOME,
// temp and runtime folders and a registry seeded with the server registrations of the build and the
// installer's values, as an installation has them), driven with xdotool.
//
//   CutlaneProgram cutlane(GetParam());          // a display, its desktop, a fresh profile
//   ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
//   ASSERT_TRUE(cutlane.Start());                // the program, and its main window found
//   cutlane.Keys({"alt+f", "x"});                // File > Exit from the keyboard
//   EXPECT_EQ(cutlane.WaitExit(), 0);
//   CutlaneProgram::UseRegistry registry(cutlane); // this process reads the program's registry

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WindowManager.h"
#include "platform/testing/XvfbServer.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CutlaneProgram
{
public:
    explicit CutlaneProgram(TestSupport::Desktop desktop, const char* screen = "1280x900x24");
    ~CutlaneProgram();
    CutlaneProgram(const CutlaneProgram&) = delete;
    CutlaneProgram& operator=(const CutlaneProgram&) = delete;

    bool Ready() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Display() const { return server_->Display(); }
    bool Managed() const { return desktop_ && desktop_->Managed(); }
    // The profile's folders: HOME, the registry hives' folder, a folder for the test's files.
    std::string Home() const;
    std::string RegistryDir() const;
    std::string Files() const;

    // Starts the program (or another of the suite's, named by its path) with args, in the folder
    // Files() (where a file dialog opens first), and waits until its main window, titled to match
    // titlePattern (xdotool's --name) and framed (the splash is not), is mapped; false with the
    // reason in Error() otherwise.
    bool Start(const std::vector<std::string>& args = {}, const std::string& titlePattern = "Cutlane");
    // Makes the next Start run the program as that user and group, without supplementary groups
    // (through setpriv), the profile given to that user; false with the reason in Error() when
    // this process cannot switch users (it is not root, or setpriv is missing).
    bool RunAs(uid_t uid, gid_t gid);
    // Gives the next Start these "NAME=value" entries besides the profile's and, when stdoutFd is
    // not -1, that descriptor as the program's standard output.
    void SetStartExtras(std::vector<std::string> environment, int stdoutFd);
    pid_t Pid() const { return pid_; }
    // The main window's X id, as xdotool names it.
    const std::string& Window() const { return window_; }
    // Waits for the program to end; its exit code, or -1 when it did not end within seconds
    // (it is then killed).
    int WaitExit(int seconds = 120);
    bool Running() const;

    // The processes whose parent is parent and whose command is name (the programs this one
    // started: the help viewer, the screen recorder).
    static std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name);
    // The process has not ended (a zombie has).
    static bool Alive(pid_t pid);
    // The visible windows of process pid whose name matches pattern, newest last.
    std::vector<std::string> WindowsOf(pid_t pid, const std::string& pattern = ".") const;

    // xdotool with args on the display; its output.
    TestSupport::ToolResult Xdotool(const std::vector<std::string>& args) const;
    // The visible windows of the program whose name matches pattern, newest last.
    std::vector<std::string> Windows(const std::string& pattern = ".") const;
    // The program's windows whose name matches pattern, shown or not: a window counts from when
    // the program makes it until it destroys it.
    std::vector<std::string> WindowsMade(const std::string& pattern) const;
    // Waits until a visible window of the program matches pattern; its id, or empty after the
    // hang guard.
    std::string WaitForWindow(const std::string& pattern,
                              std::chrono::seconds guard = std::chrono::seconds(180)) const;
    std::string WindowName(const std::string& window) const;
    // False for a window that asks to go without a frame and title bar (a splash, a popup).
    bool Decorated(const std::string& window) const;
    // Activates window (the main window when empty) and types the keys, one chord each.
    void Keys(const std::vector<std::string>& keys, const std::string& window = {}) const;
    // A click of button at (x, y) of the screen.
    void ClickAt(int x, int y, int button = 1) const;
    // The text a triple click at (x, y) of the screen selects (the X primary selection), as a user
    // marks a message to read it elsewhere; empty when nothing was selected.
    std::string SelectedTextAt(int x, int y) const;
    // Types text into the focused edit box of window (a file dialog's name) and reads the box back
    // through the clipboard, typing again while it does not hold text: keys typed while the program
    // is busy may be lost. True once the box holds text.
    bool TypeInto(const std::string& window, const std::string& text) const;
    // The window's place on the screen and size (xdotool getwindowgeometry).
    struct Geometry
    {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry WindowGeometry(const std::string& window) const;
    // The window's client area on the screen (its own place, not its frame's), from the X server.
    Geometry ClientArea(const std::string& window) const;
    // The client area once the window has stayed in one place for a moment: a window manager
    // places a new window after it has been mapped.
    Geometry SettledClientArea(const std::string& window) const;
    // The screen's pixels in the rectangle, row by row, each 0xRRGGBB; empty when they could not be
    // read.
    std::vector<uint32_t> Pixels(int x, int y, int width, int height) const;
    // Asks the window manager (or, bare, the window itself) to close window, as its title bar's
    // close button does.
    void CloseWindow(const std::string& window) const;
    // The whole screen as a PNG kept among the test artefacts under name; false when it failed.
    bool Screenshot(const std::string& name) const;
    // Where Screenshot(name) kept its picture.
    static std::string ScreenshotPath(const std::string& name);
    // The colours (0xRRGGBB) of a rectangle of a kept screenshot, row by row; empty when it could
    // not be read.
    static std::vector<uint32_t> Pixels(const std::string& name, int x, int y, int width, int height);

    // Points this process's registry at the program's for as long as it lives.
    class UseRegistry
    {
    public:
        explicit UseRegistry(const CutlaneProgram& program);
        ~UseRegistry();
        UseRegistry(const UseRegistry&) = delete;
        UseRegistry& operator=(const UseRegistry&) = delete;

    private:
        std::optional<std::string> saved_;
    };

private:
    TestSupport::ToolOptions On() const;

    std::unique_ptr<TestSupport::ScratchFolder> profile_;
    std::unique_ptr<TestSupport::XvfbServer> server_;
    std::unique_ptr<TestSupport::DesktopSession> desktop_;
    pid_t pid_ = -1;
    std::optional<std::pair<uid_t, gid_t>> runAs_;
    std::vector<std::string> extraEnvironment_;
    int stdoutFd_ = -1;
    std::string window_;
    std::string error_;
};
