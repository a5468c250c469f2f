#include "cutlane/transitions/TFormTransition.h"

#include "cutlane/transitions/TrimToolGlyphs.h"

#include "widgets/controls/Jexmultytrim.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"

TFormTransition::TFormTransition(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"FormTransition");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(530);
    SetClientHeight(528);
    SetBorderIcons(TBorderIcons() << biSystemMenu);
    SetCaption(u"Transition");
    // The window menu keeps move and close only.
    HMENU systemMenu = GetSystemMenu(Handle(), FALSE);
    for (UINT command : {SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_SIZE}) {
        EnableMenuItem(systemMenu, command, MF_BYCOMMAND | MF_GRAYED);
    }

    LocFramePlayer = new TFramePlayer(this);
    LocFramePlayer->SetParent(this);
    LocFramePlayer->SetBounds(5, 5, 520, 473);
    LocFramePlayer->SetAnchors(TAnchors() << akLeft << akTop << akRight << akBottom);
    LocFramePlayer->UpdateState();
    LocFramePlayer->SetTabStop(false);
    LocFramePlayer->SetButtonsLayout(1);
    if (LocFramePlayer->btnSnapshot) {
        LocFramePlayer->btnSnapshot->SetVisible(false);
    }
    if (LocFramePlayer->btnNextScene) {
        LocFramePlayer->btnNextScene->SetVisible(false);
    }
    if (LocFramePlayer->trPosition) {
        LocFramePlayer->trPosition->SetMoveZoomAreaByMouse(true);
    }

    pnlAdditionalControls = Make<TspSkinPanel>(this, this, u"pnlAdditionalControls", 130, 447, 335, 26);
    ilAdditionalControls = Make<TImageList>(this, u"ilAdditionalControls");
    AddTrimToolGlyphs(ilAdditionalControls, {tgZoomIn, tgZoomOut});
    ActionList = Make<TActionList>(this, u"ActionList");
    aZoom = Make<TAction>(this, u"aZoom");
    aZoom->SetActionList(ActionList);
    aZoom->SetCaption(u"Zoom");
    aZoom->SetHint(u"Zoom");
    aZoom->SetShortCut(ShortCut('Z', TShiftState() << ssCtrl << ssAlt));
    aZoom->OnExecute = [this](TObject* s) { aZoomExecute(s); };
    btnZoom = Make<TspSkinButton>(this, pnlAdditionalControls, u"btnZoom", 0, 0, 27, 26);
    btnZoom->SetAction(aZoom);
    // The button shows its picture only.
    btnZoom->SetCaption(u"");
    btnZoom->SetImageList(ilAdditionalControls);
    btnZoom->SetImageIndex(0);
    btnZoom->SetHint(u"Zoom");
    btnZoom->SetShowHint(true);
    lblTransitionDuration =
        Make<TLabel>(this, pnlAdditionalControls, u"lblTransitionDuration", 40, 5, 150, 15)
            .Caption(u"Transition Duration:");
    lblTransitionDuration->SetAlignment(taRightJustify);
    msTranDuration = Make<TJEXMaskSpin>(this, pnlAdditionalControls, u"msTranDuration", 200, 2, 98, 21);
    msTranDuration->SetHint(u"Duration of transition between scenes");
    msTranDuration->SetShowHint(true);
    crbApplyToAll =
        Make<TspSkinCheckRadioBox>(this, this, u"crbApplyToAll", 7, 495, 150, 20).Caption(u"Apply to all");
    crbApplyToAll->SetChecked(false);
    btnOk = Make<TspSkinButton>(this, this, u"btnOk", 350, 494, 80, 24).Caption(u"OK");
    btnOk->SetDefault(true);
    btnCancel = Make<TspSkinButton>(this, this, u"btnCancel", 440, 494, 80, 24).Caption(u"Cancel");
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);

    OnShow = [this](TObject* s) { FormShow(s); };
    msTranDuration->OnChange = [this](TObject* s) { msTranDurationChange(s); };
    crbApplyToAll->OnClick = [this](TObject* s) { crbApplyToAllClick(s); };
    btnOk->OnClick = [this](TObject* s) { btnOkClick(s); };
    OnShortCut = [this](TWMKey& m, bool& h) { FormShortCut(m, h); };
}

TFormTransition::~TFormTransition()
{
    if (LocFramePlayer) {
        LocFramePlayer->SetSource(nullptr);
    }
}

