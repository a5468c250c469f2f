#pragma once

// The selection's other overlays: the pick outline, an animated ring along the inside of the
// window under the cursor during a window pick; the measurement hints, small painted labels with
// the area's position, width and height; and the recording-area marker, four corner brackets just
// outside the recorded area, flashing while a recording runs. Like the other overlays they have
// no border, stay on top, let the mouse through and are driven only by the selection controller.
// User-interface thread only.

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <memory>

// The pick outline: a ring of 2 to 6 pixels that grows and shrinks every 75 ms while shown.
class TFormQIVPCFrame : public TForm
{
public:
    explicit TFormQIVPCFrame(TComponent* AOwner);

    // Shows the ring along the inside of the screen rectangle, or hides it.
    void SetFrame(bool visible, const TRect& screenRect);
    void SetFrameBounds(bool visible, int left, int top, int width, int height);

    // In client coordinates.
    const TRect& FrameRect() const { return frame_; }
    int Thickness() const { return thickness_; }
    void CtmrAnimateTimer(TObject* Sender);

    TTimer* CtmrAnimate = nullptr;

    static constexpr int MinThickness = 2;
    static constexpr int MaxThickness = 6;
    static constexpr int MinOpacity = 100;
    static constexpr int MaxOpacity = 240;

protected:
    void DoShow() override;
    void DoHide() override;

private:
    void BuildRing();

    TRect frame_;
    int thickness_ = MinThickness;
    int step_ = 1;
};

// The recording-area marker: lime corner brackets 8 pixels thick around the area, at opacity 200;
// flashing turns them white and lime every second, pulsing runs their opacity between 50 and 250.
class TFormQIVPCHalo : public TForm
{
public:
    explicit TFormQIVPCHalo(TComponent* AOwner);

    void SetHalo(bool visible, const TRect& screenRect);
    void SetHaloBounds(bool visible, int left, int top, int width, int height);
    void StartFlash();
    void StopFlash();
    void StartPulse();
    void StopPulse();

    // In client coordinates.
    const TRect& AreaRect() const { return area_; }
    bool Flashing() const { return CtmrFlash->Enabled(); }
    bool Pulsing() const { return CtmrMorph->Enabled(); }
    void CtmrFlashTimer(TObject* Sender);
    void CtmrMorphTimer(TObject* Sender);

    TTimer* CtmrMorph = nullptr;
    TTimer* CtmrFlash = nullptr;

    static constexpr int Thickness = 8;
    static constexpr int ArmLength = 50;
    static constexpr int PulseLow = 50;
    static constexpr int PulseHigh = 250;

protected:
    void DoShow() override;
    void DoHide() override;
    void CreateParams(TCreateParams& Params) override;

private:
    void BuildRegion();

    TRect area_;
    int baseOpacity_ = 200;
    TColor baseColor_ = clLime;
    bool flag_ = false; // the flash phase while flashing, rising while pulsing
};

class TFormQIVPCHint;

// The hint's surface: paints the label.
class TQIVPCHintSurface : public TCustomControl
{
public:
    explicit TQIVPCHintSurface(TFormQIVPCHint* owner);

protected:
    void Paint() override;

private:
    TFormQIVPCHint* form_;
};

// A measurement hint: white at opacity 192, black Tahoma text with an arrow of its kind: 0 the
// position (a corner), positive the width (a horizontal arrow), negative the height (a vertical
// arrow, the text turned to run downward). Sized from its text.
class TFormQIVPCHint : public TForm
{
public:
    explicit TFormQIVPCHint(TComponent* AOwner);
    ~TFormQIVPCHint() override;

    void SetKind(int kind);
    // The label's text (a control's SetText is its caption, so this one has a name of its own).
    void SetHintText(const UnicodeString& text);
    void SetAngle(int angle);
    int Kind() const { return kind_; }
    int Angle() const { return angle_; }
    const UnicodeString& HintText() const { return text_; }

    TQIVPCHintSurface* Surface = nullptr;

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    friend class TQIVPCHintSurface;
    void PaintHint(TCanvas* canvas);

    UnicodeString text_;
    int kind_ = 0;
    int angle_ = 0;
    // The font the text is measured and drawn with: the form's, turned by the angle.
    std::unique_ptr<TFont> textFont_;
};
