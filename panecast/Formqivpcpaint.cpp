#include "panecast/Formqivpcpaint.h"

#include "panecast/DataModuleQIVPCCommon.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Half the opening of an arrow's head: 15 degrees.
constexpr double HeadHalfAngle = 0.2617993877991494;
// The barbs' length, the notch's distance from the tip and where the shaft ends inside the head.
constexpr double BarbLength = 30;
constexpr double NotchDistance = 24;
constexpr double ShaftEndDistance = 23;
// How far a shape may reach past the box between its two points (the pen's width and the arrow's
// head); the part of the picture put back before a shape is drawn again.
constexpr int RepaintMargin = 30;

TRect Normalised(const TPoint& a, const TPoint& b)
{
    return TRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

} // namespace

TArrowShape ArrowShape(const TPoint& Tail, const TPoint& Tip)
{
    TArrowShape shape;
    const double dx = Tail.x - Tip.x;
    const double dy = Tail.y - Tip.y;
    if (dx != 0) {
        shape.Angle = std::atan(dy / dx);
    } else {
        shape.Angle = dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    }
    shape.Sign = dx < 0 ? -1 : 1;
    const double s = shape.Sign;
    const double a = shape.Angle;
    shape.Barb1X = Tip.x + s * BarbLength * std::cos(a + HeadHalfAngle);
    shape.Barb1Y = Tip.y + s * BarbLength * std::sin(a + HeadHalfAngle);
    shape.Barb2X = Tip.x + s * BarbLength * std::cos(a - HeadHalfAngle);
    shape.Barb2Y = Tip.y + s * BarbLength * std::sin(a - HeadHalfAngle);
    shape.NotchX = Tip.x + s * NotchDistance * std::cos(a);
    shape.NotchY = Tip.y + s * NotchDistance * std::sin(a);
    shape.ShaftEndX = Tip.x + s * ShaftEndDistance * std::cos(a);
    shape.ShaftEndY = Tip.y + s * ShaftEndDistance * std::sin(a);
    return shape;
}

TCursor DrawToolCursor(int Tool)
{
    switch (Tool) {
    case dtPencil:
        return crPanecastDrawPen;
    case dtLine:
        return crPanecastDrawLine;
    case dtRectangle:
        return crPanecastDrawFrame;
    case dtEllipse:
        return crPanecastDrawEllipse;
    case dtArrow:
        return crPanecastDrawArrow;
    default:
        return crDefault;
    }
}

TFormQIVPCPaint::TFormQIVPCPaint(TComponent* AOwner, const TRect& CaptureRect, int Tool, int PenWidth,
                                 TColor PenColor)
    : TForm(AOwner), PenWidth(PenWidth), PenColor(PenColor)
{
    // 1. A borderless window on top of the others that paints all of itself.
    SetName(u"FormQIVPCPaint");
    SetBorderStyle(bsNone);
    SetBorderIcons(TBorderIcons());
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesigned);
    SetCaption(Application->Title());
    SetDoubleBuffered(true);
    SetControlStyle(ControlStyle() << csOpaque);
    OnShortCut = [this](TWMKey& Msg, bool& Handled) { FormShortCut(Msg, Handled); };

    // 2. Over the capture rectangle.
    SetBounds(CaptureRect.left, CaptureRect.top, CaptureRect.right - CaptureRect.left,
              CaptureRect.bottom - CaptureRect.top);
    CimgSurface = new TImage(this);
    CimgSurface->SetName(u"CimgSurface");
    CimgSurface->SetParent(this);
    CimgSurface->SetAlign(alClient);
    CimgSurface->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        CimgSurfaceMouseDown(Sender, Button, Shift, X, Y);
    };
    CimgSurface->OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) {
        CimgSurfaceMouseMove(Sender, Shift, X, Y);
    };
    CimgSurface->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        CimgSurfaceMouseUp(Sender, Button, Shift, X, Y);
    };

    // 3. The picture of what the screen shows there now.
    FScreenshot = std::make_unique<TBitmap>();
    FScreenshot->SetPixelFormat(pf32bit);
    FScreenshot->SetSize(Width(), Height());
    HDC screen = GetDC(nullptr);
    BitBlt(FScreenshot->Canvas()->Handle(), 0, 0, Width(), Height(), screen, Left(), Top(), SRCCOPY);
    ReleaseDC(nullptr, screen);

    // 4. The surface starts as that picture, with no stroke and no tool.
    Clear();
    FDrawing = false;
    FBeforeStroke.reset();
    FTool = dtNone;
    SetTool(Tool);
}

TFormQIVPCPaint::~TFormQIVPCPaint() = default;

TBitmap* TFormQIVPCPaint::Picture() const
{
    return CimgSurface->Picture()->Bitmap();
}

void TFormQIVPCPaint::SetTool(int Tool)
{
    if (Tool == FTool) {
        return;
    }
    FTool = Tool;
    if (Tool >= dtNone && Tool <= dtArrow) {
        CimgSurface->SetCursor(DrawToolCursor(Tool));
    }
}

void TFormQIVPCPaint::Clear()
{
    TBitmap* picture = Picture();
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(FScreenshot->Width(), FScreenshot->Height());
    const TRect all(0, 0, FScreenshot->Width(), FScreenshot->Height());
    picture->Canvas()->CopyRect(all, FScreenshot->Canvas(), all);
    CimgSurface->Invalidate();
}

