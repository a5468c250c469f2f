#pragma once

// The skinned check box: its mark from a "checkbox" entry's check and uncheck images (hot and
// disabled faces where the entry has them), its caption beside it. A click toggles Checked and
// then raises OnClick.

#include "platform/skin/TspSkinControl.h"
#include "platform/vcl/Controls.h"

class PLATFORM_API TspSkinCheckRadioBox : public TspSkinControl
{
public:
    explicit TspSkinCheckRadioBox(TComponent* AOwner);
    ~TspSkinCheckRadioBox() override;

    bool Checked() const { return checked_; }
    void SetChecked(bool Value);

protected:
    void Paint() override;
    void Click() override;

private:
    bool checked_ = false;
    bool hot_ = false;
};
