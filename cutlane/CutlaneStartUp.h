#pragma once

// The start of Cutlane, as the entry function runs it: COM for the user-interface thread, the
// named mutex "QIVMEDIA" (a second instance runs all the same), the splash window, the global
// data modules in their fixed order, the first-run video output default, the main window, and the
// message loop until the main window closes.

#include <functional>

// Creates the main window, hidden, owned by the application (it must be the first form made
// through Application->CreateForm, so it becomes the main window).
using MainFormMaker = std::function<void()>;

// Runs the whole start and the message loop. An exception on the way is shown with the
// application's exception display; the result is then 1 (0 after a normal end).
int RunCutlane(const MainFormMaker& makeMainForm);

// The first-run default: when HKEY_CURRENT_USER Software\Orbelle\Cutlane\ has no "Settings\"
// subkey (the settings were never saved) and the system prefers the video buffer, a missing
// common "VideoOutputMethod" becomes 1. An existing value is never changed.
void WriteFirstRunDefault();
