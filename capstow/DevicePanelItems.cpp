#include "capstow/DevicePanelItems.h"

#include "capstow/PanelItemHelpers.h"

#include "platform/vcl/Graphics.h"

namespace {

using CapstowPanelItems::SetBarBackground;

// The device panel's items carry its bold 40-pixel text.
TQivGraphicControl* AddItem(TQivGraphicPanel* panel, const char16_t* name, int left, int top, int width,
                            int height)
{
    return CapstowPanelItems::AddTextItem(panel, name, left, top, width, height, 40, true);
}

constexpr int kPictureSize = 150;
// Pixels of this colour are transparent in the pictures.
constexpr TColor kMaskColor = clFuchsia;

// The lit form draws the same shapes in brighter colours with a glow around them.
void DrawCamcorder(TCanvas* c, bool lit)
{
    c->Pen()->SetWidth(lit ? 6 : 3);
    c->Pen()->SetColor(lit ? TColor(0xFFE0A0) : TColor(0x808080));
    c->Brush()->SetColor(lit ? TColor(0x707070) : TColor(0x404040));
    c->RoundRect(20, 45, 115, 115, 18, 18);
    c->Polygon({TPoint(115, 62), TPoint(140, 48), TPoint(140, 112), TPoint(115, 98)});
    c->Brush()->SetColor(lit ? TColor(0xC08040) : TColor(0x603010));
    c->Ellipse(42, 58, 88, 104);
    c->Brush()->SetColor(lit ? TColor(0x3030FF) : TColor(0x202090));
    c->Ellipse(28, 30, 40, 42);
}

void DrawWebCamera(TCanvas* c, bool lit)
{
    c->Pen()->SetWidth(lit ? 6 : 3);
    c->Pen()->SetColor(lit ? TColor(0xFFE0A0) : TColor(0x808080));
    c->Brush()->SetColor(lit ? TColor(0x707070) : TColor(0x404040));
    c->Polygon({TPoint(62, 104), TPoint(88, 104), TPoint(104, 136), TPoint(46, 136)});
    c->Ellipse(30, 14, 120, 104);
    c->Brush()->SetColor(lit ? TColor(0xC08040) : TColor(0x603010));
    c->Ellipse(52, 36, 98, 82);
    c->Brush()->SetColor(lit ? TColor(0xFFFFFF) : TColor(0xA0A0A0));
    c->Ellipse(64, 48, 76, 60);
}

void DrawAnalogInput(TCanvas* c, bool lit)
{
    // Three jacks: video (yellow), left (white) and right (red) sound.
    const TColor plain[] = {TColor(0x00A0C0), TColor(0xB0B0B0), TColor(0x2020B0)};
    const TColor bright[] = {TColor(0x00E8FF), TColor(0xFFFFFF), TColor(0x4040FF)};
    c->Pen()->SetWidth(lit ? 6 : 3);
    c->Pen()->SetColor(lit ? TColor(0xFFE0A0) : TColor(0x808080));
    c->Brush()->SetColor(lit ? TColor(0x707070) : TColor(0x404040));
    c->RoundRect(8, 45, 142, 105, 16, 16);
    for (int i = 0; i < 3; ++i) {
        const int x = 16 + i * 42;
        c->Brush()->SetColor(lit ? bright[i] : plain[i]);
        c->Ellipse(x, 55, x + 34, 89);
        c->Brush()->SetColor(clBlack);
        c->Ellipse(x + 11, 66, x + 23, 78);
    }
}

} // namespace

void AddDevicePictures(TCustomImageList* Devices)
{
    if (!Devices) {
        return;
    }
    Devices->SetSize(kPictureSize, kPictureSize);
    void (*const draw[])(TCanvas*, bool) = {DrawCamcorder, DrawWebCamera, DrawAnalogInput};
    for (auto* picture : draw) {
        for (bool lit : {false, true}) {
            TBitmap bitmap(kPictureSize, kPictureSize);
            TCanvas* c = bitmap.Canvas();
            c->Brush()->SetColor(kMaskColor);
            c->FillRect(TRect(0, 0, kPictureSize, kPictureSize));
            picture(c, lit);
            Devices->AddMasked(&bitmap, kMaskColor);
        }
    }
}

void AddDevicePanelItems(TQivGraphicPanel* Panel, TCustomImageList* Devices)
{
    if (!Panel) {
        return;
    }
    TQivGraphicControl* title = AddItem(Panel, u"TITLE", 80, 0, 1120, 90);
    title->IconStartRect()->SetBounds(0, 0, 1000, 90);
    title->TextStartRect()->SetBounds(0, 0, 1000, 90);
    title->SetCaption(u"Please, select a capture device");
    SetBarBackground(title, 1120, 90);

    const struct
    {
        const char16_t* name;
        int top;
        int image;
    } tiles[] = {{u"DEVICE_0", 120, 0}, {u"DEVICE_1", 370, 2}, {u"DEVICE_2", 620, 4}};
    for (const auto& t : tiles) {
        TQivGraphicControl* tile = AddItem(Panel, t.name, 200, t.top, 1080, 230);
        tile->IconStartRect()->SetBounds(0, 0, 230, 230);
        tile->TextStartRect()->SetBounds(280, 0, 800, 230);
        tile->SetAlign(0, Gdiplus::StringAlignmentNear);
        tile->SetIconImages(Devices);
        tile->SetIconImageIndex(t.image);
        tile->Cursor = crHandPoint;
    }

    TQivGraphicControl* none = AddItem(Panel, u"NOTDEVICES", 80, 370, 1120, 230);
    none->SetCaption(u"There are no capture devices");

    CapstowPanelItems::AddPagingItems(Panel, u"Prev page", u"Next page");
}
