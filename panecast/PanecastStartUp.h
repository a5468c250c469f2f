#pragma once

// The start-up of Panecast: the help and log switches, one running copy (a second start wakes
// the first), the modules and windows in their order, the message loop, and the log folder
// opened in the shell after a logged run.

#include "platform/vcl/Messages.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinConsole.h"

#include <functional>
#include <vector>

// Set by the log switch; the main window turns the grabber's own log on with it.
extern bool LogRequested;

// The window message the running copy is woken with (application range + 111).
inline constexpr unsigned WakeUpMessage = WM_APP + 111;
inline constexpr char16_t ApplicationTitle[] = u"Qiv Panecast";
inline constexpr char16_t MainWindowClass[] = u"TFormQIVPCMain";
inline constexpr char16_t PanecastHelpText[] =
    u"Qiv Panecast\r\n\r\nUsage:\r\n\tPanecast.exe -log\r\n\tPanecast.exe "
    u"/log\r\n\r\nKeys:\r\n\tlog - create log file.\r\n\r\nPress Esc, "
    u"Enter or Space to exit...";

// The program's arguments (without the program's name), as the start-up was given them.
const std::vector<UnicodeString>& PanecastArguments();
void SetPanecastArguments(const std::vector<UnicodeString>& arguments);

// Reads the help and log switches; only a lone argument is looked at. Nothing is done when
// either pointer is null.
void ParseCommandLine(const std::vector<UnicodeString>& arguments, bool* help, bool* log);

// Whether the help screen ends after a read of the console: Enter ends it only when a read gave
// its key-down record; Esc and Space end it on the character of the last record read, whatever
// the record's kind and whether the key went down or up.
bool HelpKeyCloses(bool readSucceeded, const INPUT_RECORD& last);

// The log folder in the user's state folder ("$XDG_STATE_HOME/orbelle/Panecast/"), not made here;
// empty when the user has no state folder.
UnicodeString PanecastLogFolder();

// A line for the program's log: always to the debugger output, and with the log switch also
// appended to "Panecast.log" in the log folder, so an event nobody watched is still on record.
void PanecastLog(const UnicodeString& line);

// The whole run; makeForms creates the program's windows once the modules exist. The exit code:
// 0 for help, a second copy and a normal run; 1 when the start-up failed before the message
// loop could run.
int RunPanecast(const std::vector<UnicodeString>& arguments, const std::function<void()>& makeForms);
