/*
 * Wires the main window's player, timeline editor, media analyzer, zoom slider and stored state
 * together through events. Construction registers the form as receiver with the dispatchers;
 * showing it starts a one-shot timer that makes the heavy components and then handles the command
 * line. ImportFile changes the timeline, whose insert event leads to SetOutputFormatsFromClip for
 * the first clip, and emptying the line leads to ResetAfterClear. FImportBlocked links those two
 * with the import commands, while FZoomSyncBusy keeps slider and ruler from answering each other.
 * The destructor undoes the registrations before the parts they point to go away.
 */
#include "cutlane/TMainForm.h"

#include "cutlane/ProgramArguments.h"
#include "cutlane/Settings.h"
#include "cutlane/TFileInfoGenerator.h"
#include "cutlane/TImportVideoForm.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/transitions/BaseEffectItemView.h"
#include "cutlane/transitions/VideoComposeCollection.h"
#include "editor/UndoManager.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinFile.h"
#include "shell/TPCConfigData.h"
#include "suite/QivClipIO3/QivClipIO3.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/ImageFilesCache.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/VideoFilesCache.h"
#include "timeline/model/VideoSource.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubwrappedlineview.h"

#include <algorithm>
#include <cmath>

using namespace TimeLineEditing;

TMainForm* MainForm = nullptr;

namespace {

constexpr int kMessageWarning = 0;
constexpr int kMessageInformation = 2;
// The dialog takes its buttons as a set of bits, so the single OK button is turned into its bit
// first.
constexpr MsgDlgStdButtons kOk = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbOK));

// The internal codec type of H.265/HEVC video and the output file type of AVI files.
constexpr LONG kHevcCodecType = 50;
constexpr LONG kAviFileType = 1;

// The output file types of DVD and Blu-ray discs.
constexpr int kDvdFileType = 11;
constexpr int kBlurayFileType = 27;

// One entry of the open-file dialog's type list.
struct FilterGroup
{
    // Shown to the user; it repeats the patterns in brackets for reading only.
    const char16_t* text;
    // What the dialog really matches: file patterns separated by semicolons.
    const char16_t* patterns;
};

// The order here is the order in the dialog's type list, after the "all supported" entry. A
// pattern may stand in several groups, as *.m2ts does.
constexpr FilterGroup kFilterGroups[] = {
    {u"QuickTime Movie (*.mov;*.qt;*.mp4;*.m4v)", u"*.mov;*.qt;*.mp4;*.m4v"},
    {u"AVI files (*.avi;*.ivf;*.div;*.divx)", u"*.avi;*.ivf;*.div;*.divx"},
    {u"MPEG Video (*.mpg;*.mpeg;*.mp2;*.mpe;*.mvv;*.m2v;*.m1v;*.mod)",
     u"*.mpg;*.mpeg;*.mp2;*.mpe;*.mvv;*.m2v;*.m1v;*.mod"},
    {u"Windows Media Video (*.wmv;*.wtv;*.asf)", u"*.wmv;*.wtv;*.asf"},
    {u"Matroska Video (*.mkv)", u"*.mkv"},
    {u"Mobile Video (*.3gp;*.3gpp;*.3gp2;*.3g2)", u"*.3gp;*.3gpp;*.3gp2;*.3g2"},
    {u"CD Video (*.dat)", u"*.dat"},
    {u"DVD Video (*.ifo)", u"*.ifo"},
    {u"VOB Video (*.vob;*.vro)", u"*.vob;*.vro"},
    {u"Blu-ray Video (index.bdm;index.bdmv;*.m2ts)", u"index.bdm;index.bdmv;*.m2ts"},
    {u"AVCHD, HDV (*.m2ts;*.m2t;*.mts;*.tod;index.bdm)", u"*.m2ts;*.m2t;*.mts;*.tod;index.bdm"},
    {u"TS files (*.ts;*.m2ts;*.m2t;*.mts;*.tsv;*.tp;*.trp)", u"*.ts;*.m2ts;*.mts;*.m2t;*.tsv;*.tp;*.trp"},
    {u"DV files (*.dv)", u"*.dv"},
    {u"Microsoft Digital Video Recorder (*.dvr-ms)", u"*.dvr-ms"},
    {u"Nintendo DS files (*.dpg)", u"*.dpg"},
    {u"NullSoft Video (*.nsv)", u"*.nsv"},
    {u"Flash Video (*.flv;*.f4v;*.f4p)", u"*.flv;*.f4v;*.f4p"},
};

