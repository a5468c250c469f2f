#pragma once

// The base of custom-painted skinned controls. The control is painted as one image of its size:
// CreateControlSkinImage when its entry (a custom-control entry with a usable picture area) is
// in the skin, CreateControlDefaultImage otherwise: without a container, without an entry, with
// an entry of another kind or a damaged one (a picture index that names no picture, an area
// outside the picture, corner points or a client rectangle outside the area). Derived controls
// override the two hooks; the skin image of the base is the entry's nine-part picture at the
// control's size. With AlphaBlend on, the image is laid over the parent's picture behind the
// control with the opacity AlphaBlendValue.

#include "platform/skin/SkinImage.h"
#include "platform/skin/TspSkinControl.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Export.h"

class PLATFORM_API TspSkinCustomControl : public TspSkinControl
{
public:
    explicit TspSkinCustomControl(TComponent* AOwner);
    ~TspSkinCustomControl() override;

    // Reads the entry again, applies CalcSize to the current size and repaints.
    void ChangeSkinData() override;
    // The size passes CalcSize first.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // Whether the control paints from its entry now (what GetSkinData found).
    bool Skinned() const { return skinned_; }

    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool Value);
    int AlphaBlendValue() const { return alphaBlendValue_; }
    // Clamped into 0 ... 255.
    void SetAlphaBlendValue(int Value);

    // The control's image at its size, as Paint puts it on the screen (blending included).
    QImage ControlImage();

protected:
    TspSkinCustomControl(TComponent* AOwner, const UnicodeString& ASkinDataName);

    // Reads the entry's picture, area, cut, stretch effect and font into the fields below; an
    // entry without a client rectangle takes the one its corner points span, one without corner
    // points stretches whole.
    void GetSkinData() override;
    // The size the control takes for a requested one. Skin pictures stretch to every size, so the
    // pack's own rule keeps it; derived controls fix a height or width of their own.
    virtual void CalcSize(int& W, int& H);
    // The plain look: the skin's (or the system's) button face framed in its shadow colour.
    virtual void CreateControlDefaultImage(TBitmap* B);
    // The entry's picture area rebuilt at B's size: corners kept, edges and client stretched
    // ("stretcheffect") or repeated.
    virtual void CreateControlSkinImage(TBitmap* B);
    void Paint() override;

    // From the entry (empty, none while the control is not skinned).
    TBitmap* Picture = nullptr;
    TRect SkinRect, ClRect;
    TPoint LTPt, RTPt, LBPt, RBPt;
    bool StretchEffect = false;
    UnicodeString FontName = u"Tahoma";
    TFontStyles FontStyle;
    int FontHeight = 13;
    TColor FontColor = 0;

private:
    bool skinned_ = false;
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 200;
    // The memory of the last paint's picture, painted on again at the same size.
    HBITMAP paintBitmap_ = nullptr;
};
