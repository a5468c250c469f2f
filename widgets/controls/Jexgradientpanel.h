#pragma once

// The gradient panel: a graphic control filled with a two-colour linear gradient, left to right
// or bottom to top, with an end colour that may fade to fully transparent. The settings dialog
// places it one pixel high as the separator line under a section caption. Drawn with GDI+ into
// an off-screen bitmap, copied once per paint.

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

class TJEXGradientPanel : public TGraphicControl
{
public:
    explicit TJEXGradientPanel(TComponent* AOwner);
    ~TJEXGradientPanel() override;

    bool Vertical() const { return vertical_; }
    void SetVertical(bool Value);
    bool UseSkinColor() const { return useSkinColor_; }
    void SetUseSkinColor(bool Value);
    // The misspelling is the published name the forms set.
    bool Transporent() const { return transporent_; }
    void SetTransporent(bool Value);
    // Only the low three bytes count (red, green, blue): system colours are not resolved.
    TColor StartColor() const { return startColor_; }
    void SetStartColor(TColor Value);
    TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor Value);
    // With UseSkinColor, the skin's highlight colour is the start and its window colour the end.
    TspSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TspSkinData* Value);
    // The gradient's end points in the control: (0, 0) to (Width, 0), or (0, Height) to (0, -1).
    TPoint GradientStart() const;
    TPoint GradientEnd() const;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool vertical_ = false;
    bool useSkinColor_ = true;
    bool transporent_ = false;
    TColor startColor_ = clWindow;
    TColor endColor_ = 255;
    TspSkinData* skinData_ = nullptr;
    ULONG_PTR gdiplusToken_ = 0;
};
