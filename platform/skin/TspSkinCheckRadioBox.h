#pragma once

// The skinned check box: its mark from a "checkbox" entry's check and uncheck images (hot and
// disabled faces where the entry has them), its caption beside it. A click toggles Checked and
// then raises OnClick. A radio box (Radio, or the skin entry "radiobox") reads that entry, draws a
// round mark in the plain look, and a click checks it and clears the other radio boxes of the
// same parent.

#include "platform/skin/TspSkinControl.h"
#include "platform/vcl/Controls.h"

class PLATFORM_API TspSkinCheckRadioBox : public TspSkinControl
{
public:
    explicit TspSkinCheckRadioBox(TComponent* AOwner);
    ~TspSkinCheckRadioBox() override;

    bool Checked() const { return checked_; }
    void SetChecked(bool Value);
    bool Radio() const;
    // Also moves the entry between "checkbox" and "radiobox" while it has the default name.
    void SetRadio(bool Value);

protected:
    void Paint() override;
    void Click() override;

private:
    bool checked_ = false;
    bool hot_ = false;
    bool radio_ = false;
};
