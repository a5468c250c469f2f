#include "platform/skin/TspSkinButton.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinProperties.h"
#include "platform/vcl/Forms.h"

TspSkinButton::TspSkinButton(TComponent* AOwner) : TspSkinControl(AOwner, u"button")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
    SetColor(clNone);
    // Hover only changes the face; the events stay free for the button's users to chain.
    OnMouseEnter = [this](TObject*) {
        hot_ = true;
        Invalidate();
    };
    OnMouseLeave = [this](TObject*) {
        hot_ = false;
        down_ = false;
        Invalidate();
    };
}

TspSkinButton::~TspSkinButton() = default;

int TspSkinButton::State() const
{
    if (!Enabled()) {
        return 3;
    }
    if (down_) {
        return 2;
    }
    return hot_ ? 1 : 0;
}

void TspSkinButton::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const TspSkinColors colors = SkinColors();
    TColor textColor = colors.cBtnText;
    auto* entry = SkinEntry<TspDataSkinButtonControl>();
    const QImage* picture = SkinEntryPicture(entry);
    if (entry && picture) {
        const int state = State();
        TRect area = entry->SkinRect;
        textColor = entry->FontColor;
        const TRect stateRects[4] = {entry->SkinRect, entry->ActiveSkinRect, entry->DownSkinRect,
                                     entry->DisabledSkinRect};
        const TColor stateColors[4] = {entry->FontColor, entry->ActiveFontColor, entry->DownFontColor,
                                       entry->DisabledFontColor};
        if (!stateRects[state].IsEmpty()) {
            area = stateRects[state];
            textColor = stateColors[state];
        }
        spDrawNinePart(canvas, client, *picture, area, entry->LTPoint, entry->RTPoint, entry->LBPoint,
                       entry->RBPoint,
                       entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile);
        canvas->Font()->SetName(entry->FontName);
        canvas->Font()->SetHeight(-entry->FontHeight);
        canvas->Font()->SetStyle(entry->FontStyle);
    } else {
        // The plain look: a flat face in the skin's (or the system's) button colours.
        canvas->Brush()->SetColor(down_ ? colors.cBtnShadow : hot_ ? colors.cBtnHighLight : colors.cBtnFace);
        canvas->Pen()->SetColor(default_ ? colors.cHighLight : colors.cBtnShadow);
        canvas->Rectangle(client);
        if (!Enabled()) {
            textColor = colors.cGrayText;
        }
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(textColor);
    TRect textRect = client;
    canvas->TextRect(textRect, Caption(), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
}

void TspSkinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        down_ = true;
        Invalidate();
    }
    TspSkinControl::MouseDown(Button, Shift, X, Y);
}

void TspSkinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    down_ = false;
    Invalidate();
    TspSkinControl::MouseUp(Button, Shift, X, Y);
}

void TspSkinButton::Click()
{
    if (modalResult_ != mrNone) {
        if (TCustomForm* form = GetParentForm(this)) {
            form->SetModalResult(modalResult_);
        }
    }
    TspSkinControl::Click();
}
