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
}
