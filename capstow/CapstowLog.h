// What Capstow's main-window units and companion programs share: the log line and the kinds and
// results of the program's message box.

#pragma once

#include "capture/XUQivUseful.h"

#include "platform/vcl/UnicodeString.h"

namespace CapstowLog {

// Kinds of the message box: the icon it shows.
constexpr int kMessageKindWarning = 0;
constexpr int kMessageKindError = 1;
constexpr int kMessageKindInformation = 2;
constexpr int kMessageKindConfirmation = 3;

// Results of the extended message box's custom buttons, one per caption in order.
constexpr int kFirstCustomResult = 20;
constexpr int kSecondCustomResult = 21;

// A line in the program's log, when the log module is up.
inline void Log(const UnicodeString& line)
{
    if (XUQivUseful) {
        XUQivUseful->AddLog(line);
    }
}

} // namespace CapstowLog
