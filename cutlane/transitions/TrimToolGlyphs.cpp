#include "cutlane/transitions/TrimToolGlyphs.h"

#include "platform/vcl/Graphics.h"

namespace {

constexpr int kWidth = 20;
constexpr int kHeight = 17;

// A magnifier with a plus (in) or a minus (out).
void Magnifier(TCanvas* c, bool in)
{
    c->Pen()->SetWidth(2);
    c->Brush()->SetStyle(bsClear);
    c->Ellipse(3, 1, 14, 12);
    c->MoveTo(12, 11);
    c->LineTo(17, 16);
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(TRect(6, 6, 12, 7));
    if (in) {
        c->FillRect(TRect(8, 4, 10, 9));
    }
}

void Draw(TCanvas* c, TrimToolGlyph glyph)
{
    switch (glyph) {
    case tgMarkIn:
        // A bracket opening to the right.
        c->FillRect(TRect(6, 2, 9, 15));
        c->FillRect(TRect(6, 2, 13, 4));
        c->FillRect(TRect(6, 13, 13, 15));
        break;
    case tgMarkOut:
        c->FillRect(TRect(11, 2, 14, 15));
        c->FillRect(TRect(7, 2, 14, 4));
        c->FillRect(TRect(7, 13, 14, 15));
        break;
    case tgCancelMarkIn:
        c->FillRect(TRect(3, 2, 6, 15));
        c->FillRect(TRect(3, 2, 8, 4));
        c->FillRect(TRect(3, 13, 8, 15));
        c->Pen()->SetColor(clRed);
        c->Pen()->SetWidth(2);
        c->MoveTo(10, 5);
        c->LineTo(17, 12);
        c->MoveTo(17, 5);
        c->LineTo(10, 12);
        c->Pen()->SetWidth(1);
        break;
    case tgSplit:
        // Two blocks apart with a cut between them.
        c->FillRect(TRect(2, 5, 8, 12));
        c->FillRect(TRect(12, 5, 18, 12));
        c->FillRect(TRect(9, 1, 11, 16));
        break;
    case tgStartDetect:
        c->Polygon({{5, 2}, {15, 8}, {5, 14}});
        break;
    case tgStopDetect:
        c->FillRect(TRect(5, 3, 15, 13));
        break;
    case tgZoomIn:
    case tgZoomOut:
        Magnifier(c, glyph == tgZoomIn);
        break;
    }
}

} // namespace

void AddTrimToolGlyphs(TCustomImageList* list, std::initializer_list<TrimToolGlyph> glyphs)
{
    if (!list) {
        return;
    }
    list->SetSize(kWidth, kHeight);
    for (TrimToolGlyph glyph : glyphs) {
        AddDrawnPicture(list, TColor(0x303030), [glyph](TCanvas* c) { Draw(c, glyph); });
    }
}
