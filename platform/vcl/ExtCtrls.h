#pragma once

// Panels, bevels, images and timers.

#include "platform/vcl/Controls.h"

#include <memory>

class QTimer;

// A container with optional bevels. Children align inside BorderWidth and the bevels; the
// caption is drawn in the middle.
class PLATFORM_API TPanel : public TCustomControl
{
public:
    explicit TPanel(TComponent* AOwner);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut Value);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut Value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool Value);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);

    TRect AdjustedClientRect() const override;

protected:
    void Paint() override;
    void TextChanged() override { Invalidate(); }

private:
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
    bool parentBackground_ = false;
    bool showCaption_ = true;
};

enum TBevelStyle : uint8_t
{
    bsLowered,
    bsRaised
};
enum TBevelShape : uint8_t
{
    bsBox,
    bsFrame,
    bsTopLine,
    bsBottomLine,
    bsLeftLine,
    bsRightLine,
    bsSpacer
};

class PLATFORM_API TBevel : public TGraphicControl
{
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// Shows a picture: at the top-left, centred (Center), stretched to the control (Stretch), or
// scaled keeping its proportions (Proportional: only shrinks unless Stretch).
class PLATFORM_API TImage : public TGraphicControl
{
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* Value);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool Value);
    bool Center() const { return center_; }
    void SetCenter(bool Value);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    // Where the picture is drawn within the control.
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    void PictureChanged();
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
};

// Runs OnTimer every Interval milliseconds on the user-interface thread while Enabled (and
// Interval > 0 and OnTimer set). Setting Interval or Enabled restarts the count.
class PLATFORM_API TTimer : public TComponent
{
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned Value);
    // Assigning the handler through SetOnTimer starts a timer that waited for one.
    void SetOnTimer(TNotifyEvent Value);

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    QTimer* timer_ = nullptr;
    bool enabled_ = true;
    unsigned interval_ = 1000;
};
