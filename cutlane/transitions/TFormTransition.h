#pragma once

// The transition-duration dialog: previews the two clips of a transition on a timeline of its
// own, lets the user change the overlap with a time spin within the bounds the neighbouring
// clips leave, marks the overlap on the position bar and offers "Apply to all" when the caller
// gives a maximum for it. It only reads the project; the caller applies the chosen duration.

#include "cutlane/transitions/TransitionDuration.h"

#include "editor/TFramePlayer.h"

#include "widgets/controls/Jexmaskspin.h"

#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

class TFormTransition : public TForm
{
public:
    explicit TFormTransition(TComponent* AOwner);
    ~TFormTransition() override;

    // clip is the first clip of the pair; the caller shows the dialog only when this is true.
    bool Initialize(TimeLineEditing::SourceLineObject* clip, int applyToAllMaximum);
    // The duration in ms chosen with OK.
    int GetDuration() const { return duration_; }
    bool GetApplyToAll() const { return crbApplyToAll->Checked(); }
    const TransitionDuration& Model() const { return model_; }

    TFramePlayer* LocFramePlayer = nullptr;
    TspSkinPanel* pnlAdditionalControls = nullptr;
    TspSkinButton* btnZoom = nullptr;
    TLabel* lblTransitionDuration = nullptr;
    TJEXMaskSpin* msTranDuration = nullptr;
    TspSkinCheckRadioBox* crbApplyToAll = nullptr;
    TspSkinButton* btnOk = nullptr;
    TspSkinButton* btnCancel = nullptr;
    // The zoom button's pictures: 0 zoom in, 1 zoom out.
    TImageList* ilAdditionalControls = nullptr;
    TActionList* ActionList = nullptr;
    TAction* aZoom = nullptr;

private:
    void FormShow(TObject* Sender);
    void msTranDurationChange(TObject* Sender);
    void crbApplyToAllClick(TObject* Sender);
    void btnOkClick(TObject* Sender);
    // The zoom command: shows or hides the zoomed view around the overlap.
    void aZoomExecute(TObject* Sender);
    void ZoomToTransition();
    // F9, the zoom command's second short cut.
    void FormShortCut(TWMKey& Msg, bool& Handled);
    // Hands the preview timeline's render text to the player; false when there is none.
    bool LoadPreview();
    void MarkOverlap();
    void EnableControls(bool on);

    TransitionDuration model_;
    int duration_ = 0;
};
