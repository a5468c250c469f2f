// The main window's editing commands: key-frame stepping, the split at the cursor with its
// key-frame rules, trimming a clip into kept parts, the length of a transition, deleting a file's
// clips from the file list, "Recut Now!", the screen recorder, the disc-menu switch and style,
// the files dropped on the disc menu's work areas, and the file list's tip.

#include "cutlane/HandBackProgram.h"
#include "cutlane/Settings.h"
#include "cutlane/TFileInfoGenerator.h"
#include "cutlane/TMainForm.h"
#include "cutlane/TMediaAnalyzer.h"
#include "editor/UndoManager.h"
#include "foundation/BuiltinPicture.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/WinUser.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimedSource.h"
#include "timeline/model/VideoCompose.h"
#include "timeline/model/VideoSource.h"

#include <algorithm>
#include <cmath>

using namespace TimeLineEditing;

namespace {

constexpr int kMessageInformation = 2;
constexpr MsgDlgStdButtons kOk = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbOK));

// The seek modes of the player's source.
constexpr int kSeekExact = 0;
constexpr int kSeekKeyFrameBefore = 1;
constexpr int kSeekKeyFrameAfter = 2;

// The timeline's output video format; null without one.
Com::ComPtr<IQivVideoFormat> OutputVideoFormat(TimeLineEditing::TimeLine* timeline)
{
    Com::ComPtr<IQivMediaFormat> format;
    if (!timeline || !timeline->GetVideoFormat(format.Put()) || !format) {
        return {};
    }
    return format.As<IQivVideoFormat>();
}

// The clips of a line in their order, taken before the line changes.
std::vector<BaseLineObject*> ClipsOf(BaseLine* line)
{
    std::vector<BaseLineObject*> clips;
    for (BaseLineObject* clip = line ? line->GetFirst() : nullptr; clip; clip = line->GetNext(clip)) {
        clips.push_back(clip);
    }
    return clips;
}

bool HasTransition(BaseLineObject* clip)
{
    auto* source = dynamic_cast<SourceLineObject*>(clip);
    return source && source->GetVideoCompose() && source->GetVideoCompose()->GetId() > 0;
}

// Whether a transition lies between clip x and the next clip y: x carries one and the two overlap,
// or they are the pair (a, b) the command was asked for. The limit and the moves of "Apply to
// all" both count transitions so.
bool EndsInTransition(BaseLineObject* x, BaseLineObject* y, BaseLineObject* a, BaseLineObject* b)
{
    return HasTransition(x) && (x->GetEnd() > y->GetBegin() || (x == a && y == b));
}

} // namespace

void TMainForm::aExitExecute(TObject*)
{
    Close();
}

void TMainForm::SeekToKeyFrame(double time, int mode)
{
    PlayerFrame->Pause();
    IQivXMLVideoSource* source = PlayerFrame->GetSource();
    if (!source || !PlayerFrame->LockSource()) {
        return;
    }
    LONG previous = kSeekExact;
    source->get_SeekMode(&previous);
    source->put_SeekMode(mode);
    source->Seek(time);
    source->put_SeekMode(previous);
    double landed = time;
    source->get_videoCurrentTime(&landed);
    PlayerFrame->Unlock();
    PlayerFrame->SetPosition(landed);
}

double TMainForm::KeyFrameStep(double frameRate)
{
    // Half a frame, so the seek leaves the key frame the cursor stands on, but never more than
    // one millisecond, the player's time unit.
    return frameRate > 0 ? std::min(500.0 / frameRate, 1.0) : 1.0;
}

void TMainForm::aGoToNextKeyFrameExecute(TObject*)
{
    Com::ComPtr<IQivVideoFormat> format = OutputVideoFormat(TimeLine());
    if (!format) {
        return;
    }
    double rate = 0;
    format->get_FrameRate(&rate);
    SeekToKeyFrame(PlayerFrame->GetCurrentTime() + KeyFrameStep(rate), kSeekKeyFrameAfter);
}

