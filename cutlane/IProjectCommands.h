#pragma once

// What the main window asks of the project commands (opening a project file, closing the current
// project with its question to save, saving, the recent projects). The window works without them:
// then no project opens or saves, a close is always allowed and the "Reopen Project" menu stays
// empty. The project manager's progress reaches the window through its OnProjectProgress.

#include "platform/vcl/UnicodeString.h"

#include <vector>

class TFrameEditor;

class IProjectCommands
{
public:
    // Opens the project file into the window's timeline; false when it could not be opened (the
    // user was told why).
    virtual bool OpenProject(const UnicodeString& fileName) = 0;
    // Asks to save a changed project (Yes / No / Cancel); false when the project stays (Cancel, or
    // a failed save).
    virtual bool CloseProject() = 0;
    // Hands the manager the editor frame whose timeline projects go into; no project is current
    // afterwards.
    virtual void AttachEditor(TFrameEditor* editor) = 0;
    // The recent project files, most recent first.
    virtual std::vector<UnicodeString> RecentProjects() = 0;
    // Reopens the recent project of the index.
    virtual void ReopenProject(int index) = 0;
    // Saves the project to the path; false when it could not be saved (the user was told).
    virtual bool SaveProjectTo(const UnicodeString& path) = 0;
    // To the current project's path, or through the save dialog when there is none.
    virtual bool SaveProject() = 0;
    // Through the save dialog; false when it was cancelled or the save failed.
    virtual bool SaveProjectAs() = 0;
    // Whether the timeline or the disc menu has changes no save has written.
    virtual bool IsProjectModified() = 0;
    // When the window goes: the recent-project list is written, the autosave files and the
    // temporary file are deleted.
    virtual void ShutDown() = 0;

protected:
    ~IProjectCommands() = default;
};
