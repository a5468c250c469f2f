/*
 * Draws shading, dotted outlines and text labels over a device context through GDI+. AttachDC
 * comes first: it binds the Graphics that the drawing methods share, and without one they return
 * without drawing. SetColor affects later outlines and labels, while the shading is black whatever
 * the colour.
 */
#include "discmenu/editor/MenuOverlayRenderer.h"

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusPath.h"

#include <algorithm>

namespace MenuViewerBase {

namespace {

Gdiplus::RectF ToRectF(const TRect& r)
{
    return Gdiplus::RectF(Gdiplus::REAL(r.left), Gdiplus::REAL(r.top), Gdiplus::REAL(r.right - r.left),
                          Gdiplus::REAL(r.bottom - r.top));
}

} // namespace

// The pen reads color here, so color has to be declared ahead of pen: members are initialised in
// declaration order.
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
    // The old Graphics goes before the handle changes; a null handle leaves none, which turns
    // drawing off.
    graphics.reset();
    dc = value;
    if (dc) {
        graphics = std::make_unique<Gdiplus::Graphics>(dc);
    }
}

void MenuOverlayRenderer::SetColor(int r, int g, int b)
{
    // The casts keep the low eight bits, so 256 becomes 0; alpha is 255.
    color = Gdiplus::Color(BYTE(r), BYTE(g), BYTE(b)).GetValue();
    pen->SetColor(Gdiplus::Color(color));
}

void MenuOverlayRenderer::ShadeOutside(const TRect& outer, const TRect& inner, int alpha)
{
    if (!graphics) {
        return;
    }
    // The region is filled as the four bands around the inner rectangle (clipped to the outer
    // one): the same pixels as the excluded region, without rasterising a path.
    const int l = std::clamp(inner.left, outer.left, outer.right);
    // Clamping from l keeps r >= l, so an inner rectangle wholly outside gives empty bands instead
    // of negative ones. Outer (0,0,100,100) with inner (20,30,60,200) gives b = 100: the top band
    // is 100x30, the bottom one is skipped, and the sides are 20x70 and 40x70.
    const int r = std::clamp(inner.right, l, outer.right);
    const int t = std::clamp(inner.top, outer.top, outer.bottom);
    const int b = std::clamp(inner.bottom, t, outer.bottom);
    Gdiplus::SolidBrush brush(Gdiplus::Color(BYTE(alpha), 0, 0, 0));
    const Gdiplus::Rect bands[] = {
        {outer.left, outer.top, outer.right - outer.left, t - outer.top},
        {outer.left, b, outer.right - outer.left, outer.bottom - b},
        {outer.left, t, l - outer.left, b - t},
        {r, t, outer.right - r, b - t},
    };
    for (const Gdiplus::Rect& band : bands) {
        if (band.Width > 0 && band.Height > 0) {
            graphics->FillRectangle(&brush, band);
        }
    }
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
    // The format is shared between calls, so the alignment is set each time.
    format->SetAlignment(alignLeft ? Gdiplus::StringAlignmentNear : Gdiplus::StringAlignmentFar);
    Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    graphics->DrawString(text.c_str(), text.Length(), font.get(), ToRectF(rect), format.get(), &brush);
}

} // namespace MenuViewerBase
