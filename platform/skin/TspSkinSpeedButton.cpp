#include "platform/skin/TspSkinSpeedButton.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinCopy.h"
#include "platform/skin/SkinProperties.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<UnicodeString> SplitWords(const UnicodeString& text)
{
    std::vector<UnicodeString> words;
    UnicodeString word;
    for (int i = 1; i <= text.Length(); ++i) {
        if (text[i] == u' ') {
            if (!word.IsEmpty()) {
                words.push_back(word);
            }
            word = UnicodeString();
        } else {
            word += text[i];
        }
    }
    if (!word.IsEmpty()) {
        words.push_back(word);
    }
    return words;
}

} // namespace

TspSkinSpeedButton::TspSkinSpeedButton(TComponent* AOwner)
    : TspGraphicSkinControl(AOwner, u"toolbutton"), glyph_(std::make_unique<TBitmap>())
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 25, 25);
}

TspSkinSpeedButton::~TspSkinSpeedButton() = default;

void TspSkinSpeedButton::SetGroupIndex(int Value)
{
    groupIndex_ = Value;
    if (groupIndex_ == 0 && down_) {
        down_ = false;
        Invalidate();
    }
}

void TspSkinSpeedButton::RaiseGroup()
{
    TWinControl* parent = Parent();
    if (!parent || groupIndex_ == 0) {
        return;
    }
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TspSkinSpeedButton*>(parent->Controls(i));
        if (other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
            other->down_ = false;
            other->Invalidate();
        }
    }
}

void TspSkinSpeedButton::SetDown(bool Value)
{
    if (groupIndex_ == 0) {
        Value = false;
    }
    if (Value == down_) {
        return;
    }
    down_ = Value;
    if (down_) {
        RaiseGroup();
    }
    Invalidate();
}

void TspSkinSpeedButton::SetAllowAllUp(bool Value)
{
    allowAllUp_ = Value;
}

void TspSkinSpeedButton::SetFlat(bool Value)
{
    flat_ = Value;
    Invalidate();
}

void TspSkinSpeedButton::SetGlyph(TBitmap* Value)
{
    if (Value) {
        glyph_->Assign(Value);
    } else {
        glyph_ = std::make_unique<TBitmap>();
    }
    Invalidate();
}

int TspSkinSpeedButton::State() const
{
    if (!Enabled()) {
        return 3;
    }
    if (pressed_ || down_) {
        return 2;
    }
    return hot_ ? 1 : 0;
}

void TspSkinSpeedButton::MouseEnter()
{
    TspGraphicSkinControl::MouseEnter();
    hot_ = true;
    Invalidate();
}

void TspSkinSpeedButton::MouseLeave()
{
    TspGraphicSkinControl::MouseLeave();
    hot_ = false;
    Invalidate();
}

void TspSkinSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && Enabled()) {
        pressed_ = true;
        Invalidate();
    }
    TspGraphicSkinControl::MouseDown(Button, Shift, X, Y);
}

void TspSkinSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    pressed_ = false;
    Invalidate();
    TspGraphicSkinControl::MouseUp(Button, Shift, X, Y);
}

void TspSkinSpeedButton::Click()
{
    if (groupIndex_ != 0) {
        if (!down_) {
            SetDown(true);
        } else if (allowAllUp_) {
            down_ = false;
            Invalidate();
        }
    }
    TspGraphicSkinControl::Click();
}

void TspSkinSpeedButton::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const TspSkinColors colors = SkinColors();
    const int state = State();
    TColor textColor = state == 3 ? colors.cGrayText : colors.cBtnText;
    auto* entry = SkinEntry<TspDataSkinButtonControl>();
    const QImage* picture = SkinEntryPicture(entry);
    const auto inPicture = [&](const TRect& r) {
        return picture && !r.IsEmpty() && r.left >= 0 && r.top >= 0 && r.right <= picture->width() &&
               r.bottom <= picture->height();
    };
    if (entry && inPicture(entry->SkinRect)) {
        const TRect stateRects[4] = {entry->SkinRect, entry->ActiveSkinRect, entry->DownSkinRect,
                                     entry->DisabledSkinRect};
        const TColor stateColors[4] = {entry->FontColor, entry->ActiveFontColor, entry->DownFontColor,
                                       entry->DisabledFontColor};
        TRect area = entry->SkinRect;
        textColor = entry->FontColor;
        if (inPicture(stateRects[state])) {
            area = stateRects[state];
            textColor = stateColors[state];
        }
        spDrawNinePart(canvas, client, *picture, area, entry->LTPoint, entry->RTPoint, entry->LBPoint,
                       entry->RBPoint,
                       entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile);
    } else if (!flat_ || state == 1 || state == 2) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(state == 2   ? colors.cBtnShadow
                                  : state == 1 ? colors.cBtnHighLight
                                               : colors.cBtnFace);
        canvas->Pen()->SetColor(colors.cBtnShadow);
        canvas->Rectangle(client);
    }
    // The glyph and the caption side by side, centred together; pressed, they move by a pixel.
    canvas->Font()->Assign(Font());
    UnicodeString text = Caption();
    const int gw = glyph_->Empty() ? 0 : glyph_->Width(), gh = glyph_->Empty() ? 0 : glyph_->Height();
    int tw = text.IsEmpty() ? 0 : canvas->TextWidth(text);
    const int spacing = gw > 0 && tw > 0 ? 4 : 0;
    const int shift = state == 2 ? 1 : 0;
    // A caption too wide for the button beside its glyph breaks at its spaces into lines that fit,
    // rather than running over the edges.
    std::vector<UnicodeString> lines{text};
    const int room = client.Width() - 4 - gw - spacing;
    if (tw > room && text.Pos(u" ") > 0) {
        lines.clear();
        UnicodeString line;
        for (const UnicodeString& word : SplitWords(text)) {
            const UnicodeString longer = line.IsEmpty() ? word : line + u" " + word;
            if (!line.IsEmpty() && canvas->TextWidth(longer) > room) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
        }
        lines.push_back(line);
        tw = 0;
        for (const UnicodeString& l : lines) {
            tw = std::max(tw, canvas->TextWidth(l));
        }
    }
    int x = (client.Width() - (gw + spacing + tw)) / 2 + shift;
    if (gw > 0) {
        const int y = (client.Height() - gh) / 2 + shift;
        CopyTransparent(canvas, TRect(x, y, x + gw, y + gh), glyph_.get(), TRect(0, 0, gw, gh),
                        glyph_->Canvas()->Pixels(0, gh - 1));
        x += gw + spacing;
    }
    if (tw > 0) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(textColor);
        const int lineHeight = canvas->TextHeight(u"Wg");
        int y = client.top + (client.Height() - lineHeight * static_cast<int>(lines.size())) / 2 + shift;
        for (const UnicodeString& line : lines) {
            if (lines.size() == 1) {
                TRect r(x, client.top + shift, client.right, client.bottom + shift);
                canvas->TextRect(r, line, TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine});
            } else {
                const int lx = x + (tw - canvas->TextWidth(line)) / 2;
                TRect r(lx, y, client.right, y + lineHeight);
                canvas->TextRect(r, line, TTextFormat{tfLeft, tfTop, tfSingleLine});
            }
            y += lineHeight;
        }
    }
}
