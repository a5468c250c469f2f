/*
 * Lays out and paints a captioned frame around child controls. GrownClient scales the entry's
 * client rectangle to the box, and an empty result tells AdjustedClientRect and CaptionRect to use
 * the plain layout. The base class paints the frame, for which CreateControlDefaultImage supplies
 * the plain picture, and Paint adds the caption on top.
 */
#include "platform/skin/TspSkinGroupBox.h"

#include "platform/skin/SkinProperties.h"

#include <algorithm>

TspSkinGroupBox::TspSkinGroupBox(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"groupbox")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 185, 105);
}

TspSkinGroupBox::~TspSkinGroupBox() = default;

void TspSkinGroupBox::ChangeSkinData()
{
    TspSkinCustomControl::ChangeSkinData();
    // Runs after the base has read the entry, because the children are placed by the client
    // rectangle taken from it.
    Realign();
}

int TspSkinGroupBox::CaptionHeight() const
{
    // This changes the canvas font as a side effect, so text must be measured before a drawing
    // colour is set on that font.
    Canvas()->Font()->Assign(Font());
    return Canvas()->TextHeight(u"0");
}

TRect TspSkinGroupBox::GrownClient() const
{
    if (!Skinned()) {
        return TRect();
    }
    return spGrowSkinParts(TspSkinParts{LTPt, RTPt, LBPt, RBPt, ClRect}, SkinRect.Width(), SkinRect.Height(),
                           Width(), Height())
        .ClRect;
}

TRect TspSkinGroupBox::AdjustedClientRect() const
{
    TRect client = GrownClient();
    if (!client.IsEmpty()) {
        // The children stay below a caption taller than the entry's band.
        if (!Caption().IsEmpty()) {
            client.top = std::min(client.bottom, std::max(client.top, CaptionHeight()));
        }
        return client;
    }
    // Below the caption line and inside the etched frame.
    const int w = Width(), h = Height();
    // A box of 185 by 105 with a caption 13 high gives (2,15,183,103). The min and max calls keep
    // a tiny box from giving an inverted rectangle: at width 3 both sides land on 2.
    const int top = std::min(h, CaptionHeight() + 2);
    return TRect(std::min(2, w), top, std::max(std::min(2, w), w - 2), std::max(top, h - 2));
}

TRect TspSkinGroupBox::CaptionRect() const
{
    const TRect client = GrownClient();
    // An entry whose client rectangle starts at the top has no band for a caption, so the plain
    // position is used.
    if (!client.IsEmpty() && client.top > 0) {
        // The band above the client, from the client's left edge, at least one line high.
        return TRect(client.left + 2, 0, client.right - 2, std::max(client.top, CaptionHeight()));
    }
    return TRect(8, 0, std::max(8, Width() - 8), CaptionHeight());
}

void TspSkinGroupBox::CreateControlDefaultImage(TBitmap* B)
{
    const TspSkinColors colors = SkinColors();
    TCanvas* c = B->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(colors.cBtnFace);
    c->FillRect(TRect(0, 0, B->Width(), B->Height()));
    // The frame's top edge runs near the middle of the caption line: a height of 13 puts it at 5.
    const int top = CaptionHeight() / 2 - 1;
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(colors.cBtnHighLight);
    // The light rectangle lies one pixel right and down of the dark one. The dark one is drawn
    // second and wins where they cross, which gives the etched look.
    c->Rectangle(1, top + 1, B->Width(), B->Height());
    c->Pen()->SetColor(colors.cBtnShadow);
    c->Rectangle(0, top, B->Width() - 1, B->Height() - 1);
}

void TspSkinGroupBox::Paint()
{
    TspSkinCustomControl::Paint();
    UnicodeString text = Caption();
    if (text.IsEmpty()) {
        return;
    }
    const TspSkinColors colors = SkinColors();
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    TRect r = CaptionRect();
    if (!Skinned()) {
        // The caption sits on the frame line with the face behind it.
        TRect calc(0, 0, 0, 0);
        c->TextRect(calc, text, TTextFormat{tfCalcRect, tfSingleLine});
        // The fill is narrowed to the text plus 2 pixels, so the frame line is broken just behind
        // the caption.
        r.right = std::min(r.right, r.left + calc.Width() + 2);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(colors.cBtnFace);
        c->FillRect(r);
        r.left += 1;
    }
    c->Font()->SetColor(!Enabled() ? colors.cGrayText : Skinned() ? FontColor : colors.cBtnText);
    c->Brush()->SetStyle(bsClear);
    c->TextRect(r, text, TTextFormat{tfSingleLine, tfVerticalCenter, tfEndEllipsis});
}
