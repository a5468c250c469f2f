#pragma once

// The help viewer: the suite's program `orbelle-help`, which stands in for the system's HTML Help
// viewer (hh.exe), and the calls that start and end it.
//
// - The viewer sits beside the programs (the folder of the running program, else the bin folder
//   of the installation or build tree this library belongs to). It takes one argument, a help
//   file with an optional topic: "<file>[::/<page>]", also written as a help link
//   "mk:@MSITStore:<file>::/<page>". ShellExecuteW opens such links with the viewer.
// - One viewer runs per user: a viewer that starts ends the one started before. The running
//   viewer holds a lock on a file of the user's runtime folder that names its process.

#include "platform/win/Export.h"

#include <string>
#include <string_view>

namespace Platform {

// The viewer's full path; empty when it cannot be found.
PLATFORM_API std::u16string HelpViewerPath();

// The viewer's argument for an hh.exe command line: "<path>\hh.exe <file>[::topic]" as a program
// builds it for CreateProcess (the rest of the line after the program is the argument, quoted
// or not), or a help link "mk:@MSITStore:<file>::/<page>". A line whose first word is not hh.exe
// is taken as the argument whole.
PLATFORM_API std::u16string HelpViewerArgument(std::u16string_view commandLine);

// Starts the viewer for an hh.exe command line (above) without waiting, from an argument vector;
// true when it started. The viewer then ends the one that was running.
PLATFORM_API bool StartHelpViewer(std::u16string_view commandLine);

// Ends the user's running viewer, if any (as terminating the process started last would); true
// when one was running. Returns once it has ended, or after five seconds.
PLATFORM_API bool EndHelpViewer();

// For the viewer itself: ends the running viewer and takes its place, holding the lock for the
// life of the process. False when no place could be taken (no runtime folder, or the other
// viewer would not end within five seconds); the viewer then runs anyway.
PLATFORM_API bool ClaimHelpViewer();

} // namespace Platform