// The union of the patterns in kFilterGroups, kept by hand: a pattern added to a group must be
// added here too, or the dialog's first entry will not show such files.
constexpr char16_t kAllSupportedPatterns[] =
    u"*.mov;*.qt;*.mp4;*.m4v;*.avi;*.ivf;*.div;*.divx;*.mpg;*.mpeg;*.mp2;*.mpe;*.mvv;*.m2v;*.m1v;*.mod;"
    u"*.wmv;*.wtv;*.asf;*.mkv;*.3gp2;*.3gpp;*.3gp;*.3g2;*.dat;*.ifo;*.vob;*.vro;index.bdm;index.bdmv;"
    u"*.m2ts;*.m2t;*.mts;*.tod;*.ts;*.tsv;*.tp;*.trp;*.dv;*.dvr-ms;*.dpg;*.nsv;*.flv;*.f4v;*.f4p";

// The clip of a timeline event, when it is a source clip over a video source.
VideoSource* VideoSourceOf(TimeLineObject* object)
{
    // A dynamic_cast of null gives null, so a null object, another kind of object and a clip over
    // another kind of source all end in a null result that callers can test.
    auto* clip = dynamic_cast<BaseSourceLineObject*>(object);
    return clip ? dynamic_cast<VideoSource*>(clip->GetSource()) : nullptr;
}

} // namespace

// Builds the "text|patterns|text|patterns" form that the dialog expects. Text and patterns must
// stay in pairs, because one missing bar would shift all entries after it.
UnicodeString VideoFilesFilter(const UnicodeString& allSupported, const UnicodeString& allFiles)
{
    UnicodeString filter = allSupported + u"|" + kAllSupportedPatterns;
    for (const FilterGroup& group : kFilterGroups) {
        filter += UnicodeString(u"|") + group.text + u"|" + group.patterns;
    }
    return filter + u"|" + allFiles + u" (*.*)|*.*";
}

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner)
{
    // 1. The form with its frames, hidden.
    BuildControls();
    // 2. The preview render thread of the player.
    FPlayerEx = std::make_unique<TFramePlayerEx>(PlayerFrame);
    // 3. The publisher of the installation.
    FPublisher = QivRegistry(HKEY_LOCAL_MACHINE, SuiteRegistryKey).ReadString(u"Publisher", u"");
    // 4. The settings and the window's placement.
    GetSettings().Load();
    // Needs the controls and the skin state from BuildControls, since the skin decides whose
    // window state and which margins apply.
    RestorePlacement();
    // 5. Overlays for the video output on newer systems.
    WriteOverlayShim();
    // 6. The run's state starts as declared in the header.
    // 7. The receivers, at the end of their dispatchers' lists (a second add is refused there).
    PlayerFrame->GetEventsDispatcher()->AddReceiver(this);
    // The editor may have no timeline; the destructor makes the same test before it removes the
    // receiver.
    if (TimeLineEditing::TimeLine* timeline = TimeLine()) {
        timeline->GetEventsDispatcher()->AddReceiver(this);
    }
    EditorFrame->GetEventsDispatcher()->AddReceiver(this);
    if (gVideoFilesCache && gVideoFilesCache->GetEventsDispatcher()) {
        gVideoFilesCache->GetEventsDispatcher()->AddReceiver(this);
    }
    // 8. Controls, frames, captions, help and the open-file dialog.
    SetUpWindow();
    // The timeline's hints come from the editor; other controls keep the application's handling.
    previousShowHint_ = Application->OnShowHint;
    // The handler captures this and runs the previous handler first, so the editor's hint code has
    // the last word on text and canShow. Because of the capture it must not outlive the form.
    Application->OnShowHint = [this](UnicodeString& text, bool& canShow, THintInfo& info) {
        if (previousShowHint_) {
            previousShowHint_(text, canShow, info);
        }
        SkinHintShowHint(text, canShow, info);
    };
}

