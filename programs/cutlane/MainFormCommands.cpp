// The program's own dialogs and help behind the main window's hooks. The window itself only
// calls the hooks, so its tests put doubles in their place.

#include "cutlane/CapstowApp.h"
#include "cutlane/HandBackProgram.h"
#include "cutlane/HelpCommands.h"
#include "cutlane/PanecastApp.h"
#include "cutlane/Settings.h"
#include "cutlane/TFormSettings.h"
#include "cutlane/TMainForm.h"
#include "cutlane/TSaveMovieForm.h"
#include "cutlane/transitions/TFormMultiTrim.h"
#include "cutlane/transitions/TFormTransition.h"
#include "foundation/QivHelp.h"
#include "shell/TFormAbout.h"

namespace {

// The transition-duration dialog owned by the main window for one command.
class TransitionDialog : public ITransitionDialog
{
public:
    explicit TransitionDialog(TMainForm& owner) : form_(new TFormTransition(&owner)) {}
    ~TransitionDialog() override { delete form_; }
    TransitionDialog(const TransitionDialog&) = delete;
    TransitionDialog& operator=(const TransitionDialog&) = delete;

    bool Initialize(TimeLineEditing::SourceLineObject* clip, int applyToAllMaximum) override
    {
        return form_->Initialize(clip, applyToAllMaximum);
    }
    TModalResult ShowModal() override { return form_->ShowModal(); }
    int GetDuration() const override { return form_->GetDuration(); }
    bool GetApplyToAll() const override { return form_->GetApplyToAll(); }

private:
    TFormTransition* form_;
};

// The trim command's dialog: the multi-trim dialog, owned by the window while it lives.
class MultiTrimDialog : public IMultiTrimDialog
{
public:
    explicit MultiTrimDialog(TMainForm& owner) : form_(new TFormMultiTrim(&owner)) {}
    ~MultiTrimDialog() override { delete form_; }
    MultiTrimDialog(const MultiTrimDialog&) = delete;
    MultiTrimDialog& operator=(const MultiTrimDialog&) = delete;

    bool Initialize(TimeLineEditing::Source* source) override { return form_->Initialize(source); }
    TModalResult ShowModal() override { return form_->ShowModal(); }
    std::vector<PX3::tagTimeBounds> Result() const override { return form_->GetResult(); }

private:
    TFormMultiTrim* form_;
};

} // namespace

void InstallMainFormCommands()
{
    MainFormHooks& hooks = GetMainFormHooks();
    hooks.RunSettings = [](TMainForm& form, int, bool fileListEmpty) {
        return ShowSettingsDialog(&form, GetSettings(), fileListEmpty);
    };
    hooks.RunAbout = [](TMainForm& form, const UnicodeString& about, const UnicodeString& licence) {
        ShowAboutBox(&form, about, licence);
    };
    hooks.InitializeHelp = [](int type, const UnicodeString& path) { QivHelp::Initialize(path, type); };
    hooks.ReleaseHelp = [] { QivHelp::Deinitialize(); };
    hooks.ShowHelp = [](TMainForm& form) { HelpCommands::ShowHelp(form.Handle(), form.siLang1); };
    hooks.RecutNow = [](TMainForm&, TimeLineEditing::TimeLine* timeline, IRecutMenuEditor* menuEditor,
                        bool discMenu, const std::array<int32_t, 5>& audio) {
        return ShowSaveMovieDialog(timeline, menuEditor, discMenu, audio[0], audio[1], audio[2], audio[3],
                                   audio[4]);
    };
    hooks.RecordVideo = [](TMainForm&, const UnicodeString& mappingName, const UnicodeString& closeCaption,
                           std::vector<UnicodeString>& files) {
        CapstowApp capture;
        capture.AppParameters.MappingName = mappingName;
        capture.AppParameters.CloseCaption = closeCaption;
        // A capture program that is installed but failed to run has had its error shown; only a
        // missing one is left to the window's message.
        return RunHandBackProgram(capture, files) || !capture.ErrorText().IsEmpty();
    };
    hooks.RecordScreen = [](TMainForm&, const UnicodeString& mappingName, const UnicodeString& folder,
                            std::vector<UnicodeString>& files) {
        PanecastApp recorder;
        recorder.AppParameters.MappingName = mappingName;
        recorder.AppParameters.Folder = folder;
        // A recorder that is installed but failed to run has had its error shown; only a missing
        // recorder is left to the window's message.
        return RunHandBackProgram(recorder, files) || !recorder.ErrorText().IsEmpty();
    };
    hooks.MakeTransitionDialog = [](TMainForm& form) -> std::unique_ptr<ITransitionDialog> {
        return std::make_unique<TransitionDialog>(form);
    };
    hooks.MakeMultiTrimDialog = [](TMainForm& form) -> std::unique_ptr<IMultiTrimDialog> {
        return std::make_unique<MultiTrimDialog>(form);
    };
}
