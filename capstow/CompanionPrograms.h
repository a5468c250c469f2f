#pragma once

// The capture history's top buttons hand the captured files to the suite's companion programs:
// Edit, Convert, Trim, Upload, Burn and Play. The installer names each program under the
// program's HKEY_LOCAL_MACHINE key, subkey "AdvButtons": for button n the values "Button_<n>_Registry"
// (the program's own key, whose "PathToExe" is its program file), "Button_<n>_ProgramName" and
// "Button_<n>_Web" (its download page). A program that is installed is started through the shell;
// one that is missing is offered for download when it has a web page. User-interface thread only.

#include "capstow/CaptureHistoryManager.h"

#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <functional>

// What starting a companion program needs of the main window.
struct CompanionProgramHost
{
    // The translation of a string id of the window's store.
    std::function<UnicodeString(const UnicodeString& Id)> Translate;
    // Before the video editor takes over the films: the window goes away and the program ends,
    // handing the captured files back.
    std::function<void()> HideWindow;
    std::function<void()> CloseWindow;
};

// For "ProgramExeName" the program file: "PathToExe" of the key the button's "_Registry" value
// names; for any other name v the button's "Button_<n>_<v>" value. Empty when missing.
UnicodeString ReadCompanionValue(int32_t Button, const UnicodeString& ValueName);

// True for an http or https address (any letter case): the only links the program opens, since a
// stored value could otherwise name any program or document.
bool IsWebAddress(const UnicodeString& Link);
// The link with "utm_campaign=<publisher>" appended when HKEY_LOCAL_MACHINE "Software\Orbelle\"
// holds a non-empty "Publisher"; unchanged otherwise.
UnicodeString AddCampaignParameter(const UnicodeString& Link);
// A link on the maker's web domain gets the program's "SRC" parameter, ended by "_CL" when the
// suite's video editor is installed; other links are unchanged.
UnicodeString AddSourceTag(const UnicodeString& Link);

// The handler of top button n. The video editor ("Video" and "Editor" in its name) gets every
// film after the user agreed to close Capstow; any other program gets the current page's film
// and Capstow keeps running. A missing program is offered for download from its page, which is
// opened only when it is an http or https address.
void RunCompanionProgram(const CaptureHistoryManager& History, int32_t Button,
                         const CompanionProgramHost& Host);