TMainForm::~TMainForm()
{
    // Put back first, as the installed handler points at this form and would be called on a
    // destroyed object at the next hint.
    Application->OnShowHint = previousShowHint_;
    FileCollectionFrame->SetTimeLine(nullptr);
    // The receivers leave in the reverse order of their adding.
    if (gVideoFilesCache && gVideoFilesCache->GetEventsDispatcher()) {
        gVideoFilesCache->GetEventsDispatcher()->RemoveReceiver(this);
    }
    if (TimeLineEditing::TimeLine* timeline = TimeLine()) {
        timeline->GetEventsDispatcher()->RemoveReceiver(this);
    }
    EditorFrame->GetEventsDispatcher()->RemoveReceiver(this);
    PlayerFrame->GetEventsDispatcher()->RemoveReceiver(this);
    // The frames are detached while the player, the editor and the project commands still exist.
    if (discMenu_) {
        discMenu_->DetachFrames();
    }
    if (projects_) {
        projects_->ShutDown();
    }
    // Settings, placement and run status are written while the controls and the skin form can
    // still be asked for their values.
    GetSettings().Save();
    SavePlacement();
    WriteAppStatus(RunStatus());
    if (GetMainFormHooks().ReleaseHelp) {
        GetMainFormHooks().ReleaseHelp();
    }
    // The render thread goes before the player it feeds; the form then frees its controls.
    FPlayerEx.reset();
    TearDownTransitions();
    // Cleared only when the global names this very form, so destroying a second instance leaves
    // the pointer to the main one intact.
    if (MainForm == this) {
        MainForm = nullptr;
    }
}

// Sets a per-user Direct3D value named after the program's full path to 1. It applies only when
// the configuration reports Windows 8 or later and the video output method is 0, and it does not
// write when the value is already 1.
void TMainForm::WriteOverlayShim()
{
    if (!PCConfigData || !PCConfigData->IsWindows8OrLater || GetSettings().GetVideoOutputMethod() != 0) {
        return;
    }
    WCHAR path[4096] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    // A length of 0 means that the call failed, and without a path there is no value name to
    // write.
    if (length == 0) {
        return;
    }
    const UnicodeString program(std::u16string(path, length));
    QivRegistry shims(HKEY_CURRENT_USER, u"Software\\Microsoft\\Direct3D\\Shims\\EnableOverlays");
    if (!shims.ValueExists(program) || shims.ReadInteger(program, 0) != 1) {
        shims.WriteInteger(program, 1);
    }
}

TimeLineEditing::TimeLine* TMainForm::TimeLine() const
{
    return EditorFrame ? EditorFrame->GetTimeLine() : nullptr;
}

// A missing editor, timeline or main line counts as 0 clips, so callers can compare the number
// without null checks of their own.
int TMainForm::SourceLineCount() const
{
    TimeLineEditing::TimeLine* timeline = TimeLine();
    SourceLine* line = timeline ? timeline->GetSourceLine() : nullptr;
    return line ? line->GetCount() : 0;
}

void TMainForm::FormShow(TObject*)
{
    if (shown_) {
        return;
    }
    shown_ = true;
    // With this publisher the update commands disappear. Items and actions are both disabled as
    // well as hidden, and StartTimerTimer tests the action's enabled state before it starts the
    // update timer, so the automatic check stays off too.
    if (FPublisher == PublisherName) {
        for (TMenuItem* it : {miUpdatesSeparator, miCheckUpdatesOnStart, miCheckUpdates}) {
            it->SetVisible(false);
            it->SetEnabled(false);
        }
        for (TAction* act : {aCheckUpdatesOnStart, aCheckUpdates}) {
            act->SetVisible(false);
            act->SetEnabled(false);
        }
    }
    // Nothing of this runs again on later shows.
    OnShow = nullptr;
    // The slow part of the start is left to the timer, so the window can appear first.
    StartTimer->SetEnabled(true);
    pnlToolbarInner->SetBounds(0, 0, pnlToolbar->ClientWidth(), pnlToolbar->ClientHeight());
}

void TMainForm::FormCloseQuery(TObject*, bool& CanClose)
{
    // A project that refuses to close, for instance because the user cancelled, keeps the window
    // open.
    CanClose = CloseProject();
}

