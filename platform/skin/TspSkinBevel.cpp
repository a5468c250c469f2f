#include "platform/skin/TspSkinBevel.h"

#include "platform/skin/SkinProperties.h"
TspSkinBevel::TspSkinBevel(TComponent* AOwner) : TspGraphicSkinControl(AOwner, u"bevel")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 50, 50);
}

TspSkinBevel::~TspSkinBevel() = default;

void TspSkinBevel::Paint()
{
    TCanvas* canvas = Canvas();
    const TspSkinColors colors = SkinColors();
    auto* entry = SkinEntry<TspDataSkinBevel>();
    const TColor dark = entry ? entry->DarkColor : colors.cBtnShadow;
    const TColor light = entry ? entry->LightColor : colors.cBtnHighLight;
    const int w = Width();
    const int h = Height();
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas->Pen()->SetColor(color);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    switch (shape_) {
    case bsTopLine:
        line(dark, 0, 0, w, 0);
        line(light, 0, 1, w, 1);
        break;
    case bsBottomLine:
        line(dark, 0, h - 2, w, h - 2);
        line(light, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(dark, 0, 0, 0, h);
        line(light, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(dark, w - 2, 0, w - 2, h);
        line(light, w - 1, 0, w - 1, h);
        break;
    case bsBox:
    case bsFrame:
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(dark);
        canvas->Rectangle(0, 0, w - 1, h - 1);
        canvas->Pen()->SetColor(light);
        canvas->Rectangle(1, 1, w, h);
        break;
    case bsSpacer:
        break;
    }
}
