#include "foundation/DrawingHelpers.h"

#include "platform/win/gdi/WinGdi.h"

#include <cstdlib>
#include <memory>

namespace {

// One of the nine parts: the source area in the element and where it goes in the resized image.
struct SkinPart
{
    TRect source;
    TRect dest;
};

// The element drawn at width x height: corners copied, sides and client area stretched.
std::unique_ptr<TBitmap> BuildSkinImage(TBitmap* skin, const TRect& skinRect, const TRect& clientRect,
                                        const TPoint& leftTop, const TPoint& rightTop,
                                        const TPoint& leftBottom, const TPoint& rightBottom, int width,
                                        int height)
{
    const int w = skinRect.Width();
    const int h = skinRect.Height();
    const int dw = width - w;
    const int dh = height - h;
    const TRect& cl = clientRect;
    const TRect ncl(cl.left, cl.top, cl.right + dw, cl.bottom + dh);
    const TPoint nrt(rightTop.x + dw, rightTop.y);
    const TPoint nlb(leftBottom.x, leftBottom.y + dh);
    const TPoint nrb(rightBottom.x + dw, rightBottom.y + dh);

    const SkinPart parts[] = {
        {TRect(0, 0, leftTop.x, leftTop.y), TRect(0, 0, leftTop.x, leftTop.y)},
        {TRect(rightTop.x, 0, w, rightTop.y), TRect(nrt.x, 0, width, nrt.y)},
        {TRect(0, leftBottom.y, leftBottom.x, h), TRect(0, nlb.y, nlb.x, height)},
        {TRect(rightBottom.x, rightBottom.y, w, h), TRect(nrb.x, nrb.y, width, height)},
        {TRect(leftTop.x, 0, rightTop.x, cl.top), TRect(leftTop.x, 0, nrt.x, ncl.top)},
        {TRect(leftBottom.x, cl.bottom, rightBottom.x, h), TRect(nlb.x, ncl.bottom, nrb.x, height)},
        {TRect(0, leftTop.y, cl.left, leftBottom.y), TRect(0, leftTop.y, ncl.left, nlb.y)},
        {TRect(cl.right, rightTop.y, w, rightBottom.y), TRect(ncl.right, nrt.y, width, nrb.y)},
        {cl, ncl},
    };

    auto image = std::make_unique<TBitmap>();
    image->SetSize(width, height);
    TCanvas* canvas = image->Canvas();
    for (const SkinPart& part : parts) {
        if (part.source.IsEmpty() || part.dest.IsEmpty()) {
            continue;
        }
        TRect source = part.source;
        source.Offset(skinRect.left, skinRect.top);
        canvas->CopyRect(part.dest, skin->Canvas(), source);
    }
    return image;
}

// Fills the rectangle with the canvas's brush colour, as an opaque text output without text.
void FillOpaque(TCanvas* canvas, int left, int top, int right, int bottom)
{
    const RECT rect{left, top, right, bottom};
    HDC dc = canvas->Handle();
    SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(canvas->Brush()->Color())));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

bool PointInside(const TPoint& p, int w, int h)
{
    return p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h;
}

} // namespace

void DrawSkinRect(TBitmap* skin, TBitmap* target, TRect targetRect, TRect skinRect, TRect clientRect,
                  TPoint leftTop, TPoint rightTop, TPoint leftBottom, TPoint rightBottom)
{
    if (!skin || !target) {
        return;
    }
    if (targetRect.Width() <= 0 || targetRect.Height() <= 0 || skinRect.Width() <= 0 ||
        skinRect.Height() <= 0 || clientRect.Width() <= 0 || clientRect.Height() <= 0) {
        return;
    }
    if (!CheckCorrectSkinRectParam(skinRect, clientRect, leftTop, rightTop, leftBottom, rightBottom)) {
        return;
    }
    std::unique_ptr<TBitmap> image = BuildSkinImage(skin, skinRect, clientRect, leftTop, rightTop, leftBottom,
                                                    rightBottom, targetRect.Width(), targetRect.Height());
    target->Canvas()->Draw(targetRect.left, targetRect.top, image.get());
}

void DrawSkinRect(TBitmap* skin, TBitmap* target, TRect targetRect, TRect skinRect, TPoint clientTopLeft,
                  TPoint clientBottomRight)
{
    DrawSkinRect(skin, target, targetRect, skinRect, TRect(clientTopLeft, clientBottomRight), clientTopLeft,
                 TPoint(clientBottomRight.x, clientTopLeft.y), TPoint(clientTopLeft.x, clientBottomRight.y),
                 clientBottomRight);
}

bool CheckCorrectSkinRectParam(RECT skinRect, RECT clientRect, TPoint leftTop, TPoint rightTop,
                               TPoint leftBottom, TPoint rightBottom)
{
    const int w = skinRect.right - skinRect.left;
    const int h = skinRect.bottom - skinRect.top;
    if (clientRect.left < 0 || clientRect.top < 0 || clientRect.right < 0 || clientRect.bottom < 0) {
        return false;
    }
    if (clientRect.left > w || clientRect.right > w || clientRect.top > h || clientRect.bottom > h) {
        return false;
    }
    return PointInside(leftTop, w, h) && PointInside(rightTop, w, h) && PointInside(leftBottom, w, h) &&
           PointInside(rightBottom, w, h);
}

void DrawDotVertLineRect(TCanvas* canvas, int x, int top, int bottom, long dash)
{
    if (!canvas) {
        return;
    }
    if (dash <= 0) {
        FillOpaque(canvas, x, top, x + 1, bottom);
        return;
    }
    for (long y = top; y < bottom; y += 2 * dash) {
        FillOpaque(canvas, x, static_cast<int>(y), x + 1, static_cast<int>(y + dash));
    }
}

void DrawDotHorizontLineRect(TCanvas* canvas, int y, int left, int right, long dash)
{
    if (!canvas) {
        return;
    }
    if (dash <= 0) {
        FillOpaque(canvas, left, y, right, y + 2);
        return;
    }
    for (long x = left; x < right; x += 2 * dash) {
        FillOpaque(canvas, static_cast<int>(x), y, static_cast<int>(x + dash), y + 2);
    }
}

void DrawAlignText(TCanvas* canvas, const UnicodeString& s, RECT rect, TFont* font, TJEXAlignStyle align)
{
    if (!font || !canvas) {
        return;
    }
    const int h = std::abs(font->Height());
    TRect drawRect(rect);
    switch (align) {
    case alsLeftCenter:
    case alsCenterCenter:
    case alsRightCenter:
        drawRect.top = rect.top + (rect.bottom - rect.top) / 2 - h / 2 - 2;
        break;
    case alsLeftBottom:
    case alsCenterBottom:
    case alsRightBottom:
        drawRect.top = rect.bottom - h - 2;
        break;
    default:
        break;
    }
    TTextFormat format{tfSingleLine};
    switch (align) {
    case alsCenterTop:
    case alsCenterCenter:
    case alsCenterBottom:
        format << tfCenter;
        break;
    case alsRightTop:
    case alsRightCenter:
    case alsRightBottom:
        format << tfRight;
        break;
    default:
        format << tfLeft;
        break;
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->SetFont(font);
    canvas->TextRect(drawRect, s, format);
}

bool CompareRect(RECT* a, RECT* b)
{
    if (!a || !b) {
        return a == b;
    }
    return a->left == b->left && a->top == b->top && a->bottom == b->bottom && a->right == b->right;
}