void TMainForm::aGoToPrevKeyFrameExecute(TObject*)
{
    Com::ComPtr<IQivVideoFormat> format = OutputVideoFormat(TimeLine());
    if (!format) {
        return;
    }
    double rate = 0;
    format->get_FrameRate(&rate);
    SeekToKeyFrame(PlayerFrame->GetCurrentTime() - KeyFrameStep(rate), kSeekKeyFrameBefore);
}

int TMainForm::SplitSeekMode(int item)
{
    switch (item) {
    case 1:
        return kSeekKeyFrameAfter;
    case 2:
        return kSeekExact;
    default:
        return kSeekKeyFrameBefore;
    }
}

void TMainForm::aSplitExecute(TObject* Sender)
{
    if (MediaAnalyzer && !MediaAnalyzer->CanReencode()) {
        // Only cuts at key frames are possible: the cursor goes to the cut point first.
        const int mode = SplitSeekMode(cmbSplitMode->ItemIndex());
        if (OutputVideoFormat(TimeLine())) {
            SeekToKeyFrame(PlayerFrame->GetCurrentTime(), mode);
        }
    }
    EditorFrame->aSplitExecute(Sender);
    FUsed = true;
    FEdited = true;
}

void TMainForm::cmbSplitModeChange(TObject*)
{
    if (StatusBar->Panels()->Count() == 0) {
        return;
    }
    TStatusPanel* panel = StatusBar->Panels()->Items(0);
    switch (cmbSplitMode->ItemIndex()) {
    case 1:
        panel->SetText(siLang1->GetText(u"IDS_9"));
        break;
    case 2:
        panel->SetText(u"");
        break;
    default:
        panel->SetText(siLang1->GetText(u"IDS_7"));
        break;
    }
}

void TMainForm::aMultiTrimExecute(TObject*)
{
    Repaint();
    auto* clip = dynamic_cast<BaseSourceLineObject*>(
        EditorFrame->GetTimeLineTable()->GetObject(EditorFrame->QivTimeLine->GetSelectSelection()));
    auto* source = clip ? dynamic_cast<VideoSource*>(clip->GetSource()) : nullptr;
    const MainFormHooks& hooks = GetMainFormHooks();
    if (!source || !hooks.MakeMultiTrimDialog) {
        return;
    }
    TFrameEditor::auto_update batch(EditorFrame);
    StopPreview();
    const double begin = source->GetSourceBegin();
    std::unique_ptr<IMultiTrimDialog> dialog = hooks.MakeMultiTrimDialog(*this);
    if (!dialog || !dialog->Initialize(source)) {
        return;
    }
    const std::vector<PX3::tagTimeBounds> kept =
        dialog->ShowModal() == mrOk ? dialog->Result() : std::vector<PX3::tagTimeBounds>{};
    if (!kept.empty()) {
        FUsed = true;
        FEdited = true;
        Repaint();
        // The ranges become stretches relative to the used part's begin; the line replaces the
        // clip by one copy for each as one compound change, so one undo restores the clip.
        std::vector<Structures::BOUNDS> bounds;
        bounds.reserve(kept.size());
        for (const PX3::tagTimeBounds& range : kept) {
            bounds.push_back({range.start - begin, range.end - begin});
        }
        clip->KeepFragments(bounds);
    }
    dialog.reset();
    Repaint();
}

int TMainForm::TransitionApplyToAllLimit(BaseLine* line, BaseLineObject* a, BaseLineObject* b, int& count)
{
    count = 0;
    const std::vector<BaseLineObject*> clips = ClipsOf(line);
    if (clips.size() < 2) {
        return 0;
    }
    int limit = 0; // 0: no limit yet
    const auto lower = [&limit](int value) { limit = limit == 0 ? value : std::min(limit, value); };
    bool previousEndsInTransition = false;
    for (size_t i = 0; i < clips.size(); ++i) {
        BaseLineObject* clip = clips[i];
        BaseLineObject* next = i + 1 < clips.size() ? clips[i + 1] : nullptr;
        const int length = static_cast<int>(std::lround(clip->GetEnd() - clip->GetBegin()));
        const bool endsInTransition = next && EndsInTransition(clip, next, a, b);
        if (endsInTransition) {
            ++count;
            if (i == 0) {
                limit = length - 1;
            } else if (previousEndsInTransition) {
                // The clip carries two transitions, each may take half of it.
                lower(static_cast<int>(std::floor((length - 1) / 2.0)));
            } else {
                lower(length - 1);
            }
            previousEndsInTransition = true;
        } else {
            if (previousEndsInTransition) {
                lower(length - 1);
            }
            previousEndsInTransition = false;
        }
    }
    return count <= 1 ? 0 : limit;
}