void TMainForm::StartTimerTimer(TObject*)
{
    // Stopped before anything else: the command line below may import files and run dialogs, whose
    // message loops would otherwise let the timer fire again in the middle of this work.
    StartTimer->SetEnabled(false);
    // The files caches' components, the media analyzer and the transitions' image processing
    // load a large library tree that the first paint does not need: made here, once the window
    // shows, unless a use made them; the menu preview gets the files caches then.
    if (TimeLineEditing::gVideoFilesCache) {
        TimeLineEditing::gVideoFilesCache->MakeComponent();
    }
    if (TimeLineEditing::gImageFilesCache) {
        TimeLineEditing::gImageFilesCache->MakeComponent();
    }
    if (MediaAnalyzer) {
        MediaAnalyzer->MakeAnalyzer();
        // ApplyEditingMode could not ask about the disc file types while there was no analyzer,
        // and switched the disc commands off; the answer is available now.
        if (discAnswerPending_) {
            EnableDiscActions(MediaAnalyzer->IsTypeSupported(kDvdFileType) ||
                              MediaAnalyzer->IsTypeSupported(kBlurayFileType));
        }
    }
    if (transitions_) {
        transitions_->GetPictureTransformer();
    }
    if (discMenu_) {
        discMenu_->CompleteSetUp();
        discMenu_->ShareFilesCaches();
    }
    // Comes after the caches and the analyzer are made, so that files named on the command line
    // are imported with everything in place.
    ProcessCommandLine();
    if (GetSettings().CheckUpdatesOnStart && aCheckUpdatesOnStart->Enabled()) {
        TimerUpdate->SetEnabled(true);
    }
}

void TMainForm::ProcessCommandLine()
{
    ProcessCommandLine(ProgramArguments());
}

// Works in two passes. The first opens the first .ctp project and reads the notify window, the
// second imports the remaining existing files. Arguments act in their order, so "-twnd:" placed
// before a project lets its window hear how the opening went.
void TMainForm::ProcessCommandLine(const std::vector<UnicodeString>& arguments)
{
    bool projectOpened = false;
    for (const UnicodeString& argument : arguments) {
        if (!projectOpened && LowerCase(ExtractFileExt(argument)) == u".ctp") {
            projectOpened = true;
            OpenProject(argument);
            continue;
        }
        // The switch is 6 characters long and SubString counts from 1, so in "-twnd:1234" the
        // number starts at character 7. Letter case is ignored, and text that is not a number
        // gives no window.
        if (AnsiSameText(argument.SubString(1, 6), u"-twnd:")) {
            int handle = 0;
            if (!TryStrToInt(argument.SubString(7, argument.Length()), handle)) {
                handle = 0;
            }
            // Going through uint32_t fills the upper half of a 64-bit handle with zeros; a
            // negative number would otherwise be extended with ones.
            FNotifyWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
        }
    }
    // A project argument rules out imports even when opening it failed, so loose files are not
    // added to a project that was asked for.
    if (projectOpened) {
        return;
    }
    for (const UnicodeString& argument : arguments) {
        // Switches and folders drop out here, as only existing files are imported.
        if (FileExists(argument) && !DirectoryExists(argument)) {
            ImportFile(argument);
        }
    }
}

bool TMainForm::OpenProject(const UnicodeString& fileName)
{
    const bool opened = projects_ && projects_->OpenProject(fileName);
    if (opened) {
        // An opened project brings its own clips, so whether re-encoding is possible has to be
        // worked out again.
        ApplyEditingMode();
    }
    Notify(opened);
    return opened;
}

bool TMainForm::CloseProject()
{
    // Without project commands there is nothing to close, which counts as success and lets the
    // window close.
    return !projects_ || projects_->CloseProject();
}

void TMainForm::Notify(bool success)
{
    if (FNotifyWindow) {
        // A window that no longer exists only makes the posting fail.
        PostMessage(FNotifyWindow, kImportNotifyMessage, success ? 0 : 1, 0);
    }
}

bool TMainForm::ImportFile(const UnicodeString& path)
{
    // With an empty main line nothing depends on the files analyzed earlier, so the analysis
    // starts afresh with this file.
    if (SourceLineCount() == 0 && MediaAnalyzer) {
        MediaAnalyzer->Reset();
    }
    bool result = false;
    {
        // Groups the editor's updates and all clips of this file into one undo step. Both guards
        // end with the inner block, the undo step first because it was made last.
        TFrameEditor::auto_update batch(EditorFrame);
        Undo::auto_multiaction step(EditorFrame->GetUndoManager());
        const int clipsBefore = SourceLineCount();
        // The first clip can set this flag from inside ImportMediaFile, through OnObjectInsert.
        // The file being imported then stays, and the files after it in the same batch are
        // refused.
        if (!FImportBlocked) {
            result = ImportMediaFile(TimeLine(), path);
        }
        // The multi-track dialog closed without a title still answers true; the notify window
        // hears of a failure when no clip was added.
        const bool added = result && SourceLineCount() > clipsBefore;
        if (result) {
            TimeLineTable* table = EditorFrame->GetTimeLineTable();
            auto* clip = dynamic_cast<BaseSourceLineObject*>(
                table->GetObject(EditorFrame->QivTimeLine->GetSelectSelection()));
            auto* source = clip ? dynamic_cast<VideoSource*>(clip->GetSource()) : nullptr;
            // Looks at the selected clip after the import and warns the user when its source does
            // not support seeking; the clip remains on the timeline.
            if (source && !source->IsSeekEnabled()) {
                ShowMessageDlg(path + u"\n\n" + siLang1->GetText(u"IDS_NotIndexed"), kMessageWarning, kOk);
            }
        }
        Notify(added);
        pbParsing->SetVisible(false);
    }
    return result;
}

