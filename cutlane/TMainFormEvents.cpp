// The main window's answers to the player, the editor, the timeline's markers, the disc-menu
// frames and the project manager.

#include "cutlane/TMainForm.h"
#include "cutlane/transitions/BaseEffectItem.h"
#include "editor/UndoManager.h"
#include "foundation/TFormMessageDlg.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/vcl/WinUser.h"
#include "timeline/model/BaseLine.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubview.h"

using namespace TimeLineEditing;

namespace {

constexpr int kMessageInformation = 2;
constexpr MsgDlgStdButtons kOk = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbOK));
// The kind of a clip under the mouse.
constexpr int kHitClip = 2;
// The project manager's progress above which the gauge goes.
constexpr double kProgressDone = 98.0;
// The images of the disc-menu switch button.
constexpr int kMenuOnImage = 15;
constexpr int kMenuOffImage = 16;

void GiveSkin(TspSkinButton* button, const UnicodeString& skin)
{
    if (button && button->SkinDataName() != skin) {
        button->SetSkinDataName(skin);
    }
}

bool IsKeyPressed(int key)
{
    return GetKeyState(key) < 0;
}

} // namespace

void TMainForm::OnControlsResize(TFramePlayer* player)
{
    for (TspSkinButton* button :
         {player->btnPlay, player->btnPrevFrame, player->btnFullScreen, player->btnMute, btnPrevKeyframe}) {
        GiveSkin(button, u"gray_midpanel_acorfirst");
    }
    for (TspSkinButton* button :
         {player->btnStop, player->btnNextFrame, player->btnSnapshot, player->btnVolume, btnNextKeyframe}) {
        GiveSkin(button, u"gray_midpanel_acorlast");
    }
    GiveSkin(player->btnNextScene, u"gray_midpanel_button");
}

void TMainForm::OnMarkerInsert(TimeLineObject*, bool before)
{
    if (!before) {
        UpdateChapterActions();
    }
}

void TMainForm::OnMarkerRemove(TimeLineObject*, bool before)
{
    if (!before) {
        UpdateChapterActions();
    }
}

void TMainForm::OnMarkerChange(TimeLineObject*, bool before)
{
    if (!before) {
        UpdateChapterActions();
    }
}

void TMainForm::OnUpdateActions(TFrameEditor*)
{
    UpdateActions();
}

void TMainForm::OnUpdateSplitAction(TFrameEditor*)
{
    UpdateSplitAction();
}

void TMainForm::OnTimeLineChange(TFrameEditor*)
{
    RestartPreview();
}

void TMainForm::OnDropOnClip(TFrameEditor*, BaseLine* line, BaseLineObject* clip, double overlap)
{
    MubSelectedItems* selected =
        conTransitions->GetView() ? conTransitions->GetView()->GetSelectedItems() : nullptr;
    auto* item = dynamic_cast<VideoComposeItem*>(selected ? selected->GetFirstSelectedItem() : nullptr);
    auto* sourceClip = dynamic_cast<SourceLineObject*>(clip);
    if (!item || !sourceClip || !line) {
        return;
    }
    bool moved = false;
    bool follows = false;
    {
        Undo::auto_multiaction step(EditorFrame->GetUndoManager());
        sourceClip->GetVideoCompose()->SetId(item->GetComposeID());
        BaseLineObject* next = line->GetNext(clip);
        if (next && next->GetBegin() >= clip->GetEnd()) {
            follows = true;
            const double begin = next->GetBegin();
            line->MoveObjectBy(next, -overlap);
            moved = next->GetBegin() != begin;
        }
    }
    if (moved) {
        FUsed = true;
        FEdited = true;
    } else if (follows) {
        ShowMessageDlg(siLang1->GetText(u"IDS_CannotAddTransition"), kMessageInformation, kOk);
    }
}

void TMainForm::OnTimeLineMouseUp(TFrameEditor*, TMouseButton button, TPoint point, TQivTLDrawItem*, int kind)
{
    if (button == mbRight && kind == kHitClip) {
        const TPoint screen = EditorFrame->QivTimeLine->ClientToScreen(point);
        pmEditor->Popup(screen.x, screen.y);
    }
}

void TMainForm::OnKeyMessage(TFrameEditor*, TMessage& message, bool& handled)
{
    if (message.Msg != WM_KEYDOWN && message.Msg != WM_SYSKEYDOWN) {
        return;
    }
    const auto key = static_cast<WORD>(message.WParam);
    const bool ctrl = IsKeyPressed(VK_CONTROL);
    const bool arrow = key == VK_LEFT || key == VK_RIGHT;
    if ((arrow && ctrl && (IsKeyPressed(VK_MENU) || IsKeyPressed(VK_SHIFT))) || key == VK_F8) {
        // The window's own commands take these keys.
        TWMKey keyMessage{message.Msg, key, 0, static_cast<LONG>(message.LParam), 0};
        if (IsShortCut(keyMessage)) {
            handled = true;
        }
        return;
    }
    if (key == VK_DELETE && discMenu_ && pnlChapters->Visible() && discMenu_->CanRemoveChapter()) {
        discMenu_->RemoveChapter();
        handled = true;
    }
}

void TMainForm::OnMenuChapterChosen(int index)
{
    MarkerList* markers = TimeLine() ? TimeLine()->GetMarkers() : nullptr;
    if (!markers || index >= markers->GetCount()) {
        return;
    }
    PlayerFrame->SetPosition(index < 0 ? 0.0 : markers->GetAt(index)->GetTime());
    PlayerFrame->SetXMLSource();
    aShowChaptersPanel->Execute();
}

bool TMainForm::OnChaptersMenuBusy()
{
    return discMenu_ && discMenu_->IsMenuBusy();
}

void TMainForm::OnChapterSelectionChange()
{
    MarkerList* markers = TimeLine() ? TimeLine()->GetMarkers() : nullptr;
    const int index = discMenu_ ? discMenu_->SelectedChapter() : -1;
    if (markers && index >= 0 && index < markers->GetCount()) {
        PlayerFrame->SetPosition(markers->GetAt(index)->GetTime());
    }
}

void TMainForm::OnChapterChange(bool before)
{
    if (!discMenu_) {
        return;
    }
    if (before) {
        discMenu_->BeginMenuChange();
    } else {
        discMenu_->EndMenuChange();
    }
}

void TMainForm::OnDiscMenuSwitch(bool before)
{
    if (!discMenu_) {
        return;
    }
    if (before) {
        discMenu_->StopMenuPreview();
        return;
    }
    const bool on = discMenu_->IsMenuEnabled();
    aEnableVideoMenu->SetCaption(on ? u"Disc Menu Enabled" : u"Disc Menu Disabled");
    // The switch's button shows the action's image.
    aEnableVideoMenu->SetImageIndex(on ? kMenuOnImage : kMenuOffImage);
}

void TMainForm::OnProjectProgress(double percent)
{
    if (percent > kProgressDone) {
        HideParsingProgress();
        return;
    }
    // A large project reports each of its clips: the gauge and the pending messages are
    // attended to when the shown percentage changes, not at every clip.
    const int position = static_cast<int>(percent);
    if (pbParsing->Visible() && pbParsing->Position() == position) {
        return;
    }
    pbParsing->SetPosition(position);
    pbParsing->SetVisible(true);
    Application->ProcessMessages();
}
