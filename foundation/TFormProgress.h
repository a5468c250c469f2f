#pragma once

// The progress window of long loops that run on the user-interface thread: a percentage gauge and
// a Cancel button, not modal. The loop calls ShowProgress after each step (which also lets the
// window handle its messages), asks IsProgressCancelled, and calls HideProgress at the end. There
// is at most one such window, FormProgress.

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/vcl/Forms.h"

class TFormProgress : public TForm
{
public:
    explicit TFormProgress(TComponent* AOwner);
    ~TFormProgress() override;

    // Escape clicks Cancel while it is enabled.
    bool DialogKey(WORD Key, TShiftState Shift) override;

    void btnCancelClick(TObject* Sender);
    bool Cancelled() const { return cancelled_; }

    TspSkinGauge* sgProgress = nullptr;
    TspSkinButton* btnCancel = nullptr;
    TspDynamicSkinForm* SkinForm = nullptr;
    TsiLang* siLang = nullptr;

private:
    bool cancelled_ = false;
};

extern TFormProgress* FormProgress;

// Shows the window (creating it at the first call, when disableOtherWindows also decides whether
// the program's other windows are disabled while it exists), sets the gauge and the Cancel
// button, and handles the pending messages. Code that calls it must tolerate other handlers of
// the program running inside the call.
void ShowProgress(int percent, bool cancelEnabled, bool disableOtherWindows);
// Closes and frees the window, enabling the windows disabled at its creation.
void HideProgress();
// Whether Cancel was pressed since the window was created; false without a window.
bool IsProgressCancelled();
