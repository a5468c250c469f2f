#pragma once

// The skinned panel: painted from a "panel" entry's picture, or filled with the entry's (or the
// skin's button-face) colour; its caption is centred.

#include "platform/skin/TspSkinControl.h"
#include "platform/vcl/Controls.h"

class PLATFORM_API TspSkinPanel : public TspSkinControl
{
public:
    explicit TspSkinPanel(TComponent* AOwner);
    ~TspSkinPanel() override;

protected:
    void Paint() override;
};
