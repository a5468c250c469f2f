#pragma once

// The capture program's panel of clickable graphic items: it maps the items' design
// coordinates onto its client area in one of three show styles, paints its colour and the
// items, tracks the mouse over them (hot, pressed, selected) and reports clicks with the item
// concerned. Painting goes through the class library's canvas: a caption is drawn in the item's
// font, a one-line caption with its markup runs coloured and underlined (a wrapped one in the
// font's colour alone); background pictures are not built.
// User-interface thread only.

#include "capture/Qivgraphicpanel.h"

#include "platform/vcl/Controls.h"

#include <functional>
#include <memory>
#include <vector>

enum TShowStyle : uint8_t
{
    ssNormal = 0,
    ssKeepAspect = 1,
    ssProportional = 2
};

enum SmoothingQualityMode : uint8_t
{
    sqmNone = 0,
    sqmHighSpeed = 1,
    sqmHighQuality = 2
};

class TQivCustomGraphicPanel : public TCustomControl
{
public:
    explicit TQivCustomGraphicPanel(TComponent* AOwner);
    ~TQivCustomGraphicPanel() override;

    TQivGraphicControls* GraphicControls() const { return controls_.get(); }

    int StartWidth() const { return startWidth_; }
    int StartHeight() const { return startHeight_; }
    void SetStartWidth(int Value);
    void SetStartHeight(int Value);
    TShowStyle ShowStyle() const { return showStyle_; }
    void SetShowStyle(TShowStyle Value);
    SmoothingQualityMode Smoothing() const { return smoothing_; }
    // The drawing's smoothing: none, high speed or high quality.
    void SetSmoothing(SmoothingQualityMode Value);

    // No painting while updating; EndUpdate does not repaint.
    void BeginUpdate() { updating_ = true; }
    void EndUpdate() { updating_ = false; }

    // The layout for a render size (the client size outside snapshots).
    void SetRenderSize(int Width, int Height);
    int RenderWidth() const { return renderWidth_; }
    int RenderHeight() const { return renderHeight_; }
    void SetWorkRect();
    Gdiplus::RectF GetMaxProportionRect() const;
    void GetProportionSize(float& ScaleX, float& ScaleY) const;
    void SetProportionSize();
    void SetProportionSize(TQivGraphicControl* Control, const Gdiplus::RectF& Work, float ScaleX,
                           float ScaleY);

    // Visible and enabled items only; the right and bottom edges are outside.
    bool ControlContainsPoint(TQivGraphicControl* Control, int X, int Y);
    // Paints the panel at the bitmap's size into it.
    void GetSnapShot(TBitmap* Bitmap);
    // Paints the panel's colour and the items overlapping Clip.
    void DoPaint(TCanvas* Canvas, const TRect& Clip);

    TQivGraphicControl* GetActiveControl() const { return ActiveControl; }

    Gdiplus::RectF WorkRect;
    TQivGraphicControl* PressedControl = nullptr;
    TQivGraphicControl* ClickedControl = nullptr;
    TQivGraphicControl* ActiveControl = nullptr;
    bool ShowOnlyControlsHint = true;

    std::function<void(TQivGraphicControl* Control, TControlStatuses OldStatuses)> OnChangeStatus;
    std::function<void(TObject* Sender, TQivGraphicControl* Control)> OnItemClick;
    std::function<void(TObject* Sender, TQivGraphicControl* Control)> OnItemDblClick;
    std::function<void(TQivGraphicControl* Control, int MouseX, int MouseY, bool& MouseEnter)>
        OnControlMouseEnter;
    // After the panel was painted, on the same canvas.
    std::function<void(TCanvas* Canvas)> OnDraw;

    // The left button's press and release at a client point, as the window's messages report
    // them before the class library's handling (which runs the click after the release).
    void LeftButtonDown(int X, int Y);
    void LeftButtonUp(int X, int Y);
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void Click() override;
    void DblClick() override;

protected:
    void WndProc(TMessage& Message) override;
    void Paint() override;
    void Resize() override;

private:
    void ChangeStatuses(const std::function<void(TQivGraphicControl*, TControlStatuses&)>& change);
    void ItemChanged(TQivGraphicControl* Item);
    void FollowActiveControl();
    void PaintItem(TCanvas* Canvas, TQivGraphicControl* Item);
    void PaintRuns(TCanvas* Canvas, TQivGraphicControl* Item, const UnicodeString& Plain,
                   const std::vector<TStringColor>& Runs, const TRect& Area, int Width);

    std::unique_ptr<TQivGraphicControls> controls_;
    int startWidth_ = -1;
    int startHeight_ = -1;
    TShowStyle showStyle_ = ssNormal;
    SmoothingQualityMode smoothing_ = sqmNone;
    bool updating_ = false;
    int renderWidth_ = 0;
    int renderHeight_ = 0;
};

class TQivGraphicPanel : public TQivCustomGraphicPanel
{
public:
    explicit TQivGraphicPanel(TComponent* AOwner) : TQivCustomGraphicPanel(AOwner) {}
};
