#pragma once

// The skinned panel: painted from a "panel" entry's picture, or filled with the entry's (or the
// skin's button-face) colour; its caption is centred.

#include "platform/skin/TspSkinBinding.h"
#include "platform/vcl/Controls.h"

class PLATFORM_API TspSkinPanel : public TCustomControl
{
public:
    explicit TspSkinPanel(TComponent* AOwner);
    ~TspSkinPanel() override;

    TspSkinData* SkinData() const { return skin_.SkinData(); }
    void SetSkinData(TspSkinData* Value) { skin_.SetSkinData(Value); }
    const UnicodeString& SkinDataName() const { return skin_.SkinDataName(); }
    void SetSkinDataName(const UnicodeString& Value) { skin_.SetSkinDataName(Value); }

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TspSkinBinding skin_;
};
