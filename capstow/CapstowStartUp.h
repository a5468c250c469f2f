#pragma once

// The start of Capstow, as the entry function runs it: one instance only (a second start asks
// the running one to come to the front), no start beside the two capture programs known to
// conflict with it, the splash window with its progress while the modules and the main window
// are made in their fixed order, the message loop, and the exit action.

#include "platform/vcl/UnicodeString.h"

#include <functional>

// Exit codes of the process.
inline constexpr int kCapstowExitNormal = 0;
inline constexpr int kCapstowExitRunning = 1;
inline constexpr int kCapstowExitNoMutex = 2;
inline constexpr int kCapstowExitFirstConflict = 3;
inline constexpr int kCapstowExitSecondConflict = 4;
// An error escaped the start or the message loop (it was shown first).
inline constexpr int kCapstowExitFailed = 5;

inline constexpr char16_t kCapstowMutexName[] = u"Capstow";
inline constexpr char16_t kCapstowMainWindowClass[] = u"TCapstowMainForm";
inline constexpr char16_t kCapstowTitle[] = u"Qiv Capstow";

// The capture programs that cannot run beside this one: the mutex each holds while it runs and
// its name for the warning.
struct ConflictingProgram
{
    const char16_t* mutexName;
    const char16_t* displayName;
};
inline constexpr ConflictingProgram kFirstConflictingProgram{u"NimbusCaptureStudioInstance",
                                                             u"Nimbus Capture Studio"};
inline constexpr ConflictingProgram kSecondConflictingProgram{u"TesselGrabberRunning", u"Tessel Grabber"};

// The warning about a conflicting program, with every "%1" replaced by its name.
UnicodeString ConflictWarningText(const UnicodeString& programName);

// What the start calls; an empty member takes the program's own behaviour.
struct CapstowStartUpCalls
{
    // Makes the main window through Application->CreateForm (hidden).
    std::function<void()> makeMainForm;
    // The main window's capture start.
    std::function<void()> initializeCapture;
    // Shows the warning about a conflicting program (the standard warning box).
    std::function<void(const UnicodeString& text)> warn;
    // Shows an error that escaped the start; the default is the program's error box.
    std::function<void(const UnicodeString& text, bool withHelp, int errorId)> showError;
    // Told each progress value after the splash shows it.
    std::function<void(int percent)> progress;
};

// Runs the whole start, the message loop and the exit action; the exit code.
int RunCapstow(const CapstowStartUpCalls& calls = {});

// The folder of the log files: the user's state folder + "orbelle/Capstow/LogFiles"
// ($XDG_STATE_HOME, ~/.local/state); empty when the state folder cannot be made.
UnicodeString GetLogFolder();
