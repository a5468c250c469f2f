#pragma once

// The project commands of the main window behind its IProjectCommands seam: saving the window's
// timeline and disc menu into a project file, opening one (with the offer of its autosave file),
// closing the project with the question to save, and the recent projects of the "Reopen Project"
// menu. The project files and the recent list are the project manager's (KE::ProjectManager);
// the disc-menu frames plug in through IProjectMenuFrames and may be absent.
//
// A component of the window: it lives until the window's components are freed, after the window
// has called ShutDown. User-interface thread only.

#include "cutlane/IProjectCommands.h"
#include "cutlane/IProjectMenuFrames.h"
#include "cutlane/ProjectManager.h"

#include "platform/vcl/Classes.h"

#include <vector>

class TMainForm;

class ProjectCommands : public TComponent, public IProjectCommands, public KE::IProjectManagerEventsReceiver
{
public:
    // form is the window whose timeline, dialogs and texts are used; it also owns the commands
    // when given as owner. menu may be null.
    ProjectCommands(TComponent* owner, TMainForm& form, IProjectMenuFrames* menu);
    ~ProjectCommands() override;

    // IProjectCommands
    bool OpenProject(const UnicodeString& fileName) override;
    bool CloseProject() override;
    // Reads the recent list for the editor; no project is current afterwards.
    void AttachEditor(TFrameEditor* editor) override;
    // The paths as the menu shows them; ReopenProject's index counts in this list, so an item
    // keeps opening its path after later saves and opens reorder the manager's list.
    std::vector<UnicodeString> RecentProjects() override;
    void ReopenProject(int index) override;
    void ShutDown() override;
    bool SaveProjectTo(const UnicodeString& path) override;
    bool SaveProject() override;
    bool SaveProjectAs() override;
    bool IsProjectModified() override;

    // KE::IProjectManagerEventsReceiver: progress goes to the window's status-bar gauge.
    void OnCurrentProjectChanged(KE::ProjectManager*) override {}
    void OnProjectLoadProgress(KE::ProjectManager* manager, KE::ProjectInfo* project,
                               double percent) override;
    void OnProjectSaveProgress(KE::ProjectManager* manager, KE::ProjectInfo* project,
                               double percent) override;

private:
    // The recent-list entry of the path, taking the path's letter case, or a new project of the
    // path held in created.
    KE::ProjectInfo* ProjectFor(const UnicodeString& path, std::unique_ptr<KE::ProjectInfo>& created);
    UnicodeString Text(const char16_t* id) const;

    TMainForm& form_;
    IProjectMenuFrames* menu_;
    std::vector<UnicodeString> menuPaths_;
};
