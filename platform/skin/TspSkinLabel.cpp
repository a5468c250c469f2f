/*
 * Draws two kinds of captions over a skin: one without a window, straight onto what lies behind
 * it, and one on a painted face. Both build their text flags through LabelFormat, pick the colour
 * at paint time from the enabled state and the skin entry, and draw with a clear brush so the
 * background shows through. The property setters just store the value and ask for a repaint.
 */
#include "platform/skin/TspSkinLabel.h"

#include "platform/skin/SkinProperties.h"

namespace {

TTextFormat LabelFormat(TAlignment Alignment, TTextLayout Layout, bool WordWrap)
{
    // No prefix handling, so an ampersand in a caption is drawn as a character and not taken as an
    // accelerator mark.
    TTextFormat format{tfNoPrefix};
    format << (Alignment == taCenter ? tfCenter : Alignment == taRightJustify ? tfRight : tfLeft);
    format << (Layout == tlCenter ? tfVerticalCenter : Layout == tlBottom ? tfBottom : tfTop);
    format << (WordWrap ? tfWordBreak : tfSingleLine);
    return format;
}

} // namespace

// ---- The standard label -------------------------------------------------------------------------

TspSkinStdLabel::TspSkinStdLabel(TComponent* AOwner) : TspGraphicSkinControl(AOwner, u"stdlabel")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 65, 13);
}

TspSkinStdLabel::~TspSkinStdLabel() = default;

void TspSkinStdLabel::SetAlignment(TAlignment Value)
{
    alignment_ = Value;
    Invalidate();
}

void TspSkinStdLabel::SetLayout(TTextLayout Value)
{
    layout_ = Value;
    Invalidate();
}

void TspSkinStdLabel::SetWordWrap(bool Value)
{
    wordWrap_ = Value;
    Invalidate();
}

TColor TspSkinStdLabel::TextColor() const
{
    const TspSkinColors colors = SkinColors();
    // The disabled state comes first and overrides the entry's font colour.
    if (!Enabled()) {
        return colors.cGrayText;
    }
    auto* entry = SkinEntry<TspDataSkinCustomControl>();
    return entry ? entry->FontColor : colors.cBtnText;
}

void TspSkinStdLabel::Paint()
{
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    // The colour is set after Assign, which would overwrite it with the control's own font colour.
    c->Font()->SetColor(TextColor());
    c->Brush()->SetStyle(bsClear);
    TRect r = ClientRect();
    UnicodeString text = Caption();
    c->TextRect(r, text, LabelFormat(alignment_, layout_, wordWrap_));
}

// ---- The label on a face ------------------------------------------------------------------------

TspSkinLabel::TspSkinLabel(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"label")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 75, 21);
}

TspSkinLabel::~TspSkinLabel() = default;

void TspSkinLabel::SetAlignment(TAlignment Value)
{
    alignment_ = Value;
    Invalidate();
}

TRect TspSkinLabel::TextArea() const
{
    const int w = Width(), h = Height();
    // The maximum keeps the rectangle from turning inside out: at width 75 it runs from 2 to 73,
    // at width 3 it is empty at 2.
    const TRect plain(2, 0, std::max(2, w - 2), h);
    if (!Skinned()) {
        return plain;
    }
    // The entry's points and client rectangle are given for the picture's size and are carried
    // over to the label's size. If nothing is left of the client, the plain rectangle serves
    // instead.
    const TspSkinParts grown = spGrowSkinParts(TspSkinParts{LTPt, RTPt, LBPt, RBPt, ClRect}, SkinRect.Width(),
                                               SkinRect.Height(), w, h);
    return grown.ClRect.IsEmpty() ? plain : grown.ClRect;
}

void TspSkinLabel::Paint()
{
    // The base paints the face first; the text goes on top of it.
    TspSkinCustomControl::Paint();
    const TspSkinColors colors = SkinColors();
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    c->Font()->SetColor(!Enabled() ? colors.cGrayText : Skinned() ? FontColor : colors.cBtnText);
    c->Brush()->SetStyle(bsClear);
    TRect r = TextArea();
    UnicodeString text = Caption();
    c->TextRect(r, text, LabelFormat(alignment_, tlCenter, false));
}