void TMainForm::aImportVideoExecute(TObject*)
{
    if (!dlgOpenVideo->Execute()) {
        return;
    }
    Repaint();
    // Lets the window repaint where the closed dialog stood before a possibly long import begins.
    Application->ProcessMessages();
    aShowFilesPanel->Execute();
    // Asked once for the whole choice, so the user gets one message instead of one per file;
    // ImportFile itself refuses silently.
    if (FImportBlocked) {
        ShowMessageDlg(siLang1->GetText(u"IDS_ImportBlocked"), kMessageInformation, kOk);
        return;
    }
    // The chosen names are copied first: an import may run a dialog of its own.
    std::vector<UnicodeString> files;
    for (int i = 0; i < dlgOpenVideo->Files()->Count(); ++i) {
        files.push_back(dlgOpenVideo->Files()->Strings(i));
    }
    for (const UnicodeString& file : files) {
        ImportFile(file);
    }
}

void TMainForm::DragFilesDragFinish(TObject*, TStrings* files)
{
    if (FImportBlocked) {
        ShowMessageDlg(siLang1->GetText(u"IDS_ImportBlocked"), kMessageInformation, kOk);
        return;
    }
    std::vector<UnicodeString> paths;
    for (int i = 0; i < files->Count(); ++i) {
        paths.push_back(files->Strings(i));
    }
    for (const UnicodeString& path : paths) {
        ImportFile(path);
    }
}

// Runs when the first clip has been inserted. Formats go to the timeline first, then the editing
// mode and the menu format follow. The timeline must exist, as it is used without a test.
void TMainForm::SetOutputFormatsFromClip(Source* source)
{
    TimeLineEditing::TimeLine* timeline = TimeLine();
    Com::ComPtr<IQivVideoFormat> video = GetVideoFormat(source);
    timeline->SetVideoFormat(video.Get());
    Com::ComPtr<IQivAudioFormat> audio = GetAudioFormat(source);
    if (audio) {
        // The order is fixed: format tag, sample size, channels, sample rate, bitrate. The output
        // dialog receives the five values in this order.
        LONG values[5] = {};
        audio->get_FormatTag(&values[0]);
        audio->get_SampleSize(&values[1]);
        audio->get_Channels(&values[2]);
        audio->get_SampleRate(&values[3]);
        audio->get_Bitrate(&values[4]);
        for (int i = 0; i < 5; ++i) {
            FFirstClipAudio[i] = values[i];
        }
    }
    timeline->SetAudioFormat(audio.Get());
    ApplyEditingMode();
    ChooseMenuVideoFormat(source);

    LONG codec = 0;
    // HEVC video inside an AVI file blocks further imports until the line is emptied. Each failing
    // COM call simply leaves imports open.
    if (video && SUCCEEDED(video->get_InternalCodecType(&codec)) && codec == kHevcCodecType) {
        Com::ComPtr<IVideoFile3> file;
        if (SUCCEEDED(CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_INPROC_SERVER, IID_IVideoFile3,
                                       file.PutVoid()))) {
            auto* audioSource = dynamic_cast<AudioSource*>(source);
            const Com::Bstr name(audioSource ? audioSource->FileName().c_str() : u"");
            LONG type = 0;
            if (SUCCEEDED(file->GetFileType(name.Get(), &type)) && type == kAviFileType) {
                FImportBlocked = true;
            }
        }
    }
}

// Takes back what the first clip switched off, including the import block, so that the next file
// starts on a fresh line.
void TMainForm::ResetAfterClear()
{
    if (StatusBar->Panels()->Count() > 0) {
        StatusBar->Panels()->Items(0)->SetText(u"");
    }
    aShowTransitionsPanel->SetEnabled(true);
    EnableDiscActions(true);
    FImportBlocked = false;
}

