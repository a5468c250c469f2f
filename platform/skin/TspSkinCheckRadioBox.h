#pragma once

// The skinned check box: its mark from a "checkbox" entry's check and uncheck images (hot and
// disabled faces where the entry has them), its caption beside it. A click toggles Checked and
// then raises OnClick.

#include "platform/skin/TspSkinBinding.h"
#include "platform/vcl/Controls.h"

class PLATFORM_API TspSkinCheckRadioBox : public TCustomControl
{
public:
    explicit TspSkinCheckRadioBox(TComponent* AOwner);
    ~TspSkinCheckRadioBox() override;

    TspSkinData* SkinData() const { return skin_.SkinData(); }
    void SetSkinData(TspSkinData* Value) { skin_.SetSkinData(Value); }
    const UnicodeString& SkinDataName() const { return skin_.SkinDataName(); }
    void SetSkinDataName(const UnicodeString& Value) { skin_.SetSkinDataName(Value); }

    bool Checked() const { return checked_; }
    void SetChecked(bool Value);

protected:
    void Paint() override;
    void Click() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TspSkinBinding skin_;
    bool checked_ = false;
    bool hot_ = false;
};
