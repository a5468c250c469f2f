#pragma once

// The skinned panel: painted from a "panel" entry's picture, or filled with the entry's (or the
// skin's button-face) colour; its caption is centred.

#include "platform/skin/TspSkinControl.h"
#include "platform/vcl/Controls.h"

// The edge drawn over the panel's face: none, a one-pixel frame in the skin's shadow colour, or
// a one-pixel bevel that sinks (shadow top and left, highlight bottom and right) or rises.
enum TspSkinBorderStyle : uint8_t
{
    sbsNone,
    sbsFrame,
    sbsLowered,
    sbsRaised
};

class PLATFORM_API TspSkinPanel : public TspSkinControl
{
public:
    explicit TspSkinPanel(TComponent* AOwner);
    ~TspSkinPanel() override;

    TspSkinBorderStyle BorderStyle() const { return borderStyle_; }
    // Repaints with the new edge.
    void SetBorderStyle(TspSkinBorderStyle Value);

protected:
    void Paint() override;
    // Paints the panel into the DC as Paint paints it on the control's canvas: a control that
    // composes its picture off screen hands the DC of its buffer.
    virtual void PaintWindow(HDC DC);

private:
    void PaintPanel(TCanvas* Target);
    void PaintBorder(TCanvas* Target, const TRect& Client);

    TspSkinBorderStyle borderStyle_ = sbsNone;
};
