#include "capstow/CaptureHistoryItems.h"

#include "capstow/PanelItemHelpers.h"

#include "platform/skin/TspPngImage.h"
#include "platform/vcl/Graphics.h"

namespace {

using CapstowPanelItems::SetBarBackground;

constexpr int kPictureWidth = 150;
constexpr int kPictureHeight = 200;
// Pixels of this colour are transparent in the pictures.
constexpr TColor kMaskColor = clFuchsia;

// Each picture draws its sign on a round tile; the lit form in brighter colours.
void Tile(TCanvas* c, bool lit)
{
    c->Pen()->SetWidth(lit ? 6 : 3);
    c->Pen()->SetColor(lit ? TColor(0xFFE0A0) : TColor(0x808080));
    c->Brush()->SetColor(lit ? TColor(0x806040) : TColor(0x503018));
    c->Ellipse(8, 33, 142, 167);
    c->Pen()->SetWidth(3);
    c->Pen()->SetColor(lit ? clWhite : TColor(0xC0C0C0));
    c->Brush()->SetColor(lit ? clWhite : TColor(0xC0C0C0));
}

void DrawEdit(TCanvas* c, bool lit)
{
    Tile(c, lit);
    // A pencil over a film strip.
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(35, 110, 115, 140);
    c->Brush()->SetStyle(bsSolid);
    c->Polygon({TPoint(50, 105), TPoint(100, 55), TPoint(112, 67), TPoint(62, 117), TPoint(45, 122)});
}

void DrawConvert(TCanvas* c, bool lit)
{
    Tile(c, lit);
    // Two arrows in a circle.
    c->Polygon({TPoint(40, 85), TPoint(95, 85), TPoint(95, 70), TPoint(118, 95), TPoint(95, 120),
                TPoint(95, 105), TPoint(40, 105)});
    c->Brush()->SetColor(lit ? TColor(0xFFC080) : TColor(0x907050));
    c->Polygon({TPoint(110, 115), TPoint(55, 115), TPoint(55, 130), TPoint(32, 105), TPoint(55, 80),
                TPoint(55, 95), TPoint(110, 95)});
}

void DrawTrim(TCanvas* c, bool lit)
{
    Tile(c, lit);
    // Scissors.
    c->Pen()->SetWidth(6);
    c->MoveTo(50, 60);
    c->LineTo(105, 125);
    c->MoveTo(100, 60);
    c->LineTo(45, 125);
    c->Brush()->SetStyle(bsClear);
    c->Ellipse(30, 120, 60, 150);
    c->Ellipse(90, 120, 120, 150);
}

void DrawUpload(TCanvas* c, bool lit)
{
    Tile(c, lit);
    c->Polygon({TPoint(75, 50), TPoint(115, 95), TPoint(90, 95), TPoint(90, 140), TPoint(60, 140),
                TPoint(60, 95), TPoint(35, 95)});
}

void DrawBurn(TCanvas* c, bool lit)
{
    Tile(c, lit);
    // A disc with its hole.
    c->Ellipse(30, 55, 120, 145);
    c->Brush()->SetColor(lit ? TColor(0x806040) : TColor(0x503018));
    c->Ellipse(65, 90, 85, 110);
}

void DrawPlay(TCanvas* c, bool lit)
{
    Tile(c, lit);
    c->Polygon({TPoint(55, 55), TPoint(120, 100), TPoint(55, 145)});
}

} // namespace

void AddTopButtonPictures(TspPngImageList* TopButtons)
{
    if (!TopButtons) {
        return;
    }
    TopButtons->SetSize(kPictureWidth, kPictureHeight);
    void (*const draw[])(TCanvas*, bool) = {DrawEdit, DrawConvert, DrawTrim, DrawUpload, DrawBurn, DrawPlay};
    for (auto* picture : draw) {
        for (bool lit : {false, true}) {
            TBitmap bitmap(kPictureWidth, kPictureHeight);
            bitmap.SetPixelFormat(pf32bit);
            TCanvas* c = bitmap.Canvas();
            c->Brush()->SetColor(kMaskColor);
            c->FillRect(TRect(0, 0, kPictureWidth, kPictureHeight));
            picture(c, lit);
            // The mask colour becomes transparent, so the panel's background shows around the tile.
            for (int y = 0; y < kPictureHeight; ++y) {
                auto* row = static_cast<uint8_t*>(bitmap.ScanLine(y));
                for (int x = 0; x < kPictureWidth; ++x) {
                    uint8_t* pixel = row + 4 * x;
                    const bool masked = pixel[0] == 0xFF && pixel[1] == 0x00 && pixel[2] == 0xFF;
                    if (masked) {
                        pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
                    } else {
                        pixel[3] = 0xFF;
                    }
                }
            }
            bitmap.SetAlphaFormat(afPremultiplied);
            TspPngImage png;
            png.Assign(&bitmap);
            TopButtons->AddPng(&png);
        }
    }
}

void AddCaptureHistoryItems(TQivGraphicPanel* Panel, TCustomImageList* TopButtons)
{
    if (!Panel) {
        return;
    }
    const char16_t* const captions[] = {u"Edit", u"Convert", u"Trim", u"Upload", u"Burn", u"Play"};
    for (int n = 0; n < 6; ++n) {
        TQivGraphicControl* button =
            CapstowPanelItems::AddTextItem(Panel, u"TOPBUTTON_" + UnicodeString(char16_t(u'0' + n)),
                                           80 + 410 * (n % 3), n < 3 ? 40 : 210, 380, 160, 40, true);
        button->IconStartRect()->SetBounds(0, 0, 120, 160);
        button->TextStartRect()->SetBounds(140, 0, 240, 160);
        button->SetAlign(0, Gdiplus::StringAlignmentNear);
        button->SetIconImages(TopButtons);
        button->SetIconImageIndex(2 * n);
        button->SetCaption(captions[n]);
        button->Cursor = crHandPoint;
    }
    for (int n = 0; n < 2; ++n) {
        const int top = n == 0 ? 40 : 440;
        TQivGraphicControl* film = CapstowPanelItems::AddTextItem(
            Panel, u"FILM_" + UnicodeString(char16_t(u'0' + n)), 80, top, 1120, 250, 40, true);
        film->IconStartRect()->SetBounds(35, 29, 256, 192);
        film->TextStartRect()->SetBounds(330, 0, 749, 105);
        film->SetAlign(0, Gdiplus::StringAlignmentNear);
        SetBarBackground(film, 1120, 250);
        TQivGraphicControl* info = CapstowPanelItems::AddTextItem(
            Panel, u"FILMINFO_" + UnicodeString(char16_t(u'0' + n)), 80, top, 1120, 250, 33, false);
        info->TextStartRect()->SetBounds(330, 80, 620, 150);
        info->SetAlign(0, Gdiplus::StringAlignmentNear);
        // The details lie over their film and take no pointer, so a click on them is the film's.
        info->SetEnabled(false);
    }
    TQivGraphicControl* none =
        CapstowPanelItems::AddTextItem(Panel, u"NOTFILES", 80, 365, 1120, 230, 40, true);
    none->SetCaption(u"There are no captured files");

    CapstowPanelItems::AddPagingItems(Panel, u"Prev file", u"Next file");
}
