#pragma once

// The gradient selector: a two-colour linear gradient in a framed rectangle, eight arrow handles
// around it (four sides, four corners) that choose the side the gradient starts from, and, while
// the mouse is over the gradient, two colour squares that open a colour dialog for the start and
// the end colour. Drawn with GDI+ into an off-screen bitmap, copied once per paint.

#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"

#include <array>
#include <memory>

// The side or corner the gradient starts from, clockwise from the top centre.
enum TJEXGradientType
{
    gtTop = 0,
    gtTopRight = 1,
    gtRight = 2,
    gtBottomRight = 3,
    gtBottom = 4,
    gtBottomLeft = 5,
    gtLeft = 6,
    gtTopLeft = 7
};

class TJEXGradientSelector : public TGraphicControl
{
public:
    explicit TJEXGradientSelector(TComponent* AOwner);
    ~TJEXGradientSelector() override;

    int GradientType() const { return gradientType_; }
    // Values outside 0..7 count as 0. Sets the gradient line; no repaint.
    void SetGradientType(int Value);
    TColor StartColor() const { return startColor_; }
    void SetStartColor(TColor Value);
    TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor Value);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor Value);

    // The gradient line for the current size.
    TPoint StartPoint() const { return startPoint_; }
    TPoint EndPoint() const { return endPoint_; }
    bool Hot() const { return hot_; }
    // The three points of a handle's triangle.
    std::array<TPoint, 3> HandlePoints(int Index) const;
    // The colour square next to a handle (the start square is next to the GradientType handle,
    // the end square next to the opposite one).
    TRect SquareRect(int Handle) const;
    // The dialog both colours are chosen in.
    TColorDialog* ColorDialog() const { return colorDialog_.get(); }

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;

private:
    int HandleAt(int X, int Y) const;
    bool InSquare(int Handle, int X, int Y) const;
    void ChooseColor(bool Start);

    TColor startColor_ = 0xFFFFFF;
    TColor endColor_ = 0xF0CAA6; // red 166, green 202, blue 240
    TColor borderColor_ = clBtnShadow;
    int gradientType_ = 0;
    TPoint startPoint_, endPoint_;
    int margin_ = 10;
    int squareSize_ = 20;
    bool hot_ = false;
    std::unique_ptr<TColorDialog> colorDialog_;
    ULONG_PTR gdiplusToken_ = 0;
};
