// The main window's project commands: the "File" menu's New, Open, Save and Save as, the two
// project file dialogs, and the media analysis of an opened project's files. The work is the
// project commands' (IProjectCommands); without them nothing opens or saves.

#include "cutlane/TFileInfoGenerator.h"
#include "cutlane/TMainForm.h"
#include "cutlane/TMediaAnalyzer.h"

#include "platform/vcl/ControlBuilder.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

void TMainForm::BuildProjectCommands()
{
    auto action = [this](TAction*& field, const char16_t* name, const char16_t* caption, TShortCut shortCut,
                         TNotifyEvent execute) {
        field = Make<TAction>(this, name);
        field->SetActionList(ActionList);
        field->SetCaption(caption);
        field->SetShortCut(shortCut);
        field->OnExecute = std::move(execute);
    };
    action(aNewProject, u"aNewProject", u"New Project", ShortCut('N', TShiftState{ssCtrl}),
           [this](TObject* s) { aNewProjectExecute(s); });
    action(aOpenProject, u"aOpenProject", u"Open Project...", ShortCut('O', TShiftState{ssCtrl}),
           [this](TObject* s) { aOpenProjectExecute(s); });
    action(aSaveProject, u"aSaveProject", u"Save Project", ShortCut('S', TShiftState{ssCtrl}),
           [this](TObject* s) { aSaveProjectExecute(s); });
    action(aSaveProjectAs, u"aSaveProjectAs", u"Save Project as...",
           ShortCut('S', TShiftState{ssShift, ssCtrl}), [this](TObject* s) { aSaveProjectAsExecute(s); });

    auto item = [this](const char16_t* name, TAction* act, int index) {
        auto* it = Make<TMenuItem>(this, name).Get();
        it->SetAction(act);
        miFile->Insert(index, it);
        return it;
    };
    miNewProject = item(u"miNewProject", aNewProject, 0);
    miOpenProject = item(u"miOpenProject", aOpenProject, 1);
    const int afterReopen = miFile->IndexOf(miReopenProject) + 1;
    miSaveProject = item(u"miSaveProject", aSaveProject, afterReopen);
    miSaveProjectAs = item(u"miSaveProjectAs", aSaveProjectAs, afterReopen + 1);
    miSaveProject->SetDefault(true);

    const UnicodeString filter = siLang1->GetText(u"IDS_ProjectFilter");
    SaveProjectDialog = Make<TSaveDialog>(this, u"SaveProjectDialog");
    SaveProjectDialog->SetTitle(siLang1->GetText(u"IDS_SaveProjectTitle"));
    SaveProjectDialog->SetDefaultExt(u".ctp");
    SaveProjectDialog->SetFilter(filter);
    SaveProjectDialog->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
    OpenProjectDialog = Make<TOpenDialog>(this, u"OpenProjectDialog");
    OpenProjectDialog->SetTitle(siLang1->GetText(u"IDS_OpenProjectTitle"));
    OpenProjectDialog->SetFilter(filter);
}

bool TMainForm::SaveProjectTo(const UnicodeString& path)
{
    return projects_ && projects_->SaveProjectTo(path);
}

bool TMainForm::SaveProject()
{
    return projects_ && projects_->SaveProject();
}

bool TMainForm::SaveProjectAs()
{
    return projects_ && projects_->SaveProjectAs();
}

bool TMainForm::IsProjectModified()
{
    return projects_ && projects_->IsProjectModified();
}

void TMainForm::ShowProjectCaption(const UnicodeString& projectName)
{
    SetCaption(projectName.IsEmpty() ? FCaption : projectName + u" - " + FCaption);
}

void TMainForm::aNewProjectExecute(TObject*)
{
    CloseProject();
}

void TMainForm::aOpenProjectExecute(TObject*)
{
    if (!OpenProjectDialog->Execute()) {
        return;
    }
    Repaint();
    OpenProject(OpenProjectDialog->FileName());
}

void TMainForm::aSaveProjectExecute(TObject*)
{
    SaveProject();
}

void TMainForm::aSaveProjectAsExecute(TObject*)
{
    SaveProjectAs();
}

void TMainForm::CollectSourceFiles(TStrings* list)
{
    TimeLineEditing::TimeLine* timeline = EditorFrame ? EditorFrame->GetTimeLine() : nullptr;
    TimeLineEditing::SourceLine* line = timeline ? timeline->GetSourceLine() : nullptr;
    if (!list || !line) {
        return;
    }
    for (TimeLineEditing::BaseLineObject* object = line->GetFirst(); object; object = line->GetNext(object)) {
        TimeLineEditing::VideoSource* source = GetVideoSource(object);
        if (source && list->IndexOf(source->FileName()) < 0) {
            list->Add(source->FileName());
        }
    }
}

void TMainForm::AnalyzeProjectFiles()
{
    TStringList files;
    CollectSourceFiles(&files);
    if (!MediaAnalyzer) {
        return;
    }
    MediaAnalyzer->Reset();
    for (int i = 0; i < files.Count(); ++i) {
        MediaAnalyzer->AnalyzeFile(files.Strings(i));
    }
}
