#pragma once

// A skinnable activity bar without a known end (a marquee): gradient thumbs run from left to
// right and start again, moved by the control's own 30 ms timer while Run is on. With Progress
// on it is a plain progress bar between Min and Max instead. Without a skin the picture is drawn
// from the control's colours; with the "JEXBoundlessSlider" entry of a skin the thumb picture
// comes from the entry's "ThumbRect" and runs inside its "ProgressArea".

#include "platform/skin/TspSkinCustomControl.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"

#include <memory>

enum TJEXBorderStyle
{
    sRect3D,
    sFlatRect,
    sFlatRoundRect,
};

enum TJEXBlsSliderStyle
{
    bsGradient,
    bsThumbs,
};

class TJEXBoundlessSlider : public TspSkinCustomControl
{
public:
    explicit TJEXBoundlessSlider(TComponent* AOwner);
    ~TJEXBoundlessSlider() override;

    // Timer off, thumbs blanked, position 0; Run keeps its value.
    void Clear();

    const UnicodeString& Caption() const { return caption_; }
    void SetCaption(const UnicodeString& Value);
    TJEXBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TJEXBorderStyle Value);
    TJEXBlsSliderStyle SliderStyle() const { return sliderStyle_; }
    void SetSliderStyle(TJEXBlsSliderStyle Value);
    bool AutoThumbLength() const { return autoThumbLength_; }
    void SetAutoThumbLength(bool Value);
    int ThumbLength() const { return thumbLength_; }
    void SetThumbLength(int Value);
    int ThumbCount() const { return thumbCount_; }
    void SetThumbCount(int Value);
    bool DivideThumb() const { return divideThumb_; }
    void SetDivideThumb(bool Value) { divideThumb_ = Value; }
    // Pixels per tick; taken only when greater than 0 and less than Width / 2.
    int Interval() const { return interval_; }
    void SetInterval(int Value);
    bool Progress() const { return progress_; }
    void SetProgress(bool Value);
    int Min() const { return min_; }
    void SetMin(int Value);
    int Max() const { return max_; }
    void SetMax(int Value);
    // The value with Progress on, 0 otherwise; set only with Progress and inside Min .. Max.
    int Position() const { return progress_ ? position_ : 0; }
    void SetPosition(int Value);
    bool Run() const { return run_; }
    void SetRun(bool Value);
    TColor ColorBorder() const { return colorBorder_; }
    void SetColorBorder(TColor Value);
    TColor ColorBack() const { return colorBack_; }
    void SetColorBack(TColor Value);
    TColor ColorThumb() const { return colorThumb_; }
    void SetColorThumb(TColor Value);
    TColor ColorThumbEnd() const { return colorThumbEnd_; }
    void SetColorThumbEnd(TColor Value);

    // The space between two blocks of bsThumbs.
    int ThumbGap() const;
    // The filled part of a progress bar of the given width: Position's share of Min .. Max.
    int FilledWidth(int BarWidth) const;
    // The moving position in pixels (running), for callers that watch the marquee.
    int RunPosition() const { return progress_ ? 0 : position_; }

    // The control's picture as it paints it (skinned or plain), B sized to the control.
    void DrawPicture(TBitmap* B);

    void ResizeThumb();
    void CreateThumbBitmap();
    void Timer1Timer(TObject* Sender);

    void ChangeSkinData() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void WndProc(TMessage& Message) override;

private:
    void WMSize();
    // The margins of the thumbs' area from the entry's "ProgressArea" (all 0 without a skin).
    TRect Margins() const;
    void DrawGradient(TCanvas* Canvas, int X, int Width, TColor Thumb, TColor End);

    bool run_ = false;
    bool drawn_ = false;
    bool autoThumbLength_ = true;
    int thumbLength_ = 30;
    bool progress_ = false;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int interval_ = 2;
    int thumbCount_ = 3;
    bool divideThumb_ = true;
    int firstStart_ = -30, firstEnd_ = 0, firstHeight_ = 0;
    int secondStart_ = -30, secondEnd_ = 0, secondHeight_ = 0;
    TTimer* timer_ = nullptr;
    std::unique_ptr<TBitmap> thumbBitmap_;
    UnicodeString caption_;
    TJEXBorderStyle borderStyle_ = sRect3D;
    TJEXBlsSliderStyle sliderStyle_ = bsGradient;
    TColor colorBorder_ = clBtnShadow;
    TColor colorBack_ = clWindow;
    TColor colorThumb_ = clBtnShadow;
    TColor colorThumbEnd_ = clWindow;
};