void TMainForm::aSetTransitionDurationExecute(TObject*)
{
    Repaint();
    auto* a = dynamic_cast<SourceLineObject*>(
        EditorFrame->GetTimeLineTable()->GetObject(EditorFrame->QivTimeLine->GetSelectSelection()));
    BaseLine* line = a ? a->GetLine() : nullptr;
    auto* b = line ? dynamic_cast<SourceLineObject*>(line->GetNext(a)) : nullptr;
    const MainFormHooks& hooks = GetMainFormHooks();
    if (!b || !hooks.MakeTransitionDialog) {
        return;
    }
    TFrameEditor::auto_update batch(EditorFrame);
    StopPreview();
    std::unique_ptr<ITransitionDialog> dialog = hooks.MakeTransitionDialog(*this);
    SourceLine* mainLine = TimeLine() ? TimeLine()->GetSourceLine() : nullptr;
    int transitions = 0;
    const int limit = TransitionApplyToAllLimit(mainLine, a, b, transitions);
    if (!dialog || !dialog->Initialize(a, limit)) {
        return;
    }
    if (dialog->ShowModal() == mrOk) {
        FUsed = true;
        FEdited = true;
        Repaint();
        const double duration = dialog->GetDuration();
        if (transitions > 1 && dialog->GetApplyToAll()) {
            Screen->SetCursor(crHourGlass);
            const std::vector<BaseLineObject*> clips = ClipsOf(mainLine);
            for (size_t i = 0; i + 1 < clips.size(); ++i) {
                BaseLineObject* x = clips[i];
                BaseLineObject* y = clips[i + 1];
                if (EndsInTransition(x, y, a, b)) {
                    y->Move(x->GetEnd() - duration - y->GetBegin(), true);
                }
            }
            Screen->SetCursor(crDefault);
        } else {
            b->Move(a->GetEnd() - duration - b->GetBegin(), true);
        }
    }
    Repaint();
}

void TMainForm::aDeleteFileExecute(TObject*)
{
    TListItem* row = FileCollectionFrame->lvFiles->Selected();
    SourceLine* line = TimeLine() ? TimeLine()->GetSourceLine() : nullptr;
    if (!row || !line) {
        return;
    }
    const UnicodeString caption = row->Caption();
    // The file list finds its rows by display name without regard to case, so the clips of a row
    // are found the same way: a clip whose name differs in case only belongs to the same row.
    for (BaseLineObject* clip : ClipsOf(line)) {
        VideoSource* source = GetVideoSource(clip);
        if (source && AnsiSameText(GetSourceDisplayName(source), caption)) {
            clip->Delete();
        }
    }
    if (line->IsEmpty()) {
        EnableDiscActions(false);
    }
}

void TMainForm::pmFilesPopup(TObject*)
{
    aDeleteFile->SetEnabled(FileCollectionFrame->lvFiles->Selected() != nullptr);
}

void TMainForm::BeforeSaveDialog()
{
    StopPreview();
    btnPrevKeyframe->SetEnabled(false);
    btnNextKeyframe->SetEnabled(false);
}

void TMainForm::AfterSaveDialog()
{
    RestartPreview();
    btnPrevKeyframe->SetEnabled(aGoToPrevKeyFrame->Enabled());
    btnNextKeyframe->SetEnabled(aGoToNextKeyFrame->Enabled());
}