void TFormQIVPCPaint::CimgSurfaceMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button == mbRight) {
        return;
    }
    // Any menu or list the press may have left open closes.
    for (int i = 0; i < 2; ++i) {
        keybd_event(VK_ESCAPE, 0, 0, 0);
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    }
    if (Button != mbLeft) {
        return;
    }
    FStartPoint = FCurrentPoint = TPoint(X, Y);
    // A fresh copy for every stroke: the shape in progress is drawn over it again on each move.
    TBitmap* picture = Picture();
    FBeforeStroke = std::make_unique<TBitmap>();
    FBeforeStroke->SetPixelFormat(pf32bit);
    FBeforeStroke->SetSize(picture->Width(), picture->Height());
    const TRect all(0, 0, picture->Width(), picture->Height());
    FBeforeStroke->Canvas()->CopyRect(all, picture->Canvas(), all);
    FDrawing = true;
}

void TFormQIVPCPaint::CimgSurfaceMouseMove(TObject*, TShiftState, int X, int Y)
{
    if (!FDrawing) {
        return;
    }
    DrawStroke(X, Y);
}

void TFormQIVPCPaint::DrawStroke(int X, int Y)
{
    TBitmap* picture = Picture();
    // 1. The box the shape of the previous move may cover.
    TRect box = Normalised(FStartPoint, FCurrentPoint);
    box.left = std::max(0, box.left - RepaintMargin);
    box.top = std::max(0, box.top - RepaintMargin);
    box.right = std::min(picture->Width(), box.right + RepaintMargin);
    box.bottom = std::min(picture->Height(), box.bottom + RepaintMargin);

    {
        // 2. Anti-aliased drawing in the opaque pen colour.
        Gdiplus::Graphics graphics(picture->Canvas()->Handle());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        const Gdiplus::Color colour(ColorToGdiPlusColor(PenColor));
        Gdiplus::Pen pen(colour, static_cast<Gdiplus::REAL>(PenWidth));

        // 3. Every tool but the pencil draws its shape anew over the picture of the stroke's start.
        if (FTool != dtPencil && FBeforeStroke && !box.IsEmpty()) {
            picture->Canvas()->CopyRect(box, FBeforeStroke->Canvas(), box);
        }

        // 4. The mouse's place.
        FCurrentPoint = TPoint(X, Y);
        const TPoint& s = FStartPoint;
        const TPoint& c = FCurrentPoint;

        // 5. The shape.
        switch (FTool) {
        case dtPencil: {
            graphics.DrawLine(&pen, s.x, s.y, c.x, c.y);
            Gdiplus::SolidBrush dot(colour);
            const Gdiplus::REAL w = static_cast<Gdiplus::REAL>(PenWidth);
            graphics.FillEllipse(&dot, X - w / 2, Y - w / 2, w, w);
            // The next move goes on from here.
            FStartPoint = FCurrentPoint;
            break;
        }
        case dtLine:
            graphics.DrawLine(&pen, s.x, s.y, c.x, c.y);
            break;
        case dtRectangle: {
            const TRect r = Normalised(s, c);
            graphics.DrawRectangle(&pen, r.left, r.top, r.right - r.left, r.bottom - r.top);
            break;
        }
        case dtEllipse:
            graphics.DrawEllipse(&pen, s.x, s.y, c.x - s.x, c.y - s.y);
            break;
        case dtArrow: {
            if (s == c) {
                break;
            }
            const TArrowShape arrow = ArrowShape(s, c);
            const Gdiplus::PointF head[4] = {
                Gdiplus::PointF(static_cast<Gdiplus::REAL>(c.x), static_cast<Gdiplus::REAL>(c.y)),
                Gdiplus::PointF(static_cast<Gdiplus::REAL>(arrow.Barb1X),
                                static_cast<Gdiplus::REAL>(arrow.Barb1Y)),
                Gdiplus::PointF(static_cast<Gdiplus::REAL>(arrow.NotchX),
                                static_cast<Gdiplus::REAL>(arrow.NotchY)),
                Gdiplus::PointF(static_cast<Gdiplus::REAL>(arrow.Barb2X),
                                static_cast<Gdiplus::REAL>(arrow.Barb2Y)),
            };
            Gdiplus::SolidBrush fill(colour);
            graphics.FillPolygon(&fill, head, 4, Gdiplus::FillModeAlternate);
            graphics.DrawLine(&pen, static_cast<Gdiplus::REAL>(s.x), static_cast<Gdiplus::REAL>(s.y),
                              static_cast<Gdiplus::REAL>(arrow.ShaftEndX),
                              static_cast<Gdiplus::REAL>(arrow.ShaftEndY));
            break;
        }
        default:
            break;
        }
    }
    // 6. The image shows the new picture.
    CimgSurface->Invalidate();
}

void TFormQIVPCPaint::CimgSurfaceMouseUp(TObject*, TMouseButton Button, TShiftState, int, int)
{
    // Only the button that began the stroke ends it.
    if (Button == mbLeft && FDrawing) {
        FDrawing = false;
        FBeforeStroke.reset();
    }
}

void TFormQIVPCPaint::FormShortCut(TWMKey& Msg, bool& Handled)
{
    if (Msg.CharCode == VK_F4 && (Msg.KeyData & (KF_ALTDOWN << 16))) {
        Handled = true;
        if (TCustomForm* main = Application->MainForm()) {
            main->Close();
        }
    }
}
