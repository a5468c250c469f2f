#pragma once

// What Capstow's window needs of the program before a test makes it: the language and utility
// modules (made once per process), no command-line arguments and none of the later units' hooks.

#include "capstow/CapstowMainFormHooks.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/XUQivUseful.h"

#include "foundation/TLanguageData.h"

#include "platform/vcl/Forms.h"

namespace CaptureTests {

inline void StartCapstowModules()
{
    if (!LanguageData) {
        Application->CreateForm(LanguageData);
    }
    if (!XUQivUseful) {
        Application->CreateForm(XUQivUseful);
    }
    CapstowArguments().clear();
    GetCapstowMainFormHooks() = {};
}

} // namespace CaptureTests
