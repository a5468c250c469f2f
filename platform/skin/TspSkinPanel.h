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
    // Paints the panel into the DC as Paint paints it on the control's canvas: a control that
    // composes its picture off screen hands the DC of its buffer.
    virtual void PaintWindow(HDC DC);

private:
    void PaintPanel(TCanvas* Target);
};