bool TFormTransition::Initialize(TimeLineEditing::SourceLineObject* clip, int applyToAllMaximum)
{
    const bool built = model_.Initialize(clip, applyToAllMaximum);
    crbApplyToAll->SetEnabled(model_.ApplyToAllOffered());
    crbApplyToAll->SetVisible(model_.ApplyToAllOffered());
    duration_ = 0;
    if (!built) {
        return false;
    }
    msTranDuration->SetMaxValue(model_.PairMaximum());
    msTranDuration->SetMinValue(0);
    msTranDuration->SetValue(model_.Duration());
    duration_ = model_.Duration();
    return LoadPreview();
}

bool TFormTransition::LoadPreview()
{
    TimeLineEditing::TimeLine* preview = model_.PreviewTimeLine();
    Com::Bstr text;
    if (!preview || preview->ExportXml(text.Out(), nullptr) != S_OK || !text) {
        return false;
    }
    const UnicodeString xml(text.Get());
    return !xml.IsEmpty() && LocFramePlayer->SetXMLSource(xml);
}

void TFormTransition::EnableControls(bool on)
{
    msTranDuration->SetEnabled(on);
    aZoom->SetEnabled(on);
    btnOk->SetEnabled(on);
}

void TFormTransition::MarkOverlap()
{
    TJEXMultyTrim* bar = LocFramePlayer->trPosition;
    if (!bar) {
        return;
    }
    const TimeRange preview = model_.Preview();
    const TimeRange overlap = model_.Overlap();
    bar->SetRange(preview.begin, preview.end);
    bar->Selections->Clear();
    bar->AddSelection(overlap.begin, overlap.end);
    bar->Invalidate();
}

void TFormTransition::FormShow(TObject*)
{
    const bool ready = model_.PreviewTimeLine() && model_.FirstCopy() && model_.SecondCopy();
    EnableControls(ready);
    if (!ready) {
        duration_ = 0;
        return;
    }
    MarkOverlap();
}

void TFormTransition::msTranDurationChange(TObject*)
{
    if (!model_.PreviewTimeLine()) {
        return;
    }
    model_.SetDuration(msTranDuration->GetValue());
    MarkOverlap();
    if (LocFramePlayer->trPosition && LocFramePlayer->trPosition->ShowZoom()) {
        ZoomToTransition();
    }
    LoadPreview();
}

void TFormTransition::crbApplyToAllClick(TObject*)
{
    const int m = model_.SpinMaximum(crbApplyToAll->Checked());
    if (msTranDuration->GetValue() > m && msTranDuration->CanFocus()) {
        msTranDuration->SetFocus();
    }
    msTranDuration->SetMaxValue(m);
}

void TFormTransition::btnOkClick(TObject*)
{
    duration_ = msTranDuration->GetValue();
    SetModalResult(mrOk);
}

void TFormTransition::ZoomToTransition()
{
    const TimeRange view = model_.ZoomView();
    LocFramePlayer->trPosition->SetViewRange(view.begin, view.end);
}

void TFormTransition::FormShortCut(TWMKey& Msg, bool& Handled)
{
    if (ShortCutFromMessage(TMessage{Msg.Msg, Msg.CharCode, Msg.KeyData, 0}) == ShortCut(VK_F9, {})) {
        if (aZoom->Enabled()) {
            aZoom->Execute();
        }
        Handled = true;
    }
}

void TFormTransition::aZoomExecute(TObject*)
{
    const UnicodeString hint = btnZoom->ImageIndex() != 0 ? u"Zoom" : u"Cancel zoom";
    btnZoom->SetImageIndex(btnZoom->ImageIndex() != 0 ? 0 : 1);
    aZoom->SetHint(hint);
    btnZoom->SetHint(hint);
    TJEXMultyTrim* bar = LocFramePlayer->trPosition;
    if (!bar || !model_.PreviewTimeLine()) {
        return;
    }
    if (bar->ShowZoom()) {
        bar->SetShowZoom(false);
        return;
    }
    ZoomToTransition();
    bar->SetShowZoom(true);
    // The frame lays out the taller position bar when its panels are aligned again.
    for (TspSkinPanel* panel : {LocFramePlayer->pnlPosition, LocFramePlayer->pnlStatus}) {
        if (panel) {
            panel->SetAlign(alCustom);
            panel->SetAlign(alBottom);
        }
    }
}