int TMainForm::MenuVideoFormatIndex(IQivVideoFormat* video)
{
    if (!video) {
        return 0;
    }
    LONG width = 0;
    LONG height = 0;
    double rate = 0;
    video->get_Width(&width);
    video->get_Height(&height);
    video->get_FrameRate(&rate);
    return MenuVideoFormatIndex(width, height, rate);
}

int TMainForm::MenuVideoFormatIndex(int width, int height, double frameRate)
{
    // The fraction is cut off, not rounded, so the cases name whole parts: 23.976 becomes 23 and
    // 59.94 becomes 59. A 1280x720 clip at 59.94 gives 7, at 29.97 it falls to the default 4.
    const int rate = static_cast<int>(frameRate);
    if (width == 1280 && height == 720) {
        switch (rate) {
        case 23:
            return 6;
        case 50:
            return 5;
        case 59:
            return 7;
        default:
            return 4;
        }
    }
    if (width == 1920 && height == 1080) {
        return rate == 23 ? 9 : 8;
    }
    // Other frame sizes are told apart by rate alone: 25 gives 0, anything else gives 1.
    return rate == 25 ? 0 : 1;
}

int TMainForm::ChooseMenuVideoFormat(Source* source)
{
    int index = 0;
    Com::ComPtr<IQivVideoFormat> video = GetVideoFormat(source);
    if (video) {
        index = MenuVideoFormatIndex(video.Get());
    }
    // The index is passed on even when it is the 0 of a source without a video format, so the menu
    // does not keep the format of an earlier clip.
    if (discMenu_) {
        discMenu_->SetMenuVideoFormat(index);
    }
    return index;
}

// Sets the editor's options and the commands according to whether the analyzer can re-encode.
// Without re-encoding clips may not overlap on the main line, transitions cannot be dropped, and
// the split-mode box appears.
void TMainForm::ApplyEditingMode()
{
    if (!MediaAnalyzer) {
        return;
    }
    // A machine-wide switch, 0 when absent; it must reach the analyzer before CanReencode is asked
    // below.
    const int suppress = QivRegistry(HKEY_LOCAL_MACHINE, UnicodeString(CutlaneRegistryKey) + u"Settings\\")
                             .ReadInteger(u"SuppressReencoding", 0);
    MediaAnalyzer->SetSuppressReencoding(suppress != 0);
    uint32_t options = EditorFrame->GetOptions();
    uint8_t options2 = EditorFrame->GetOptions2();
    if (MediaAnalyzer->CanReencode()) {
        options &= ~TFrameEditor::optNoOverlapOnMainLine;
        options2 |= TFrameEditor::opt2DropTransitions;
        aShowTransitionsPanel->SetEnabled(true);
    } else {
        options |= TFrameEditor::optNoOverlapOnMainLine;
        // The complement of a small type is computed as int, hence the cast back to the 8-bit
        // option set.
        options2 &= static_cast<uint8_t>(~TFrameEditor::opt2DropTransitions);
        aShowTransitionsPanel->SetEnabled(false);
        // Runs the box's change handler so that the split mode already chosen takes effect without
        // a click.
        cmbSplitModeChange(cmbSplitMode);
    }
    // The split modes matter only while cuts are made at key frames.
    cmbSplitMode->Parent()->SetVisible(!MediaAnalyzer->CanReencode());
    EditorFrame->SetOptions(options);
    EditorFrame->SetOptions2(options2);
    // While the window is built the suite's analyzer is not made and has seen no file: the disc
    // commands stay off until it answers, once the window shows (StartTimerTimer).
    if (!MediaAnalyzer->HasAnalyzer()) {
        EnableDiscActions(false);
        discAnswerPending_ = true;
        return;
    }
    EnableDiscActions(MediaAnalyzer->IsTypeSupported(kDvdFileType) ||
                      MediaAnalyzer->IsTypeSupported(kBlurayFileType));
}

void TMainForm::ShowParsingProgress(int percent)
{
    if (percent >= 100) {
        pbParsing->SetVisible(false);
        return;
    }
    pbParsing->SetPosition(percent);
    pbParsing->SetVisible(true);
    // Parsing keeps this thread busy, so messages are handled here to let the gauge paint. Other
    // handlers can therefore run in the middle of an import.
    Application->ProcessMessages();
}

// Maps the visible span to the slider: everything visible gives min, 1000 ms visible gives max.
// With a ruler of 61000, a view of 31000 and a slider of 0 to 100 the value is 30000 * 100 / 60000
// = 50.
bool TMainForm::ZoomValueForView(double full, double view, int min, int max, int& value)
{
    // The divisor full - 1000 would be zero here.
    if (full == 1000.0) {
        return false;
    }
    value = static_cast<int>(std::trunc((full - view) * (max - min) / (full - 1000.0) + min));
    return true;
}

