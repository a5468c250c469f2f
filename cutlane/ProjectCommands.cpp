#include "cutlane/ProjectCommands.h"

#include "cutlane/TMainForm.h"
#include "editor/UndoManager.h"
#include "foundation/TFormMessageDlg.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "timeline/model/TimeLine.h"

namespace {

constexpr int kMessageError = 1;
constexpr int kMessageConfirmation = 3;
constexpr MsgDlgStdButtons kOk = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbOK));
constexpr MsgDlgStdButtons kYesNo = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbYes) | MsgDlgBit(qmbNo));
constexpr MsgDlgStdButtons kYesNoCancel =
    static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbYes) | MsgDlgBit(qmbNo) | MsgDlgBit(qmbCancel));

// One update batch of the disc-menu frames while it lives; nothing without them.
class MenuBatch
{
public:
    explicit MenuBatch(IProjectMenuFrames* menu) : menu_(menu)
    {
        if (menu_) {
            menu_->BeginUpdate();
        }
    }
    ~MenuBatch()
    {
        if (menu_) {
            menu_->EndUpdate();
        }
    }
    MenuBatch(const MenuBatch&) = delete;
    MenuBatch& operator=(const MenuBatch&) = delete;

private:
    IProjectMenuFrames* menu_;
};

// The hourglass while it lives.
class BusyCursor
{
public:
    BusyCursor() { Screen->SetCursor(crHourGlass); }
    ~BusyCursor() { Screen->SetCursor(crDefault); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

ProjectCommands::ProjectCommands(TComponent* owner, TMainForm& form, IProjectMenuFrames* menu)
    : TComponent(owner), form_(form), menu_(menu)
{
    KE::GetProjectManager()->GetEventsDispatcher()->AddReceiver(this);
}

ProjectCommands::~ProjectCommands()
{
    KE::GetProjectManager()->GetEventsDispatcher()->RemoveReceiver(this);
}

UnicodeString ProjectCommands::Text(const char16_t* id) const
{
    return form_.siLang1 ? form_.siLang1->GetText(id) : UnicodeString(id);
}

KE::ProjectInfo* ProjectCommands::ProjectFor(const UnicodeString& path,
                                             std::unique_ptr<KE::ProjectInfo>& created)
{
    KE::ProjectManager* manager = KE::GetProjectManager();
    if (KE::ProjectInfo* listed = manager->FindProject(path)) {
        // The entry takes the letter case of the path now used: it is the file written or read.
        if (listed->GetPath() != path) {
            listed->SetPath(path);
        }
        return listed;
    }
    created = manager->CreateProject();
    created->SetPath(path);
    return created.get();
}

bool ProjectCommands::SaveProjectTo(const UnicodeString& path)
{
    KE::ProjectManager* manager = KE::GetProjectManager();
    TFrameEditor* editor = form_.EditorFrame;
    bool saved = false;
    {
        BusyCursor busy;
        std::unique_ptr<KE::ProjectInfo> created;
        KE::ProjectInfo* listed = manager->FindProject(path);
        const UnicodeString previousPath = listed ? listed->GetPath() : UnicodeString();
        KE::ProjectInfo* project = ProjectFor(path, created);
        // The disc-menu part is written first: a save without it would lose the menu silently.
        bool menuWritten = true;
        if (menu_) {
            KE::VideoMenuInfo* menu = project->GetVideoMenu();
            menu->SetEnabled(menu_->IsMenuEnabled());
            menu->Reset(false);
            menuWritten = menu_->SaveToProject(menu->GetNode());
        }
        saved = menuWritten && project->Save(editor);
        if (saved) {
            editor->GetUndoManager()->SetModified(false);
            manager->SetCurrentProject(created ? created.release() : project);
            form_.ShowProjectCaption(manager->GetCurrentProject()->GetName());
        } else if (listed && previousPath != path) {
            listed->SetPath(previousPath);
        }
    }
    if (!saved) {
        ShowMessageDlg(Text(u"IDS_33"), kMessageError, kOk);
    }
    return saved;
}

bool ProjectCommands::SaveProject()
{
    if (KE::ProjectInfo* current = KE::GetProjectManager()->GetCurrentProject()) {
        return SaveProjectTo(current->GetPath());
    }
    return SaveProjectAs();
}

bool ProjectCommands::SaveProjectAs()
{
    if (!form_.SaveProjectDialog || !form_.SaveProjectDialog->Execute()) {
        return false;
    }
    form_.Repaint();
    return SaveProjectTo(form_.SaveProjectDialog->FileName());
}

bool ProjectCommands::IsProjectModified()
{
    Undo::UndoManager* undo = form_.EditorFrame ? form_.EditorFrame->GetUndoManager() : nullptr;
    return (undo && undo->GetModified()) || (menu_ && menu_->GetProjectState());
}

bool ProjectCommands::CloseProject()
{
    if (IsProjectModified()) {
        const int answer = ShowMessageDlg(Text(u"IDS_36"), kMessageConfirmation, kYesNoCancel);
        if (answer != mrYes && answer != mrNo) {
            return false;
        }
        if (answer == mrYes && !SaveProject()) {
            return false;
        }
    }
    form_.StopPreview();
    TFrameEditor* editor = form_.EditorFrame;
    {
        MenuBatch menuBatch(menu_);
        TFrameEditor::auto_update editorBatch(editor);
        if (TimeLineEditing::TimeLine* timeline = editor->GetTimeLine()) {
            // Every line and the markers: a new project carries nothing of the old one into its
            // next save.
            KE::ProjectInfo::ForgetPictures(timeline, editor->GetTimeLineFrames());
            timeline->Clear();
        }
        if (menu_) {
            menu_->ApplyDefaultPreset();
        }
        KE::GetProjectManager()->SetCurrentProject(nullptr);
    }
    // The closed project's history goes with it: an undo would put its clips back into the new
    // one. The empty new project is unmodified, so the next close or open asks nothing.
    editor->GetUndoManager()->Clear();
    form_.ShowProjectCaption(UnicodeString());
    return true;
}

bool ProjectCommands::OpenProject(const UnicodeString& fileName)
{
    if (!CloseProject()) {
        return false;
    }
    KE::ProjectManager* manager = KE::GetProjectManager();
    TFrameEditor* editor = form_.EditorFrame;
    bool loaded = false;
    UnicodeString reason;
    {
        TFrameEditor::auto_update editorBatch(editor);
        MenuBatch menuBatch(menu_);
        // The load itself is no undo step.
        Undo::auto_ignore ignore(editor->GetUndoManager());
        std::unique_ptr<KE::ProjectInfo> created;
        KE::ProjectInfo* project = ProjectFor(fileName, created);
        if (menu_) {
            menu_->ShowFirstPage();
        }
        const UnicodeString autosave = project->GetAutosavePath();
        if (FileExists(autosave) && ShowMessageDlg(Text(u"IDS_34"), kMessageConfirmation, kYesNo) == mrYes) {
            loaded = project->LoadFrom(editor, autosave, false);
        }
        if (!loaded) {
            loaded = project->Load(editor, false);
        }
        reason = project->GetLoadError();
        if (loaded) {
            manager->SetCurrentProject(created ? created.release() : project);
            form_.ShowProjectCaption(manager->GetCurrentProject()->GetName());
            if (menu_) {
                MenuBatch workAreas(menu_);
                menu_->SetMenuStandard(editor->GetTimeLine());
                menu_->LoadFromProject(project->GetVideoMenu()->GetNode());
                menu_->SetMenuEnabled(project->GetVideoMenu()->GetEnabled());
            }
            editor->aZoomToFit->Execute();
            editor->SetCursorTime(0);
            if (menu_) {
                menu_->UpdateChapterImages();
            }
            form_.AnalyzeProjectFiles();
        }
    }
    if (!loaded) {
        // A file beyond a limit of projects says which one.
        ShowMessageDlg(reason.IsEmpty() ? Text(u"IDS_35") : Text(u"IDS_35") + u"\n" + reason, kMessageError,
                       kOk);
        return false;
    }
    // The opened project starts unmodified with nothing to undo: a step recorded before the load
    // (the close's clearing) would put the old project back over the loaded one.
    editor->GetUndoManager()->Clear();
    return true;
}

void ProjectCommands::AttachEditor(TFrameEditor* editor)
{
    KE::ProjectManager* manager = KE::GetProjectManager();
    manager->LoadRecentList(editor);
    manager->SetCurrentProject(nullptr);
}

std::vector<UnicodeString> ProjectCommands::RecentProjects()
{
    KE::ProjectManager* manager = KE::GetProjectManager();
    menuPaths_.clear();
    for (int i = 0; i < manager->GetCount(); ++i) {
        menuPaths_.push_back(manager->GetProject(i)->GetPath());
    }
    return menuPaths_;
}

void ProjectCommands::ReopenProject(int index)
{
    form_.Repaint();
    if (index < 0 || index >= static_cast<int>(menuPaths_.size())) {
        return;
    }
    const UnicodeString path = menuPaths_[static_cast<size_t>(index)];
    form_.OpenProject(path);
}

void ProjectCommands::ShutDown()
{
    KE::GetProjectManager()->SaveRecentList();
}

void ProjectCommands::OnProjectLoadProgress(KE::ProjectManager*, KE::ProjectInfo*, double percent)
{
    form_.OnProjectProgress(percent);
}

void ProjectCommands::OnProjectSaveProgress(KE::ProjectManager*, KE::ProjectInfo*, double percent)
{
    form_.OnProjectProgress(percent);
}
