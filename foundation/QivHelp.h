#pragma once

// The programs' help access: process-wide state through which every window opens help, either a
// page of the local help file in the suite's help viewer or a page of the online help in the
// desktop's browser. The main window initialises it at start-up from the registry and releases
// it in its destructor; the editor and the capture program share it.
//
// Help types: 0 the help file at its start page whatever the topic; 1 the topic; 2 the topic, or
// the help file's page "::/NoConnection.htm" when the online-help address cannot be reached; 3
// as 2, and ShowOnSite opens the online page.
//
// The viewer started last is kept by its process handle, never by its process id: an id may name
// another process once the viewer has ended, a handle keeps naming the viewer.
// User-interface thread only; the state is not locked.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

using QivHelpType = int;

namespace QivHelp {

void Initialize(const UnicodeString& helpFile, QivHelpType type);
// Ends the viewer started last, if any, and forgets it; a viewer that already ended is only
// forgotten.
void Deinitialize();
// Starts the viewer for the topic (ending the one started before) without waiting; false when the
// viewer or the help file is missing, or the viewer cannot be started.
bool Show(const UnicodeString& topic);
// Type 3 only: when the online-help address can be reached, opens "<address>[/<language>]<page>"
// in the browser; true when the shell reports success.
bool ShowOnSite(HWND owner, const UnicodeString& language, const UnicodeString& page);
UnicodeString GetPath();
QivHelpType GetHelpType();

// The online-help address (a setting; the suite's help site unless set).
UnicodeString GetSiteAddress();
void SetSiteAddress(const UnicodeString& address);

// The process handle of the viewer started last and not yet ended here; null when none.
HANDLE ViewerProcess();

// The language word of the online help for a language number of the translation pack: "de" for
// 3, "fr" for 4, "es" for 5, "it" for 6, empty for every other.
UnicodeString SiteLanguage(int language);

} // namespace QivHelp