void TMainForm::aShowSaveMovieDialogExecute(TObject*)
{
    BeforeSaveDialog();
    const MainFormHooks& hooks = GetMainFormHooks();
    int result = 0;
    if (hooks.RecutNow) {
        IRecutMenuEditor* menuEditor = discMenu_ ? discMenu_->MenuEditor() : nullptr;
        const bool discMenu = discMenu_ && discMenu_->IsMenuEnabled();
        result = hooks.RecutNow(*this, TimeLine(), menuEditor, discMenu, FFirstClipAudio);
    }
    FUsed = true;
    if (result == 1) {
        FRecutDone = true;
    }
    AfterSaveDialog();
}

void TMainForm::aCaptureScreenExecute(TObject*)
{
    const MainFormHooks& hooks = GetMainFormHooks();
    if (!hooks.RecordScreen) {
        return;
    }
    std::vector<UnicodeString> files;
    if (!hooks.RecordScreen(*this, MainWindowMappingName(), GetSettings().GetTempDirectory(), files)) {
        ShowMessageDlg(siLang1->GetText(u"IDS_38"), kMessageInformation, kOk);
        return;
    }
    for (const UnicodeString& file : files) {
        ImportFile(file);
    }
}

void TMainForm::aRecordVideoExecute(TObject*)
{
    const MainFormHooks& hooks = GetMainFormHooks();
    if (!hooks.RecordVideo) {
        return;
    }
    std::vector<UnicodeString> files;
    if (!hooks.RecordVideo(*this, MainWindowMappingName(), siLang1->GetText(u"IDS_Close"), files)) {
        const UnicodeString page =
            QivRegistry(HKEY_LOCAL_MACHINE, CutlaneRegistryKey).ReadString(u"ICapstow", CapstowPageLink);
        ShowMessageDlg(siLang1->GetText(u"IDS_CapstowMissing") + u" " + page, kMessageInformation, kOk);
        return;
    }
    for (const UnicodeString& file : files) {
        ImportFile(file);
    }
}

void TMainForm::aEnableVideoMenuExecute(TObject*)
{
    if (discMenu_) {
        discMenu_->SetMenuEnabled(!discMenu_->IsMenuEnabled());
    }
}

void TMainForm::ApplyMenuStyle(const UnicodeString& presetPath)
{
    if (discMenu_) {
        discMenu_->ApplyMenuStyle(presetPath);
    }
}

void TMainForm::DropOnWorkArea(int index, TStrings* files)
{
    // The first dropped file is taken; the others are ignored.
    if (!discMenu_ || !files || files->Count() == 0) {
        return;
    }
    const UnicodeString file = files->Strings(0);
    if (index < 3) {
        discMenu_->SetWorkAreaFile(index, file);
    } else {
        discMenu_->SetBackgroundMusic(file);
    }
}

void TMainForm::dragWorkArea1DragFinish(TObject*, TStrings* files)
{
    DropOnWorkArea(0, files);
}

void TMainForm::dragWorkArea2DragFinish(TObject*, TStrings* files)
{
    DropOnWorkArea(1, files);
}

void TMainForm::dragWorkArea3DragFinish(TObject*, TStrings* files)
{
    DropOnWorkArea(2, files);
}

void TMainForm::dragMenuBgrndMusicDragFinish(TObject*, TStrings* files)
{
    DropOnWorkArea(3, files);
}

void TMainForm::LayoutFileListTip()
{
    TControl* list = FileCollectionFrame->lvFiles;
    const int pictureWidth = imgTip->Width();
    const int textWidth = std::max(lblTipBig->Width(), lblTip->Width());
    const int top = (list->Height() - lblTipBig->Height() - lblTip->Height() + 1) / 2;
    imgTip->SetBounds((list->Width() - pictureWidth - textWidth - 10) / 2, top + 2, pictureWidth,
                      imgTip->Height());
    imgTip->SetVisible(SourceLineCount() == 0);
    lblTipBig->SetBounds(imgTip->Left() + imgTip->Width() + 10, top, lblTipBig->Width(), lblTipBig->Height());
    lblTip->SetBounds(lblTipBig->Left() + 1, lblTipBig->Top() + lblTipBig->Height() - 1, lblTip->Width(),
                      lblTip->Height());
    lblTipBig->SetVisible(imgTip->Visible());
    lblTip->SetVisible(imgTip->Visible());
}

