/*
 * Draws the marks laid over a menu picture through GDI+: a dotted frame, dark shading and text
 * labels. AttachDC has to come first, since the drawing calls return at once while no Graphics
 * exists. The colour chosen by SetColor is shared by frame and labels, but not by the shading,
 * which is black.
 */
#include "discmenu/build/MenuOverlayRenderer.h"

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusPath.h"

namespace MenuViewerBase {

namespace {

Gdiplus::RectF ToRectF(const TRect& r)
{
    // RectF takes a width and height where TRect keeps edges: left 10 and right 110 give a width
    // of 100.
    return Gdiplus::RectF(Gdiplus::REAL(r.left), Gdiplus::REAL(r.top), Gdiplus::REAL(r.right - r.left),
                          Gdiplus::REAL(r.bottom - r.top));
}

} // namespace

// The pen is built from color, so color has to be declared ahead of pen in the class.
MenuOverlayRenderer::MenuOverlayRenderer()
    : pen(std::make_unique<Gdiplus::Pen>(Gdiplus::Color(color), 1.0f)),
      font(std::make_unique<Gdiplus::Font>(u"Arial", 14.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel)),
      format(std::make_unique<Gdiplus::StringFormat>())
{
    pen->SetDashStyle(Gdiplus::DashStyleDot);
    format->SetLineAlignment(Gdiplus::StringAlignmentNear);
}

MenuOverlayRenderer::~MenuOverlayRenderer() = default;

void MenuOverlayRenderer::AttachDC(HDC value)
{
    if (value == dc) {
        return;
    }
    // The Graphics is bound to the old DC, so it goes before the handle changes; a null handle
    // leaves none.
    graphics.reset();
    dc = value;
    if (dc) {
        graphics = std::make_unique<Gdiplus::Graphics>(dc);
    }
}

void MenuOverlayRenderer::SetColor(int r, int g, int b)
{
    // The casts keep the low eight bits, so 256 becomes 0. The pen holds its own colour and must
    // be told; Label builds its brush from color at every call.
    color = Gdiplus::Color(BYTE(r), BYTE(g), BYTE(b)).GetValue();
    pen->SetColor(Gdiplus::Color(color));
}

void MenuOverlayRenderer::ShadeOutside(const TRect& outer, const TRect& inner, int alpha)
{
    if (!graphics) {
        return;
    }
    Gdiplus::Region region(ToRectF(outer));
    region.Exclude(ToRectF(inner));
    Gdiplus::SolidBrush brush(Gdiplus::Color(BYTE(alpha), 0, 0, 0));
    graphics->FillRegion(&brush, &region);
}

void MenuOverlayRenderer::Frame(const TRect& rect)
{
    if (!graphics) {
        return;
    }
    graphics->DrawRectangle(pen.get(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void MenuOverlayRenderer::Label(const UnicodeString& text, const TRect& rect, bool alignLeft)
{
    if (!graphics || text.IsEmpty()) {
        return;
    }
    // The format object is reused between calls, so the alignment is set each time.
    format->SetAlignment(alignLeft ? Gdiplus::StringAlignmentNear : Gdiplus::StringAlignmentFar);
    Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    graphics->DrawString(text.c_str(), text.Length(), font.get(), ToRectF(rect), format.get(), &brush);
}

} // namespace MenuViewerBase
