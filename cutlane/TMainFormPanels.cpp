// The main window's panels and commands: the four views of the panel slots, the enabled state of
// the commands, the preview, the settings, about and clear commands, the presets-update message,
// hints, and the layout while the window is resized.

#include "cutlane/Settings.h"
#include "cutlane/TMainForm.h"
#include "editor/UndoManager.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/com/ComBstr.h"
#include "platform/com/OleAuto.h"
#include "platform/vcl/SysUtils.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"

#include <algorithm>

using namespace TimeLineEditing;

void ShowOnlyControl(TWinControl* parent, TControl* control)
{
    if (!parent || !control || control->Parent() != parent) {
        return;
    }
    control->SetVisible(true);
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        if (child != control) {
            child->SetVisible(child->Align() != control->Align());
        }
    }
}

void TMainForm::ShowPanelSet(TControl* topLeft, TControl* topRight, TControl* bottom, TControl* toolbar)
{
    ShowOnlyControl(pnlTopLeft, topLeft);
    ShowOnlyControl(pnlTopRight, topRight);
    ShowOnlyControl(pnlBottom, bottom);
    ShowOnlyControl(pnlToolbarInner, toolbar);
    pnlZoom->SetVisible(!pnlVideoMenuActions->Visible());
}

void TMainForm::ShowFilesView()
{
    if (discMenu_) {
        discMenu_->StopMenuPreview();
    }
    ShowPanelSet(pnlFiles, pnlPlayer, pnlTimeline, pnlGeneralActions);
    UpdateActions();
    // The view's command stays pressed, the other views' are released.
    aShowFilesPanel->SetChecked(true);
}

void TMainForm::ShowTransitionsView()
{
    if (discMenu_) {
        discMenu_->StopMenuPreview();
    }
    ShowPanelSet(pnlTransitions, pnlPlayer, pnlTimeline, pnlGeneralActions);
    SetUpTransitionCategories();
    // The view's command stays pressed, the other views' are released.
    aShowTransitionsPanel->SetChecked(true);
}

void TMainForm::ShowChaptersView()
{
    if (discMenu_) {
        discMenu_->StopMenuPreview();
    }
    ShowPanelSet(pnlChapters, pnlPlayer, pnlTimeline, pnlChaptersActions);
    // The view's command stays pressed, the other views' are released.
    aShowChaptersPanel->SetChecked(true);
}

void TMainForm::ShowVideoMenuView()
{
    PlayerFrame->Pause();
    ShowPanelSet(pnlVideoMenu, pnlVideoMenuPreview, pnlVideoMenuWorkAreas, pnlVideoMenuActions);
    // The view's command stays pressed, the other views' are released.
    aShowVideoMenuPanel->SetChecked(true);
}

BaseLineObject* TMainForm::SelectedClip() const
{
    TQivTLDrawItem* item = EditorFrame->QivTimeLine->GetSelectSelection();
    TimeLineEditing::TimeLine* timeline = TimeLine();
    SourceLine* line = timeline ? timeline->GetSourceLine() : nullptr;
    if (!item || !line) {
        return nullptr;
    }
    // While an update batch is open the control may still show clips that are gone: the object is
    // looked for on the line rather than trusted.
    const TimeLineObject* object = EditorFrame->GetTimeLineTable()->GetObject(item);
    for (BaseLineObject* clip = line->GetFirst(); clip; clip = line->GetNext(clip)) {
        if (static_cast<const TimeLineObject*>(clip) == object) {
            return clip;
        }
    }
    return nullptr;
}

void TMainForm::UpdateActions()
{
    const bool hasClips = SourceLineCount() > 0;
    for (TAction* act : {aDeleteAllObjects, aGoToPrevKeyFrame, aGoToNextKeyFrame, aShowSaveMovieDialog}) {
        act->SetEnabled(hasClips);
    }
    BaseLineObject* selected = SelectedClip();
    aMultiTrim->SetEnabled(selected != nullptr);
    BaseLine* line = selected ? selected->GetLine() : nullptr;
    aSetTransitionDuration->SetEnabled(aShowTransitionsPanel->Enabled() && line && line->GetNext(selected));

    LayoutFileListTip();
    UpdateSplitAction();
}

void TMainForm::UpdateSplitAction()
{
    aSplit->SetEnabled(EditorFrame->aSplit->Enabled());
    UpdateChapterActions();
}

void TMainForm::UpdateChapterActions()
{
    const bool hasClips = SourceLineCount() > 0;
    miAutoSetChapters->SetEnabled(hasClips);
    miAutoSetChapters2->SetEnabled(hasClips);
    btnAutoSetChapters->SetEnabled(hasClips);
    if (discMenu_) {
        discMenu_->SetChaptersCurrentTime(EditorFrame->GetCursorTime());
    }
}