void TMainForm::imgTipClick(TObject*)
{
    aImportVideo->Execute();
}

void TMainForm::BuildEditingCommands()
{
    // The four views form one group of commands, the file list's pressed first.
    for (TAction* view : {aShowFilesPanel, aShowTransitionsPanel, aShowChaptersPanel, aShowVideoMenuPanel}) {
        view->SetGroupIndex(1);
    }
    aShowFilesPanel->SetChecked(true);
    aCaptureScreen = Make<TAction>(this, u"aCaptureScreen");
    aCaptureScreen->SetActionList(ActionList);
    aCaptureScreen->SetCaption(u"Capture Screen");
    aCaptureScreen->SetShortCut(ShortCut('E', TShiftState{ssCtrl}));
    aCaptureScreen->OnExecute = [this](TObject* s) { aCaptureScreenExecute(s); };
    miCaptureScreen = Make<TMenuItem>(this, u"miCaptureScreen").Get();
    miCaptureScreen->SetAction(aCaptureScreen);
    miFile->Insert(miFile->IndexOf(miCapture) + 1, miCaptureScreen);

    // The file list's context menu.
    aDeleteFile = Make<TAction>(this, u"aDeleteFile");
    aDeleteFile->SetActionList(ActionList);
    aDeleteFile->SetCaption(u"Delete");
    aDeleteFile->OnExecute = [this](TObject* s) { aDeleteFileExecute(s); };
    pmFiles = Make<TPopupMenu>(this, u"pmFiles");
    pmFiles->OnPopup = [this](TObject* s) { pmFilesPopup(s); };
    miDeleteFile = Make<TMenuItem>(this, u"miDeleteFile").Get();
    miDeleteFile->SetAction(aDeleteFile);
    pmFiles->Items()->Add(miDeleteFile);
    FileCollectionFrame->lvFiles->SetPopupMenu(pmFiles);

    // The split modes, beside the general commands while only key-frame cuts are possible.
    auto* pnlSplitMode = Make<TPanel>(this, pnlGeneralActions, u"pnlSplitMode", 560, 0, 200, 40)
                             .Align(alRight)
                             .Visible(false)
                             .Get();
    cmbSplitMode = Make<TComboBox>(this, pnlSplitMode, u"cmbSplitMode", 4, 8, 192, 25);
    cmbSplitMode->SetStyle(csDropDownList);
    for (const char16_t* mode :
         {u"Nearest Left Key Frame (default)", u"Nearest Right Key Frame", u"Accurate (experimental)"}) {
        cmbSplitMode->Items()->Add(mode);
    }
    cmbSplitMode->SetItemIndex(0);
    cmbSplitMode->OnChange = [this](TObject* s) { cmbSplitModeChange(s); };

    // The drop targets of the disc menu's work areas.
    TJEXDragFiles** targets[] = {&dragWorkArea1, &dragWorkArea2, &dragWorkArea3, &dragMenuBgrndMusic};
    const char16_t* names[] = {u"dragWorkArea1", u"dragWorkArea2", u"dragWorkArea3", u"dragMenuBgrndMusic"};
    for (int i = 0; i < 4; ++i) {
        *targets[i] = Make<TJEXDragFiles>(this, names[i]);
        (*targets[i])->OnDragFinish = [this, i](TObject*, TStrings* files) { DropOnWorkArea(i, files); };
    }

    // The tip's picture, left of its two lines.
    imgTip = Make<TImage>(this, FileCollectionFrame->lvFiles, u"imgTip", 0, 0, 48, 48);
    imgTip->SetTransparent(true);
    LoadBuiltinPicture(imgTip->Picture(), "TipAddFiles");
    for (TControl* control : std::initializer_list<TControl*>{imgTip, lblTipBig, lblTip}) {
        control->SetCursor(crHandPoint);
    }
    imgTip->OnClick = [this](TObject* s) { imgTipClick(s); };
    lblTipBig->OnClick = [this](TObject* s) { imgTipClick(s); };
    lblTip->OnClick = [this](TObject* s) { imgTipClick(s); };
    pnlFiles->OnResize = [this](TObject*) { LayoutFileListTip(); };
}
