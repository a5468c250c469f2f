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

// ---- Splitters and radio groups --------------------------------------------------------------

#include "platform/vcl/StdCtrls.h"

#include <vector>

enum TResizeStyle : uint8_t
{
    rsNone,
    rsLine,
    rsUpdate,
    rsPattern
};
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

// A bar that resizes the aligned control it sits beside (the one just left of an alLeft
// splitter, right of an alRight one, and so on). While dragging, the size stays at least
// MinSize and at most what leaves the remaining client area MinSize; OnCanResize may change or
// refuse each size; with AutoSnap a size at or below MinSize snaps to 0. The neighbour's own
// Constraints apply when the size is set. rsUpdate resizes while dragging, rsLine and rsPattern
// on release, rsNone never. OnMoved runs after each size change.
class PLATFORM_API TSplitter : public TGraphicControl
{
public:
    explicit TSplitter(TComponent* AOwner);
    ~TSplitter() override;

    int MinSize() const { return minSize_; }
    void SetMinSize(int Value) { minSize_ = Value > 0 ? Value : 1; }
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(TResizeStyle Value) { resizeStyle_ = Value; }
    bool AutoSnap() const { return autoSnap_; }
    void SetAutoSnap(bool Value) { autoSnap_ = Value; }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool Value);
    // The control this splitter resizes, or null.
    TControl* FindControl() const;

    TNotifyEvent OnMoved;
    TCanResizeEvent OnCanResize;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    virtual bool CanResize(int& NewSize);
    // Keeps the cursor matching the axis the splitter drags along.
    void BoundsChanged(bool SizeChanged) override;

private:
    bool Horizontal() const { return Align() == alLeft || Align() == alRight; }
    int ControlSize() const;
    void UpdateControlSize();
    // The bar that shows where the splitter will go while rsLine or rsPattern drags.
    void ShowSplitLine(bool Visible);

    int minSize_ = 30;
    TResizeStyle resizeStyle_ = rsPattern;
    bool autoSnap_ = true;
    bool beveled_ = false;
    TControl* control_ = nullptr;
    TPoint downPos_;
    int maxSize_ = 0;
    int newSize_ = 0;
    bool sizing_ = false;
    QWidget* line_ = nullptr;
};

// A group box of radio buttons, one per line of Items, laid out in Columns. Choosing a button,
// by the user or by setting ItemIndex, runs OnClick (ItemIndex -1 clears the choice silently).
class PLATFORM_API TRadioGroup : public TGroupBox
{
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;

    TStrings* Items() const;
    void SetItems(TStrings* Value);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int Value);
    int Columns() const { return columns_; }
    void SetColumns(int Value);
    // The radio button of an item (platform use and tests).
    TRadioButton* Buttons(int Index) const;

protected:
    void BoundsChanged(bool SizeChanged) override;
    void FontChanged() override;

private:
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonClick(TObject* Sender);

    std::unique_ptr<TStringList> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};
