#pragma once

// The painter of the menu viewer's safe-area overlays: a dotted pen, a 14-pixel "Arial" label
// font and a colour, drawing with GDI+ on the device context it is attached to. Every drawing
// operation does nothing while no context is attached.

#include "platform/gdiplus/GdiPlusFont.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusPen.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

#include <memory>

namespace MenuViewerBase {

class MenuOverlayRenderer
{
public:
    MenuOverlayRenderer();
    ~MenuOverlayRenderer();
    MenuOverlayRenderer(const MenuOverlayRenderer&) = delete;
    MenuOverlayRenderer& operator=(const MenuOverlayRenderer&) = delete;

    // Nothing for the context already attached; otherwise drops the previous graphics and, for a
    // context that is not null, draws on it from now on. AttachDC (null) ends a painting pass.
    void AttachDC(HDC dc);
    // Opaque colour of the pen and the labels.
    void SetColor(int r, int g, int b);
    // The outer rectangle less the inner one, filled with black of that alpha.
    void ShadeOutside(const TRect& outer, const TRect& inner, int alpha);
    void Frame(const TRect& rect);
    // Inside the rectangle, at its top; at its right unless alignLeft.
    void Label(const UnicodeString& text, const TRect& rect, bool alignLeft);

private:
    // Before the pen, which is made in this colour: members are made in the order they stand.
    Gdiplus::ARGB color = 0xFFFFFFFFu;
    std::unique_ptr<Gdiplus::Pen> pen;
    std::unique_ptr<Gdiplus::Font> font;
    std::unique_ptr<Gdiplus::StringFormat> format;
    std::unique_ptr<Gdiplus::Graphics> graphics;
    HDC dc = nullptr;
};

} // namespace MenuViewerBase
