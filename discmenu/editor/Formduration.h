#pragma once

// The duration dialog: asks for one time value in milliseconds through a time spin edit. The
// caller may change the caption, the position and the spin's minimum before showing it modally
// and reads Value after OK; Cancel or closing the dialog leaves the value given to Setup. The
// "Apply to all" box is shown only on request, and its state is not reported.

#include "widgets/controls/Jexmaskspin.h"

#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinLabel.h"
#include "platform/vcl/Forms.h"

#include <cstdint>

class TsiLang;

class TFormDuration : public TForm
{
public:
    explicit TFormDuration(TComponent* AOwner);
    ~TFormDuration() override;

    // A negative value is refused (false) and changes nothing. Otherwise the value is kept and
    // shown; without the "Apply to all" box the dialog is made 23 pixels lower.
    bool Setup(int32_t Value, bool ShowApplyToAll);

    void OkButtonClick(TObject* Sender);
    void CancelButtonClick(TObject* Sender);

    // The value given to Setup, or the spin's value after OK (milliseconds).
    int32_t Value = 0;

    TspDynamicSkinForm* SkinForm = nullptr;
    TspSkinStdLabel* stdlSourceDuration = nullptr;
    TJEXMaskSpin* TimeEdit = nullptr;
    TspSkinCheckRadioBox* crbApplyToAll = nullptr;
    TspSkinBevel* Bevel = nullptr;
    TspSkinButton* OkButton = nullptr;
    TspSkinButton* CancelButton = nullptr;
    TsiLang* Lang = nullptr;
};