// The inverse of ZoomValueForView: for a ruler from 0 to 61000, value 50 of 0 to 100 gives a width
// of 31000. Centred on 10000 that is -5500 to 25500, and the shift below turns it into 0 to 31000,
// keeping the width.
void TMainForm::ViewForZoomValue(double minPos, double maxPos, double selectPos, int value, int min, int max,
                                 double& start, double& end)
{
    const double full = maxPos - minPos;
    // A slider without a range would divide by zero, so it shows the whole ruler.
    const double width = max == min ? full : full - (full - 1000.0) * (value - min) / (max - min);
    start = selectPos - width / 2;
    end = selectPos + width / 2;
    if (start < minPos) {
        end += minPos - start;
        start = minPos;
    }
    if (end > maxPos) {
        start -= end - maxPos;
        end = maxPos;
    }
}

void TMainForm::UpdateZoomSlider()
{
    if (FZoomSyncBusy) {
        return;
    }
    // Keeps sliderZoomChange from acting on the position set here. The value is cut to a whole
    // number, so mapping it back would move the ruler: a view of 30500 of 61000 gives 50, which
    // stands for 31000.
    FZoomSyncBusy = true;
    TQivScaleSlider3* ruler = EditorFrame->QivScaleSlider;
    int value = 0;
    if (ZoomValueForView(ruler->MaxPos() - ruler->MinPos(), ruler->EndView() - ruler->StartView(),
                         sliderZoom->Min(), sliderZoom->Max(), value)) {
        // Painted with the next turn of the event loop: a project of many clips changes the
        // value at every clip it adds.
        sliderZoom->SetPosition(value);
        sliderZoom->Invalidate();
    }
    FZoomSyncBusy = false;
}

void TMainForm::sliderZoomChange(TObject*)
{
    if (FZoomSyncBusy) {
        return;
    }
    // The same flag in the other direction: the view change made below must not write a new
    // position into the slider the user is dragging.
    FZoomSyncBusy = true;
    TQivScaleSlider3* ruler = EditorFrame->QivScaleSlider;
    double start = 0;
    double end = 0;
    ViewForZoomValue(ruler->MinPos(), ruler->MaxPos(), ruler->SelectPos(), sliderZoom->Position(),
                     sliderZoom->Min(), sliderZoom->Max(), start, end);
    ruler->SetViewRange(start, end);
    FZoomSyncBusy = false;
}

TRect TMainForm::PlacementBounds(int left, int top, int width, int height, int monitorsWidth,
                                 int monitorsHeight, const TRect& workArea, bool skinnedFrame)
{
    // A position beyond the summed sizes comes from screens that are gone. Both coordinates are
    // dropped together, because centring needs both to be -1.
    if (left > monitorsWidth || top > monitorsHeight) {
        left = -1;
        top = -1;
    }
    if (left == -1 && top == -1) {
        left = (workArea.Width() - width) / 2;
        // A 1000x700 window on a 1920x1040 work area goes to 460, 170 with a skinned frame and to
        // 460, 173 with a system frame.
        top = skinnedFrame ? (workArea.Height() - height) / 2 : (workArea.Height() - height + 7) / 2;
    }
    // With a work area starting at 0, a saved left of -20 becomes 0 for a skinned frame and -7 for
    // a system frame, while -5 is kept for the latter.
    if (skinnedFrame) {
        left = std::max(left, static_cast<int>(workArea.left));
    } else if (left < workArea.left - 7) {
        left = workArea.left - 7;
    }
    top = std::max(top, static_cast<int>(workArea.top));
    return Rect(left, top, left + width, top + height);
}

void TMainForm::SavePlacement()
{
    QivRegistry state(HKEY_CURRENT_USER, UnicodeString(CutlaneRegistryKey) + u"Settings\\State");
    const TWindowState windowState = PlacementState();
    state.WriteInteger(u"WindowState", static_cast<int>(windowState));
    // Maximised bounds are not stored, so the values from the last normal state remain for the
    // next restore.
    if (windowState != wsMaximized) {
        state.WriteInteger(u"Left", Left());
        state.WriteInteger(u"Top", Top());
        state.WriteInteger(u"Width", Width());
        state.WriteInteger(u"Height", Height());
    }
}

