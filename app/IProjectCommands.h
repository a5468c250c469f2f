#pragma once

// What the main window asks of the project commands (opening a project file, closing the current
// project with its question to save). The window works without them: then no project opens and a
// close is always allowed.

#include "platform/vcl/UnicodeString.h"

class IProjectCommands
{
public:
    // Opens the project file into the window's timeline; false when it could not be opened (the
    // user was told why).
    virtual bool OpenProject(const UnicodeString& fileName) = 0;
    // Asks to save a changed project (Yes / No / Cancel); false when the project stays (Cancel, or
    // a failed save).
    virtual bool CloseProject() = 0;

protected:
    ~IProjectCommands() = default;
};
