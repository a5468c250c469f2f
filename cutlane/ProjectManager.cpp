#include "cutlane/ProjectManager.h"

#include "cutlane/Settings.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinFile.h"

#include <algorithm>

namespace KE {

namespace {

constexpr char16_t kTemporaryFile[] = u"Clear_Project_bak.autosave";

UnicodeString ValueName(int index)
{
    return UnicodeString(u"Project_") + UnicodeString(std::u16string(1, static_cast<char16_t>(u'0' + index)));
}

// Registry failures read as empty and are not reported.
template <class F> void Quietly(F&& access)
{
    try {
        access();
    } catch (const Exception&) {
    }
}

void DeleteIfExists(const UnicodeString& path)
{
    // Autosave and temporary files are the program's own; a failure is not reported.
    if (!path.IsEmpty() && FileExists(path)) {
        DeleteFileW(path.c_str());
    }
}

} // namespace

ProjectManager::ProjectManager() = default;

ProjectManager::~ProjectManager() = default;

UnicodeString ProjectManager::RecentListKey()
{
    return UnicodeString(CutlaneRegistryKey) + u"Project";
}

UnicodeString ProjectManager::FoldPath(const UnicodeString& path)
{
    std::u16string folded = path.c_str();
    for (char16_t& c : folded) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return UnicodeString(std::move(folded));
}

UnicodeString ProjectManager::GetTemporaryFilePath() const
{
    return GetAutosaveFolder() + kTemporaryFile;
}

void ProjectManager::SetCurrentProject(ProjectInfo* project)
{
    if (project == current_) {
        return;
    }
    current_ = project;
    if (project) {
        const UnicodeString path = FoldPath(project->GetPath());
        std::unique_ptr<ProjectInfo> owned;
        for (size_t i = projects_.size(); i-- > 0;) {
            if (FoldPath(projects_[i]->GetPath()) != path && projects_[i].get() != project) {
                continue;
            }
            if (projects_[i].get() == project) {
                owned = std::move(projects_[i]);
            }
            projects_.erase(projects_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (static_cast<int>(projects_.size()) >= kCapacity) {
            projects_.resize(kCapacity - 1);
        }
        // A project that was not listed comes from CreateProject and is taken over here.
        projects_.insert(projects_.begin(), owned ? std::move(owned) : std::unique_ptr<ProjectInfo>(project));
    }
    dispatcher_.OnCurrentProjectChanged(this);
}

ProjectInfo* ProjectManager::FindProject(const UnicodeString& path) const
{
    const UnicodeString folded = FoldPath(path);
    for (size_t i = projects_.size(); i-- > 0;) {
        if (FoldPath(projects_[i]->GetPath()) == folded) {
            return projects_[i].get();
        }
    }
    return nullptr;
}

std::unique_ptr<ProjectInfo> ProjectManager::CreateProject() const
{
    return std::make_unique<ProjectInfo>();
}

ProjectInfo* ProjectManager::GetProject(int index) const
{
    return index >= 0 && index < GetCount() ? projects_[static_cast<size_t>(index)].get() : nullptr;
}

void ProjectManager::Clear()
{
    current_ = nullptr;
    projects_.clear();
}

void ProjectManager::LoadRecentList(TFrameEditor* editor)
{
    Clear();
    {
        QivRegistry key(HKEY_CURRENT_USER, RecentListKey());
        for (int n = 0; n < kCapacity; ++n) {
            UnicodeString path;
            Quietly([&] { path = key.ReadString(ValueName(n), UnicodeString()); });
            if (path.IsEmpty() || static_cast<int>(projects_.size()) >= kCapacity) {
                continue;
            }
            std::unique_ptr<ProjectInfo> project = CreateProject();
            project->SetPath(path);
            // Listed whatever the load gives: a missing file keeps its "Unknown" texts.
            project->Load(editor, true);
            projects_.push_back(std::move(project));
        }
    }
    SetCurrentProject(nullptr);
    if (!projects_.empty()) {
        SetCurrentProject(projects_.front().get());
    }
    dispatcher_.OnCurrentProjectChanged(this);
}

void ProjectManager::SaveRecentList()
{
    QivRegistry key(HKEY_CURRENT_USER, RecentListKey());
    for (int n = 0; n < kCapacity; ++n) {
        Quietly([&] { key.DeleteValue(ValueName(n)); });
    }
    for (int n = 0; n < GetCount() && n < kCapacity; ++n) {
        Quietly([&] { key.WriteString(ValueName(n), projects_[static_cast<size_t>(n)]->GetPath()); });
        DeleteIfExists(projects_[static_cast<size_t>(n)]->GetAutosavePath());
    }
    DeleteIfExists(GetTemporaryFilePath());
}

ProjectManager* GetProjectManager()
{
    // Made on the first call, never from a static constructor.
    static ProjectManager manager;
    return &manager;
}

} // namespace KE