void TMainForm::RestorePlacement()
{
    QivRegistry state(HKEY_CURRENT_USER, UnicodeString(CutlaneRegistryKey) + u"Settings\\State");
    // -1 for both coordinates is what PlacementBounds takes as "no position", so a first run is
    // centred at the size the window was built with.
    const int left = state.ReadInteger(u"Left", -1);
    const int top = state.ReadInteger(u"Top", -1);
    const int width = state.ReadInteger(u"Width", Width());
    const int height = state.ReadInteger(u"Height", Height());
    int monitorsWidth = 0;
    int monitorsHeight = 0;
    // Widths and heights are both added up over the monitors, whatever their arrangement, giving a
    // generous limit for either direction.
    for (int i = 0; i < Screen->MonitorCount(); ++i) {
        monitorsWidth += Screen->Monitors(i)->Width();
        monitorsHeight += Screen->Monitors(i)->Height();
    }
    const TRect bounds = PlacementBounds(left, top, width, height, monitorsWidth, monitorsHeight,
                                         Screen->WorkAreaRect(), SkinnedFrame());
    // Otherwise the form's own position setting could move the window again when it is shown.
    SetPosition(poDesigned);
    SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    const int saved = state.ReadInteger(u"WindowState", static_cast<int>(PlacementState()));
    // The stored number may be anything, so it is checked before the cast. The state is set after
    // the bounds, which gives a maximised window a normal size to return to.
    if (saved >= wsNormal && saved <= wsMaximized) {
        SetPlacementState(static_cast<TWindowState>(saved));
    }
}

bool TMainForm::SkinnedFrame() const
{
    return SkinData && SkinData->GlobalSkinData && SkinData->GlobalSkinData->SkinnableForm();
}

// With a skinned frame the skin form keeps the window state and the form's own value is not used.
// SetPlacementState makes the same choice, so reading and writing stay on the same object.
TWindowState TMainForm::PlacementState() const
{
    return SkinnedFrame() && SkinForm ? SkinForm->WindowState() : WindowState();
}

void TMainForm::SetPlacementState(TWindowState state)
{
    if (SkinnedFrame() && SkinForm) {
        SkinForm->SetWindowState(state);
    } else {
        SetWindowState(state);
    }
}

// The stored status can only rise: 2 stays when a later run reports 1. A value such as 7 counts as
// 0, so the next run replaces it.
void TMainForm::WriteAppStatus(int status)
{
    QivRegistry program(HKEY_CURRENT_USER, CutlaneRegistryKey);
    int stored = program.ReadInteger(u"AppStatus", 0);
    if (stored < 0 || stored > 3) {
        stored = 0;
    }
    if (status > stored) {
        program.WriteInteger(u"AppStatus", status);
    }
}

// Carries the player's position to the editor's cursor; OnCursorMove is the way back.
void TMainForm::OnPositionChange(TFramePlayer* player)
{
    EditorFrame->SetCursorTime(player->GetCurrentTime());
}

void TMainForm::OnObjectInsert(TimeLineObject* object, bool before)
{
    // The event comes before and after the change. Only the second call sees the new clip counted,
    // so a count of 1 means that the first clip has just arrived.
    if (before) {
        return;
    }
    VideoSource* source = VideoSourceOf(object);
    if (source && SourceLineCount() == 1) {
        SetOutputFormatsFromClip(source);
    }
    UpdateZoomSlider();
}

void TMainForm::OnObjectRemove(TimeLineObject* object, bool before)
{
    if (before) {
        return;
    }
    // Here too the count is read after the change, so 0 means that the last clip has gone.
    if (VideoSourceOf(object) && SourceLineCount() == 0) {
        ResetAfterClear();
    }
    UpdateZoomSlider();
}

// Whatever control the drag comes from, the editor is told that it is a transition, with a
// starting duration of 2000.
void TMainForm::OnGetDragItemInfo(TFrameEditor*, TObject*, int& kind, double& duration)
{
    kind = TFrameEditor::dikTransition;
    duration = 2000.0;
}

void TMainForm::OnCursorMove(TFrameEditor*, double time)
{
    PlayerFrame->SetPosition(time);
}

void TMainForm::OnViewRangeChange(TFrameEditor*)
{
    UpdateZoomSlider();
}

void TMainForm::OnProgress(int, int percent, SHORT*)
{
    // Parsing may be reported from a worker thread, which must not touch the controls.
    if (!TThread::IsMainThread()) {
        return;
    }
    ShowParsingProgress(percent);
}
