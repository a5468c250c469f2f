/*
 * Lets the user pick a gradient's direction and its two colours with the mouse. The gradient type
 * drives everything: SetGradientType turns it into the gradient line, HandlePoints and SquareRect
 * turn a handle number into shapes, and both painting and hit testing use those shapes. MouseMove
 * keeps the hot state that Paint and MouseDown read. Opposite handles are four apart, modulo
 * eight, which is how the end colour's square is found.
 */
#include "widgets/controls/Jexgradientselector.h"

#include "platform/gdiplus/GdiPlus.h"

#include <vector>

namespace {

Gdiplus::Color Opaque(TColor c)
{
    // ColorToRGB turns system colours such as the default border colour into real ones before the
    // bytes are split.
    const auto rgb = static_cast<unsigned>(ColorToRGB(c));
    return Gdiplus::Color(255, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor Inverse(TColor c)
{
    // The mask clears the top byte that the complement sets: 0xF0CAA6 becomes 0x0F3559. The result
    // frames a colour square so that it stands out from its own fill.
    return static_cast<TColor>(~static_cast<unsigned>(ColorToRGB(c)) & 0xFFFFFF);
}

// Whether the point lies inside the closed curve through the points.
bool InCurve(const std::vector<Gdiplus::Point>& points, int X, int Y)
{
    Gdiplus::GraphicsPath path;
    path.AddClosedCurve(points.data(), static_cast<INT>(points.size()));
    return path.IsVisible(static_cast<Gdiplus::REAL>(X), static_cast<Gdiplus::REAL>(Y));
}

constexpr TColor kHandleColor = 0xFFFFFF;
constexpr TColor kActiveHandleColor = 0x179AFE; // red 254, green 154, blue 23

} // namespace

TJEXGradientSelector::TJEXGradientSelector(TComponent* AOwner) : TGraphicControl(AOwner)
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
    // The dialog has no owner component, so the unique_ptr alone deletes it.
    colorDialog_ = std::make_unique<TColorDialog>(nullptr);
    SetGradientType(0);
}

TJEXGradientSelector::~TJEXGradientSelector()
{
    colorDialog_.reset();
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

void TJEXGradientSelector::SetGradientType(int Value)
{
    if (Value < 0 || Value > 7) {
        Value = 0;
    }
    gradientType_ = Value;
    const int W = Width(), H = Height();
    // Each row runs from the chosen side or corner to the opposite one, so rows four apart are
    // reversals of each other. At 200 by 100, type 1 gives (200, 0) to (0, 100) and type 5 gives
    // (0, 100) to (200, 0). The row order must match the handle numbers used by HandlePoints and
    // SquareRect.
    static const struct
    {
        int sx, sy, ex, ey; // in halves of the size: 0, 1 (centre) or 2
    } kLines[8] = {{1, 0, 1, 2}, {2, 0, 0, 2}, {2, 1, 0, 1}, {2, 2, 0, 0},
                   {1, 2, 1, 0}, {0, 2, 2, 0}, {0, 1, 2, 1}, {0, 0, 2, 2}};
    const auto& l = kLines[Value];
    auto at = [](int half, int size) { return half == 0 ? 0 : half == 1 ? size / 2 : size; };
    startPoint_ = TPoint(at(l.sx, W), at(l.sy, H));
    endPoint_ = TPoint(at(l.ex, W), at(l.ey, H));
}

void TJEXGradientSelector::SetStartColor(TColor Value)
{
    startColor_ = Value;
    Invalidate();
}

void TJEXGradientSelector::SetEndColor(TColor Value)
{
    endColor_ = Value;
    Invalidate();
}

void TJEXGradientSelector::SetBorderColor(TColor Value)
{
    borderColor_ = Value;
    Invalidate();
}

// For the four sides the first point is the tip, towards the gradient, and the other two lie on
// the control's edge; for the corners it is the right angle. At 200 by 100 with margin 10, handle
// 0 is (100, 10), (95, 0), (105, 0). Painting and HandleAt share these points, so a change here
// moves both.
std::array<TPoint, 3> TJEXGradientSelector::HandlePoints(int Index) const
{
    const int W = Width(), H = Height(), m = margin_;
    switch (Index) {
    case 0:
        return {TPoint(W / 2, m), TPoint(W / 2 - m / 2, 0), TPoint(W / 2 + m / 2, 0)};
    case 1:
        return {TPoint(W - m + 1, m), TPoint(W - m + 1, 0), TPoint(W + 1, m)};
    case 2:
        return {TPoint(W - m + 1, H / 2), TPoint(W, H / 2 - m / 2), TPoint(W, H / 2 + m / 2)};
    case 3:
        return {TPoint(W - m + 1, H - m + 1), TPoint(W, H - m + 1), TPoint(W - m, H)};
    case 4:
        return {TPoint(W / 2, H - m), TPoint(W / 2 - m / 2, H), TPoint(W / 2 + m / 2, H)};
    case 5:
        return {TPoint(m, H - m + 1), TPoint(m, H), TPoint(0, H - m)};
    case 6:
        return {TPoint(m, H / 2), TPoint(0, H / 2 + m / 2), TPoint(0, H / 2 - m / 2)};
    default:
        return {TPoint(m, m), TPoint(0, m), TPoint(m, 0)};
    }
}

TRect TJEXGradientSelector::SquareRect(int Handle) const
{
    const int W = Width(), H = Height(), m = margin_, s = squareSize_;
    // Start centred on both axes, then move to a side where the handle asks for it; handles 0 and
    // 4 stay centred across, 2 and 6 centred down. At 200 by 100, with margin 10 and size 20,
    // handle 1 gives left 168, top 12, right 188, bottom 32, two pixels inside the margin. Halving
    // the size means an odd one would make centred squares a pixel smaller.
    int left = W / 2 - s / 2, right = W / 2 + s / 2;
    if (Handle == 5 || Handle == 6 || Handle == 7) {
        left = m + 2;
        right = m + s + 2;
    } else if (Handle == 1 || Handle == 2 || Handle == 3) {
        left = W - m - s - 2;
        right = W - m - 2;
    }
    int top = H / 2 - s / 2, bottom = H / 2 + s / 2;
    if (Handle == 7 || Handle == 0 || Handle == 1) {
        top = m + 2;
        bottom = m + s + 2;
    } else if (Handle == 3 || Handle == 4 || Handle == 5) {
        top = H - m - s - 2;
        bottom = H - m - 2;
    }
    return TRect(left, top, right, bottom);
}

int TJEXGradientSelector::HandleAt(int X, int Y) const
{
    // Where handles overlap on a small control, the lowest number wins; -1 means no handle was
    // hit.
    for (int i = 0; i < 8; ++i) {
        const auto p = HandlePoints(i);
        if (InCurve({Gdiplus::Point(p[0].x, p[0].y), Gdiplus::Point(p[1].x, p[1].y),
                     Gdiplus::Point(p[2].x, p[2].y)},
                    X, Y)) {
            return i;
        }
    }
    return -1;
}

bool TJEXGradientSelector::InSquare(int Handle, int X, int Y) const
{
    const TRect r = SquareRect(Handle);
    return InCurve({Gdiplus::Point(r.left, r.top), Gdiplus::Point(r.right, r.top),
                    Gdiplus::Point(r.right, r.bottom), Gdiplus::Point(r.left, r.bottom)},
                   X, Y);
}

void TJEXGradientSelector::Resize()
{
    TGraphicControl::Resize();
    Invalidate();
}

void TJEXGradientSelector::Paint()
{
    // The line depends on the size, and Resize only invalidates, so it is worked out again here.
    // This works because SetGradientType does not invalidate; otherwise each paint would request
    // another.
    SetGradientType(gradientType_);
    const int W = Width(), H = Height(), m = margin_;
    if (W <= 0 || H <= 0) {
        return;
    }
    Gdiplus::Bitmap image(W, H, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&image);
        // The line spans the whole control but the fill is inset by the margin, so the edge
        // colours are already slightly mixed: at height 100 and type 0, the fill starts 10% along
        // the line.
        const Gdiplus::Rect area(m, m, W - 2 * m, H - 2 * m);
        Gdiplus::LinearGradientBrush gradient(Gdiplus::Point(startPoint_.x, startPoint_.y),
                                              Gdiplus::Point(endPoint_.x, endPoint_.y), Opaque(startColor_),
                                              Opaque(endColor_));
        gradient.SetWrapMode(Gdiplus::WrapModeTile);
        g.FillRectangle(&gradient, area);
        Gdiplus::Pen border(Opaque(borderColor_), 1.0f);
        g.DrawRectangle(&border, area);

        Gdiplus::SolidBrush handle(Opaque(kHandleColor));
        auto fillHandle = [&](int i, Gdiplus::Brush* brush) {
            const auto p = HandlePoints(i);
            const Gdiplus::Point pts[] = {Gdiplus::Point(p[0].x, p[0].y), Gdiplus::Point(p[1].x, p[1].y),
                                          Gdiplus::Point(p[2].x, p[2].y)};
            g.FillPolygon(brush, pts, 3);
        };
        for (int i = 0; i < 8; ++i) {
            fillHandle(i, &handle);
        }
        Gdiplus::SolidBrush active(Opaque(kActiveHandleColor));
        // Drawn after the white handles so that it covers the one for the current type.
        fillHandle(gradientType_, &active);

        if (hot_) {
            const struct
            {
                int handle;
                TColor colour;
            } squares[] = {{gradientType_, startColor_}, {(gradientType_ + 4) % 8, endColor_}};
            for (const auto& sq : squares) {
                const TRect r = SquareRect(sq.handle);
                Gdiplus::SolidBrush fill(Opaque(sq.colour));
                g.FillRectangle(&fill, r.left, r.top, r.Width(), r.Height());
                Gdiplus::Pen frame(Opaque(Inverse(sq.colour)), 1.0f);
                g.DrawRectangle(&frame, r.left, r.top, squareSize_, squareSize_);
            }
        }
    }
    // The bitmap's own Graphics has gone out of scope by now, so its drawing is finished before
    // the image is copied.
    Gdiplus::Graphics screen(Canvas()->Handle());
    screen.DrawImage(&image, 0, 0);
}

void TJEXGradientSelector::MouseMove(TShiftState Shift, int X, int Y)
{
    const int W = Width(), H = Height(), m = margin_;
    // Reset first, so that moving off a handle brings the default cursor back.
    SetCursor(crDefault);
    hot_ = InCurve({Gdiplus::Point(m, m), Gdiplus::Point(W - 2 * m, m), Gdiplus::Point(W - 2 * m, H - 2 * m),
                    Gdiplus::Point(m, H - 2 * m)},
                   X, Y);
    if (HandleAt(X, Y) >= 0) {
        SetCursor(crHandPoint);
    }
    Invalidate();
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TJEXGradientSelector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        const int hit = HandleAt(X, Y);
        // Handles are tested before squares, so a click on a handle never opens the dialog.
        // SetGradientType does not repaint, hence the Invalidate.
        if (hit >= 0) {
            SetGradientType(hit);
            Invalidate();
        } else if (hot_) {
            if (InSquare(gradientType_, X, Y)) {
                ChooseColor(true);
            } else if (InSquare((gradientType_ + 4) % 8, X, Y)) {
                ChooseColor(false);
            }
        }
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TJEXGradientSelector::ChooseColor(bool Start)
{
    colorDialog_->SetColor(Start ? startColor_ : endColor_);
    // Cancelling leaves the colour as it was; otherwise the setter stores the choice and repaints.
    if (!colorDialog_->Execute()) {
        return;
    }
    if (Start) {
        SetStartColor(colorDialog_->Color());
    } else {
        SetEndColor(colorDialog_->Color());
    }
}

void TJEXGradientSelector::MouseLeave()
{
    // No further MouseMove arrives once the mouse is outside, so the squares must be switched off
    // here.
    hot_ = false;
    Invalidate();
    TGraphicControl::MouseLeave();
}
