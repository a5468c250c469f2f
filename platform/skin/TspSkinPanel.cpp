#include "platform/skin/TspSkinPanel.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinProperties.h"

TspSkinPanel::TspSkinPanel(TComponent* AOwner) : TspSkinControl(AOwner, u"panel")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 185, 41);
    SetColor(clNone);
}

TspSkinPanel::~TspSkinPanel() = default;

void TspSkinPanel::SetBorderStyle(TspSkinBorderStyle Value)
{
    if (borderStyle_ != Value) {
        borderStyle_ = Value;
        Invalidate();
    }
}

void TspSkinPanel::PaintBorder(TCanvas* canvas, const TRect& client)
{
    if (borderStyle_ == sbsNone || client.Width() < 2 || client.Height() < 2) {
        return;
    }
    const TspSkinColors colors = SkinColors();
    const TColor topLeft = borderStyle_ == sbsRaised ? colors.cBtnHighLight : colors.cBtnShadow;
    const TColor bottomRight = borderStyle_ == sbsFrame    ? colors.cBtnShadow
                               : borderStyle_ == sbsRaised ? colors.cBtnShadow
                                                           : colors.cBtnHighLight;
    const int right = client.right - 1, bottom = client.bottom - 1;
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(topLeft);
    canvas->MoveTo(client.left, bottom);
    canvas->LineTo(client.left, client.top);
    canvas->LineTo(right, client.top);
    canvas->Pen()->SetColor(bottomRight);
    canvas->LineTo(right, bottom);
    canvas->LineTo(client.left - 1, bottom);
}

void TspSkinPanel::Paint()
{
    PaintPanel(Canvas());
}

void TspSkinPanel::PaintWindow(HDC DC)
{
    TCanvas canvas;
    canvas.SetHandle(DC);
    canvas.Font()->Assign(Font());
    PaintPanel(&canvas);
    // The DC is the caller's: it goes back without the canvas's objects in it.
    canvas.SetHandle(nullptr);
}

void TspSkinPanel::PaintPanel(TCanvas* canvas)
{
    const TRect client = ClientRect();
    const TspSkinColors colors = SkinColors();
    auto* entry = SkinEntry<TspDataSkinPanelControl>();
    const QImage* picture = SkinEntryPicture(entry);
    TColor textColor = colors.cBtnText;
    if (entry && picture && !entry->SkinRect.IsEmpty()) {
        spDrawNinePart(canvas, client, *picture, entry->SkinRect, entry->LTPoint, entry->RTPoint,
                       entry->LBPoint, entry->RBPoint,
                       entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile);
        textColor = entry->FontColor;
    } else {
        canvas->Brush()->SetColor(entry ? entry->BGColor : colors.cBtnFace);
        canvas->FillRect(client);
    }
    if (!Caption().IsEmpty()) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(textColor);
        TRect textRect = client;
        canvas->TextRect(textRect, Caption(), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
    }
    PaintBorder(canvas, client);
}
