#pragma once

// The process-wide project manager: the current project, the recently used projects (at most five,
// most recent first) kept in the registry under the program's "Project" key as "Project_0" ..
// "Project_4", and the dispatcher that reports changes and the progress of loading and saving.
// Paths are compared with the letters A to Z folded to lower case, as the file system of the
// project files compares them. User-interface thread only.

#include "cutlane/ProjectInfo.h"

#include "timeline/model/EventsDispatcher.h"

#include <memory>
#include <vector>

class TFrameEditor;

namespace KE {

class ProjectManager;

class IProjectManagerEventsReceiver
{
public:
    // The current project changed (also to none), and after the recent list was read.
    virtual void OnCurrentProjectChanged(ProjectManager* manager) = 0;
    // After each clip picture restored while loading, and 100.0 when the project part was read.
    virtual void OnProjectLoadProgress(ProjectManager* manager, ProjectInfo* project, double percent) = 0;
    // After each clip picture written while saving, and 100.0 when the file was saved.
    virtual void OnProjectSaveProgress(ProjectManager* manager, ProjectInfo* project, double percent) = 0;

protected:
    ~IProjectManagerEventsReceiver() = default;
};

class ProjectManagerEventsDispatcher
    : public TimeLineEditing::EventsDispatcher<IProjectManagerEventsReceiver>,
      public IProjectManagerEventsReceiver
{
public:
    void OnCurrentProjectChanged(ProjectManager* manager) override
    {
        Deliver(&IProjectManagerEventsReceiver::OnCurrentProjectChanged, manager);
    }
    void OnProjectLoadProgress(ProjectManager* manager, ProjectInfo* project, double percent) override
    {
        Deliver(&IProjectManagerEventsReceiver::OnProjectLoadProgress, manager, project, percent);
    }
    void OnProjectSaveProgress(ProjectManager* manager, ProjectInfo* project, double percent) override
    {
        Deliver(&IProjectManagerEventsReceiver::OnProjectSaveProgress, manager, project, percent);
    }
};

class ProjectManager
{
public:
    static constexpr int kCapacity = 5;

    ProjectManager();
    ~ProjectManager();
    ProjectManager(const ProjectManager&) = delete;
    ProjectManager& operator=(const ProjectManager&) = delete;

    ProjectManagerEventsDispatcher* GetEventsDispatcher() { return &dispatcher_; }

    // Nothing (no event) when project is already current. Otherwise it becomes current and, when
    // not none, heads the list: every entry of the same path is taken out (freed unless it is
    // project), a full list drops its last entry, and project goes to the front. Then
    // OnCurrentProjectChanged. The manager owns project from here on.
    void SetCurrentProject(ProjectInfo* project);
    ProjectInfo* GetCurrentProject() const { return current_; }
    // The last entry (searching from the end) of the path; null when none.
    ProjectInfo* FindProject(const UnicodeString& path) const;
    // A new project that is not in the list; the caller owns it until SetCurrentProject takes it.
    std::unique_ptr<ProjectInfo> CreateProject() const;
    int GetCount() const { return static_cast<int>(projects_.size()); }
    // Null outside 0..count-1.
    ProjectInfo* GetProject(int index) const;
    // Frees every entry; no project is current afterwards (no event).
    void Clear();

    // Reads the list from the registry: each path's project is loaded for its summary only and
    // listed whatever the load gave (a missing file stays listed with "Unknown" texts); the first
    // entry becomes current.
    void LoadRecentList(TFrameEditor* editor);
    // Writes the list to the registry and deletes the entries' autosave files and the temporary
    // file.
    void SaveRecentList();

    // Where nothing of the system writes; deleted at exit when it exists.
    UnicodeString GetTemporaryFilePath() const;

    // The registry key of the list under HKEY_CURRENT_USER.
    static UnicodeString RecentListKey();
    // The path with A to Z folded to lower case.
    static UnicodeString FoldPath(const UnicodeString& path);

private:
    ProjectInfo* current_ = nullptr;
    std::vector<std::unique_ptr<ProjectInfo>> projects_;
    ProjectManagerEventsDispatcher dispatcher_;
};

// The one manager of the process, made on first use.
ProjectManager* GetProjectManager();

} // namespace KE