void TMainForm::EnableDiscActions(bool enable)
{
    discAnswerPending_ = false;
    aShowChaptersPanel->SetEnabled(enable);
    aEnableVideoMenu->SetEnabled(enable);
    aShowVideoMenuPanel->SetEnabled(enable);
    miChapters->SetEnabled(enable);
    const bool hasClips = SourceLineCount() > 0;
    for (TMenuItem* it :
         {miAddChapter, miAutoSetChaptersEachClip, miAutoSetChaptersInterval, miAutoSetChaptersInput}) {
        it->SetEnabled(enable && hasClips);
    }
    const bool hasChapters = discMenu_ && discMenu_->ChapterCount() > 0;
    miNextChapter->SetEnabled(enable && hasChapters);
    miPrevChapter->SetEnabled(enable && hasChapters);
}

void TMainForm::RestartPreview()
{
    TimeLineEditing::TimeLine* timeline = TimeLine();
    Com::Bstr text;
    if (!timeline || FAILED(timeline->ExportXml(text.Out(), nullptr)) || !text) {
        return;
    }
    const UnicodeString xml(text.View());
    if (!xml.IsEmpty()) {
        // The preview shows the picture at the editor's cursor: a stopped preview (a trim, the
        // output dialog, the settings) has lost its time. A playing one keeps its own.
        const double time = PlayerFrame->GetState() == 1 ? -1.0 : EditorFrame->GetCursorTime();
        FPlayerEx->SetSourceXML(xml, true, time);
    }
}

void TMainForm::StopPreview()
{
    FPlayerEx->SetEffectXML(u"", 2, true, -1.0);
    PlayerFrame->SetSource(nullptr);
    PlayerFrame->OpenSource();
    Repaint();
}

void TMainForm::HideParsingProgress()
{
    pbParsing->SetVisible(false);
}

void TMainForm::aSettingsExecute(TObject*)
{
    StopPreview();
    const MainFormHooks& hooks = GetMainFormHooks();
    const bool accepted = hooks.RunSettings &&
                          hooks.RunSettings(*this, -1, FileCollectionFrame->lvFiles->Items()->Count() == 0);
    if (accepted) {
        FUsed = true;
        Repaint();
        GetSettings().Save();
    }
    RestartPreview();
}

void TMainForm::aAboutProgramExecute(TObject*)
{
    const UnicodeString folder = IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName()));
    const UnicodeString licence = QivRegistry(HKEY_LOCAL_MACHINE, SuiteRegistryKey)
                                      .ReadString(u"PathToLicence", folder + u"License Agreement.rtf");
    if (GetMainFormHooks().RunAbout) {
        GetMainFormHooks().RunAbout(*this, folder + u"About.rtf", licence);
    }
    FUsed = true;
}

void TMainForm::aDeleteAllObjectsExecute(TObject*)
{
    if (TimeLineEditing::TimeLine* timeline = TimeLine()) {
        if (SourceLine* line = timeline->GetSourceLine()) {
            TFrameEditor::auto_update batch(EditorFrame);
            Undo::auto_multiaction step(EditorFrame->GetUndoManager());
            line->RemoveAll();
        }
    }
    EnableDiscActions(false);
}

void TMainForm::SkinHintShowHint(UnicodeString& HintStr, bool& CanShow, THintInfo& HintInfo)
{
    if (HintInfo.HintControl != EditorFrame->QivTimeLine) {
        return;
    }
    UnicodeString text;
    TRect area;
    CanShow = EditorFrame->GetHint(HintInfo.CursorPos, text, area);
    if (CanShow) {
        HintStr = text;
        HintInfo.CursorRect = area;
    }
}

void TMainForm::ApplicationEventsMessage(MSG& Msg, bool& Handled)
{
    if (Msg.hwnd != Application->Handle() || FPresetsUpdateMessage == 0 ||
        Msg.message != FPresetsUpdateMessage) {
        return;
    }
    Screen->SetCursor(crHourGlass);
    ScanMenuPresets();
    if (discMenu_) {
        discMenu_->SelectPreset(0);
    }
    Screen->SetCursor(crDefault);
    Handled = true;
}

void TMainForm::FormResize(TObject*)
{
    if (!pnlTopRight || !pnlTopLeft || !splVertical) {
        return;
    }
    const int missing = splVertical->MinSize() - pnlTopRight->Width();
    if (missing > 0) {
        pnlTopLeft->SetWidth(std::max(0, pnlTopLeft->Width() - missing));
    }
}

void TMainForm::pnlMainToolbarResize(TObject*)
{
    pnlMainToolbarInner->SetLeft((pnlMainToolbar->Width() - pnlMainToolbarInner->Width()) / 2);
}

void TMainForm::splHorizontalCanResize(TObject*, int&, bool& Accept)
{
    Accept = false;
}
