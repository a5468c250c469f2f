#include "platform/skin/TspSkinButton.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinProperties.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>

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

void TspSkinButton::SetUseSkinSize(bool Value)
{
    if (useSkinSize_ != Value) {
        useSkinSize_ = Value;
        SetBounds(Left(), Top(), Width(), Height());
    }
}

void TspSkinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (useSkinSize_) {
        auto* entry = SkinEntry<TspDataSkinButtonControl>();
        if (entry && SkinEntryPicture(entry) && !entry->SkinRect.IsEmpty()) {
            AHeight = entry->SkinRect.Height();
            const TPoint none;
            if (entry->LTPoint == none && entry->RTPoint == none && entry->LBPoint == none &&
                entry->RBPoint == none) {
                AWidth = entry->SkinRect.Width();
            }
        }
    }
    TspSkinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TspSkinButton::ChangeSkinData()
{
    TspSkinControl::ChangeSkinData();
    if (useSkinSize_) {
        SetBounds(Left(), Top(), Width(), Height());
    }
}

int TspSkinButton::State() const
{
    if (!Enabled()) {
        return 3;
    }
    if (down_ || stayDown_) {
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
    TRect glyph, textRect;
    GlyphAndTextRects(glyph, textRect);
    if (!glyph.IsEmpty()) {
        imageList_->Draw(canvas, glyph.left, glyph.top, ShownImageIndex(), Enabled());
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(textColor);
    canvas->TextRect(textRect, Caption(), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
    if (Focused()) {
        // The keyboard focus: a dotted frame inside the face, in the caption's colour.
        canvas->Pen()->SetColor(textColor);
        canvas->Pen()->SetStyle(psDot);
        canvas->Rectangle(client.left + 3, client.top + 3, client.right - 3, client.bottom - 3);
        canvas->Pen()->SetStyle(psSolid);
    }
    canvas->Brush()->SetStyle(bsSolid);
}

int TspSkinButton::CaptionWidth()
{
    TCanvas* canvas = Canvas();
    auto* entry = SkinEntry<TspDataSkinButtonControl>();
    if (entry && SkinEntryPicture(entry)) {
        canvas->Font()->SetName(entry->FontName);
        canvas->Font()->SetHeight(-entry->FontHeight);
        canvas->Font()->SetStyle(entry->FontStyle);
    } else {
        canvas->Font()->Assign(Font());
    }
    return canvas->TextWidth(Caption());
}

int TspSkinButton::ShownImageIndex() const
{
    if (imageIndex_ >= 0) {
        return imageIndex_;
    }
    auto* action = dynamic_cast<TCustomAction*>(Action());
    return action ? action->ImageIndex() : -1;
}

void TspSkinButton::GlyphAndTextRects(TRect& Glyph, TRect& Text)
{
    const TRect client = ClientRect();
    Glyph = TRect();
    Text = client;
    const int index = ShownImageIndex();
    if (!imageList_ || index < 0 || index >= imageList_->Count()) {
        return;
    }
    const int gw = imageList_->Width(), gh = imageList_->Height();
    TCanvas* canvas = Canvas();
    const bool hasText = !Caption().IsEmpty();
    const int tw = hasText ? canvas->TextWidth(Caption()) : 0;
    const int th = hasText ? canvas->TextHeight(Caption()) : 0;
    const int gap = hasText ? spacing_ : 0;
    if (layout_ == blGlyphTop || layout_ == blGlyphBottom) {
        // Picture and caption stacked and centred together.
        const int top = client.top + (client.Height() - (gh + gap + th)) / 2;
        const int gx = client.left + (client.Width() - gw) / 2;
        if (layout_ == blGlyphTop) {
            Glyph = TRect(gx, top, gx + gw, top + gh);
            Text = TRect(client.left, Glyph.bottom + gap, client.right, Glyph.bottom + gap + th);
        } else {
            Text = TRect(client.left, top, client.right, top + th);
            Glyph = TRect(gx, Text.bottom + gap, gx + gw, Text.bottom + gap + gh);
        }
        return;
    }
    const int left = client.left + (client.Width() - (gw + gap + tw)) / 2;
    const int gy = client.top + (client.Height() - gh) / 2;
    if (layout_ == blGlyphLeft) {
        Glyph = TRect(left, gy, left + gw, gy + gh);
        Text = TRect(Glyph.right + gap, client.top, Glyph.right + gap + tw, client.bottom);
    } else {
        Text = TRect(left, client.top, left + tw, client.bottom);
        Glyph = TRect(Text.right + gap, gy, Text.right + gap + gw, gy + gh);
    }
}

void TspSkinButton::SetImageList(TCustomImageList* Value)
{
    if (imageList_ == Value) {
        return;
    }
    if (imageList_) {
        imageList_->UnRegisterChanges(imageLink_.get());
        imageList_->RemoveFreeNotification(this);
    }
    imageList_ = Value;
    if (imageList_) {
        if (!imageLink_) {
            imageLink_ = std::make_unique<TChangeLink>();
            imageLink_->OnChange = [this](TObject*) { Invalidate(); };
        }
        imageList_->RegisterChanges(imageLink_.get());
        imageList_->FreeNotification(this);
    }
    Invalidate();
}

void TspSkinButton::SetImageIndex(int Value)
{
    if (imageIndex_ != Value) {
        imageIndex_ = Value;
        Invalidate();
    }
}

void TspSkinButton::SetLayout(TspButtonLayout Value)
{
    if (layout_ != Value) {
        layout_ = Value;
        Invalidate();
    }
}

void TspSkinButton::SetSpacing(int Value)
{
    spacing_ = std::max(0, Value);
    Invalidate();
}

void TspSkinButton::SetGroupIndex(int Value)
{
    groupIndex_ = std::max(0, Value);
    if (groupIndex_ == 0) {
        SetDown(false);
    }
}

void TspSkinButton::SetAllowAllUp(bool Value)
{
    allowAllUp_ = Value;
    // The class library keeps one setting for the whole group.
    if (TWinControl* parent = Parent(); parent && groupIndex_ > 0) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* other = dynamic_cast<TspSkinButton*>(parent->Controls(i));
            if (other && other != this && other->groupIndex_ == groupIndex_) {
                other->allowAllUp_ = Value;
            }
        }
    }
}

void TspSkinButton::SetDown(bool Value)
{
    if (groupIndex_ == 0) {
        Value = false;
    }
    if (Value == stayDown_) {
        return;
    }
    if (!Value && !allowAllUp_) {
        // The last down button of a group stays down unless the group allows all up.
        return;
    }
    stayDown_ = Value;
    Invalidate();
    if (Value) {
        if (TWinControl* parent = Parent()) {
            for (int i = 0; i < parent->ControlCount(); ++i) {
                auto* other = dynamic_cast<TspSkinButton*>(parent->Controls(i));
                if (other && other != this && other->groupIndex_ == groupIndex_ && other->stayDown_) {
                    other->stayDown_ = false;
                    other->Invalidate();
                }
            }
        }
    }
}

void TspSkinButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TspSkinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == imageList_) {
        imageList_ = nullptr;
        Invalidate();
    }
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
    if (groupIndex_ > 0) {
        SetDown(!stayDown_);
    }
    if (modalResult_ != mrNone) {
        if (TCustomForm* form = GetParentForm(this)) {
            form->SetModalResult(modalResult_);
        }
    }
    TspSkinControl::Click();
}

void TspSkinButton::KeyDown(WORD& Key, TShiftState Shift)
{
    spaceDown_ = Key == VK_SPACE && Shift.Empty();
    TspSkinControl::KeyDown(Key, Shift);
}

void TspSkinButton::KeyUp(WORD& Key, TShiftState Shift)
{
    const bool pressedHere = spaceDown_;
    spaceDown_ = false;
    TspSkinControl::KeyUp(Key, Shift);
    if (Key == VK_SPACE && pressedHere && Enabled()) {
        Click();
    }
}
