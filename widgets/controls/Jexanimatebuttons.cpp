#include "widgets/controls/Jexanimatebuttons.h"

#include "platform/com/ComStream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/WinInput.h"

#include <algorithm>
#include <cmath>

namespace {

int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// The line a caption takes: its height is measured on this text.
constexpr const char16_t* kMeasureText = u"Qhlgyj";

// What the translation and skin packs set by name.
bool PublishAnimateButtons()
{
    RegisterEnumType<TJEXTypeAnimation>(u"TJEXTypeAnimation", {u"abTransparent", u"abStretch"});
    TPropertyTable<TJEXAnimateButtons, TspSkinCustomControl>()
        .Add<&TJEXAnimateButtons::AnimationType, &TJEXAnimateButtons::SetAnimationType>(u"AnimationType")
        .Add<&TJEXAnimateButtons::SmallImage, &TJEXAnimateButtons::SetSmallImage>(u"SmallImage")
        .Add<&TJEXAnimateButtons::DownImage, &TJEXAnimateButtons::SetDownImage>(u"DownImage")
        .Add<&TJEXAnimateButtons::SelectImage, &TJEXAnimateButtons::SetSelectImage>(u"SelectImage")
        .Add<&TJEXAnimateButtons::AnimationTime, &TJEXAnimateButtons::SetAnimationTime>(u"AnimationTime")
        .Add<&TJEXAnimateButtons::AnimationStep, &TJEXAnimateButtons::SetAnimationStep>(u"AnimationStep")
        .Add<&TJEXAnimateButtons::BtnInterval, &TJEXAnimateButtons::SetBtnInterval>(u"BtnInterval")
        .Add<&TJEXAnimateButtons::TextOffset, &TJEXAnimateButtons::SetTextOffset>(u"TextOffset")
        .Add<&TJEXAnimateButtons::ButtonsCount>(u"ButtonsCount");
    return true;
}

} // namespace

// ---- TJEXAnimateButton ----------------------------------------------------------------------

TJEXAnimateButton::~TJEXAnimateButton() = default;

void TJEXAnimateButton::SetHot(bool Value)
{
    if (Value == Hot || !Enabled) {
        return;
    }
    Hot = Value;
    if (OnChange) {
        OnChange(this, 0);
    }
}

void TJEXAnimateButton::SetDown(bool Value)
{
    if (Value == Down) {
        return;
    }
    Down = Value;
    State = Down ? stDown : stSmall;
    Phase = 0;
    if (OnChange) {
        OnChange(this, 1);
    }
}

void TJEXAnimateButton::Animate(double Step)
{
    if (State == stGrowing) {
        Phase += Step;
        if (Phase >= 1) {
            State = stFull;
            Phase = 1;
        }
    } else if (State == stShrinking) {
        Phase -= Step;
        if (Phase <= 0) {
            State = stSmall;
            Phase = 0;
        }
    }
}

// ---- TJEXAnimateButtons ---------------------------------------------------------------------

TJEXAnimateButtons::TJEXAnimateButtons(TComponent* AOwner)
    : TspSkinCustomControl(AOwner), FChangeLink(std::make_unique<TChangeLink>())
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&FGdiplusToken, &input, nullptr);
    FChangeLink->OnChange = [this](TObject* Sender) { ImagesChanged(Sender); };
    FHintTimer = new TTimer(this);
    FHintTimer->SetEnabled(false);
    FHintTimer->OnTimer = [this](TObject* Sender) { HintTimerTick(Sender); };
    FSavedHint = Hint();
    SetParentFont(true);
    static const bool published = PublishAnimateButtons();
    (void)published;
}

TJEXAnimateButtons::~TJEXAnimateButtons()
{
    for (TCustomImageList* list : {FSmallImage, FDownImage, FSelectImage}) {
        if (list) {
            list->UnRegisterChanges(FChangeLink.get());
        }
    }
    FButtons.clear();
    FChangeLink.reset();
    Gdiplus::GdiplusShutdown(FGdiplusToken);
}

void TJEXAnimateButtons::SetList(TCustomImageList*& Field, TCustomImageList* Value)
{
    if (Field) {
        Field->UnRegisterChanges(FChangeLink.get());
    }
    Field = Value;
    if (Field) {
        Field->RegisterChanges(FChangeLink.get());
        Field->FreeNotification(this);
    }
}

void TJEXAnimateButtons::SetSmallImage(TCustomImageList* Value)
{
    if (Value == FSmallImage) {
        return;
    }
    SetList(FSmallImage, Value);
    FSmallPng = dynamic_cast<TspPngImageList*>(Value);
    UpdateButtonsCount();
}

void TJEXAnimateButtons::SetDownImage(TCustomImageList* Value)
{
    if (Value == FDownImage) {
        return;
    }
    SetList(FDownImage, Value);
    UpdateButtonsCount();
}

void TJEXAnimateButtons::SetSelectImage(TCustomImageList* Value)
{
    if (Value == FSelectImage) {
        return;
    }
    SetList(FSelectImage, Value);
    FSelectPng = dynamic_cast<TspPngImageList*>(Value);
    UpdateButtonsCount();
}

void TJEXAnimateButtons::SetAnimationType(TJEXTypeAnimation Value)
{
    if (Value != FAnimationType) {
        FAnimationType = Value;
        UpdateButtons(nullptr);
    }
}

void TJEXAnimateButtons::SetBtnInterval(int Value)
{
    if (Value != FBtnInterval) {
        FBtnInterval = Value;
        UpdateButtons(nullptr);
    }
}

void TJEXAnimateButtons::SetAnimationStep(int Value)
{
    // A step of 0 would divide by zero, a negative one run the animation backwards.
    Value = std::max(1, Value);
    FAnimationStep = Value;
    if (FAnimationTimer) {
        FAnimationTimer->SetInterval(static_cast<unsigned>(std::max(1, FAnimationTime / Value)));
    }
    FPhaseStep = 1.0 / Value;
}

void TJEXAnimateButtons::SetTextOffset(int Value)
{
    FTextOffset = Value;
    Invalidate();
}

TJEXAnimateButton* TJEXAnimateButtons::GetButton(int Index) const
{
    return Index >= 0 && Index < ButtonsCount() ? FButtons[static_cast<size_t>(Index)].get() : nullptr;
}

int TJEXAnimateButtons::IndexOfButton(const TJEXAnimateButton* Button) const
{
    for (int i = 0; i < ButtonsCount(); ++i) {
        if (FButtons[static_cast<size_t>(i)].get() == Button) {
            return i;
        }
    }
    return -1;
}

void TJEXAnimateButtons::UpdateButtonsCount()
{
    int n = FDownImage && FSelectImage ? std::min(FDownImage->Count(), FSelectImage->Count()) : 0;
    n = FSmallImage ? std::min(n, FSmallImage->Count()) : 0;
    SetButtonsCount(n);
}

void TJEXAnimateButtons::SetButtonsCount(int N)
{
    N = std::max(0, N);
    while (ButtonsCount() < N) {
        auto button = std::make_unique<TJEXAnimateButton>();
        button->OnChange = [this](TJEXAnimateButton* b, int kind) { ButtonChanged(b, kind); };
        FButtons.push_back(std::move(button));
    }
    while (ButtonsCount() > N) {
        const int last = ButtonsCount() - 1;
        if (FHotIndex == last) {
            FHotIndex = -1;
        }
        if (FDownIndex == last) {
            FDownIndex = -1;
        }
        FButtons.pop_back();
    }
    for (int i = 0; i < N; ++i) {
        TJEXAnimateButton* b = FButtons[static_cast<size_t>(i)].get();
        if (FSmallPng) {
            LoadPngPicture(FSmallPng->PngImage(i), b->SmallPicture);
        } else {
            b->SmallPicture.reset();
        }
        if (FSelectPng) {
            LoadPngPicture(FSelectPng->PngImage(i), b->SelectPicture);
        } else {
            b->SelectPicture.reset();
        }
    }
    UpdateButtons(nullptr);
}

void TJEXAnimateButtons::LoadPngPicture(TspPngImage* Png, std::unique_ptr<Gdiplus::Bitmap>& Picture)
{
    Picture.reset();
    if (!Png) {
        return;
    }
    TMemoryStream memory;
    Png->SaveToStream(&memory);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream) {
        return;
    }
    stream->Write(memory.Memory(), static_cast<ULONG>(memory.Size()), nullptr);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    Picture.reset(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
}

std::unique_ptr<Gdiplus::Bitmap> TJEXAnimateButtons::ListPicture(TCustomImageList* List, int Index)
{
    TBitmap bitmap;
    if (!List || !List->GetBitmap(Index, &bitmap)) {
        return nullptr;
    }
    return std::make_unique<Gdiplus::Bitmap>(bitmap.Handle(), nullptr);
}

void TJEXAnimateButtons::UpdateButtons(TObject*)
{
    if (FButtons.empty()) {
        if (FAnimationTimer) {
            FAnimationTimer->SetEnabled(false);
        }
        Invalidate();
        return;
    }
    const double smallW = FSmallImage ? FSmallImage->Width() : 0,
                 smallH = FSmallImage ? FSmallImage->Height() : 0;
    const double selectW = FSelectImage ? FSelectImage->Width() : 0,
                 selectH = FSelectImage ? FSelectImage->Height() : 0;
    const double downW = FDownImage ? FDownImage->Width() : 0, downH = FDownImage ? FDownImage->Height() : 0;
    const double pitch = smallH + FBtnInterval;
    bool animating = false;
    for (int i = 0; i < ButtonsCount(); ++i) {
        TJEXAnimateButton* b = FButtons[static_cast<size_t>(i)].get();
        const double centre = pitch * 0.5 + i * pitch;
        if (b->IsAnimating()) {
            animating = true;
            b->Animate(FPhaseStep);
        }
        if (b->IsAnimating()) {
            if (FAnimationType == abStretch) {
                b->Width = smallW + b->Phase * (selectW - smallW);
                b->Height = smallH + b->Phase * (selectH - smallH);
            } else {
                b->Width = smallW;
                b->Height = smallH;
            }
        } else if (b->Down) {
            b->Width = downW;
            b->Height = downH;
        } else if (!b->Hot) {
            b->Width = smallW;
            b->Height = smallH;
        } else {
            b->Width = selectW;
            b->Height = selectH;
        }
        const int top = Trunc(centre - b->Height * 0.5);
        const int left = Trunc((Width() - b->Width) * 0.5);
        b->Rect = TRect(left, top, Trunc(left + b->Width), Trunc(top + b->Height));
    }
    if (!animating && FAnimationTimer) {
        FAnimationTimer->SetEnabled(false);
    }
    Invalidate();
}

int TJEXAnimateButtons::TextLineHeight(TCanvas* C)
{
    C->Font()->Assign(Font());
    return C->TextHeight(kMeasureText);
}

int TJEXAnimateButtons::ButtonAt(int X, int Y)
{
    const TPoint p(X, Y);
    TBitmap measure;
    measure.SetSize(1, 1);
    const int line = TextLineHeight(measure.Canvas());
    for (int i = 0; i < ButtonsCount(); ++i) {
        const TJEXAnimateButton* b = FButtons[static_cast<size_t>(i)].get();
        if (b->Rect.Contains(p)) {
            return i;
        }
        const int top = Trunc(b->Rect.top + b->Height * 0.5 + FTextOffset);
        if (TRect(0, top, Width(), top + line).Contains(p)) {
            return i;
        }
    }
    return -1;
}

void TJEXAnimateButtons::ButtonChanged(TJEXAnimateButton* Button, int Kind)
{
    const int index = IndexOfButton(Button);
    switch (Kind) {
    case 0:
        if (TJEXAnimateButton* old = GetButton(FHotIndex); old && old != Button) {
            old->Hot = false;
        }
        FHotIndex = index;
        break;
    case 1:
        if (TJEXAnimateButton* old = GetButton(FDownIndex); old && old != Button) {
            old->Down = false;
        }
        FDownIndex = index;
        break;
    case 2:
        if (TJEXAnimateButton* old = GetButton(FHotIndex); old && old != Button) {
            old->Hot = false;
        }
        FHotIndex = -1;
        break;
    case 3:
        break;
    default:
        return;
    }
    UpdateButtons(nullptr);
}

// ---- Pointer and hints ------------------------------------------------------------------------

void TJEXAnimateButtons::MouseMove(TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseMove(Shift, X, Y);
    const int i = ButtonAt(X, Y);
    if (i == FHotIndex) {
        return;
    }
    if (!FAnimationTimer) {
        FAnimationTimer = new TTimer(this);
        FAnimationTimer->SetEnabled(false);
        FAnimationTimer->SetInterval(static_cast<unsigned>(std::max(1, FAnimationTime / FAnimationStep)));
        FAnimationTimer->OnTimer = [this](TObject* Sender) { UpdateButtons(Sender); };
    }
    Application->HideHint();
    FHintTimer->SetEnabled(false);
    if (TJEXAnimateButton* old = GetButton(FHotIndex)) {
        if (FHotIndex != FDownIndex) {
            old->State = TJEXAnimateButton::stShrinking;
        }
        old->Hot = false;
    } else {
        FSavedHint = Hint();
    }
    TJEXAnimateButton* b = GetButton(i);
    if (b && b->Enabled) {
        if (i != FDownIndex) {
            b->State = TJEXAnimateButton::stGrowing;
        }
        b->Hot = true;
        SetHint(b->Hint);
        FHintTimer->SetEnabled(true);
    } else {
        SetHint(FSavedHint);
    }
    FHotIndex = i;
    FAnimationTimer->SetEnabled(true);
}

void TJEXAnimateButtons::HintTimerTick(TObject*)
{
    FHintTimer->SetEnabled(false);
    POINT cursor{};
    GetCursorPos(&cursor);
    Application->ActivateHint(TPoint(cursor.x, cursor.y));
}

void TJEXAnimateButtons::CMMouseLeave()
{
    if (TJEXAnimateButton* b = GetButton(FHotIndex)) {
        b->SetHot(false);
        b->Hot = false;
        b->State = TJEXAnimateButton::stSmall;
        b->Phase = 0;
        FHotIndex = -1;
        SetHint(FSavedHint);
    }
    UpdateButtons(nullptr);
}

void TJEXAnimateButtons::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseDown(Button, Shift, X, Y);
    const int i = ButtonAt(X, Y);
    if (i < 0 || i == FDownIndex) {
        return;
    }
    TJEXAnimateButton* b = GetButton(i);
    if (b->Enabled) {
        if (TJEXAnimateButton* old = GetButton(FDownIndex)) {
            old->SetDown(false);
        }
        b->SetDown(true);
    }
    UpdateButtons(nullptr);
    if (OnClick) {
        OnClick(this, i);
    }
}

void TJEXAnimateButtons::Resize()
{
    TspSkinCustomControl::Resize();
    UpdateButtons(nullptr);
}

void TJEXAnimateButtons::WndProc(TMessage& Message)
{
    TspSkinCustomControl::WndProc(Message);
    // The parent hears of its children leaving too (the child in LParam).
    if (Message.Msg == CM_MOUSELEAVE && Message.LParam == 0) {
        CMMouseLeave();
    }
}

void TJEXAnimateButtons::ImagesChanged(TObject*)
{
    FImagesChanged = true;
    Invalidate();
}

void TJEXAnimateButtons::Notification(TComponent* AComponent, TOperation Operation)
{
    TspSkinCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    bool changed = false;
    for (TCustomImageList** list : {&FSmallImage, &FDownImage, &FSelectImage}) {
        if (*list && AComponent == *list) {
            *list = nullptr;
            changed = true;
        }
    }
    if (AComponent == FSmallPng) {
        FSmallPng = nullptr;
    }
    if (AComponent == FSelectPng) {
        FSelectPng = nullptr;
    }
    if (changed) {
        UpdateButtonsCount();
    }
}

// ---- Painting ---------------------------------------------------------------------------------

void TJEXAnimateButtons::CreateControlDefaultImage(TBitmap* B)
{
    PaintImage(B);
}

void TJEXAnimateButtons::CreateControlSkinImage(TBitmap* B)
{
    PaintImage(B);
}

void TJEXAnimateButtons::PaintImage(TBitmap* B)
{
    const bool skinned = SkinData() && !SkinData()->Empty();
    B->Canvas()->Brush()->SetStyle(bsSolid);
    B->Canvas()->Brush()->SetColor(skinned ? SkinData()->SkinColors().cBtnFace : clBtnFace);
    B->Canvas()->FillRect(TRect(0, 0, B->Width(), B->Height()));
    PaintButtons(B);
}

void TJEXAnimateButtons::DrawCrossFade(Gdiplus::Graphics* G, int Index)
{
    TJEXAnimateButton* b = GetButton(Index);
    if (!b || !FSmallImage || !FSelectImage) {
        return;
    }
    auto draw = [&](Gdiplus::Bitmap* picture, TCustomImageList* list, double alpha) {
        std::unique_ptr<Gdiplus::Bitmap> made;
        if (!picture) {
            made = ListPicture(list, Index);
            picture = made.get();
        }
        if (!picture) {
            return;
        }
        Gdiplus::ColorMatrix matrix{};
        for (int k = 0; k < 5; ++k) {
            matrix.m[k][k] = 1;
        }
        matrix.m[3][3] = static_cast<Gdiplus::REAL>(alpha);
        Gdiplus::ImageAttributes attributes;
        attributes.SetColorMatrix(&matrix);
        const int w = list->Width(), h = list->Height();
        const int x = (Width() - w) / 2;
        const int y = b->Rect.top + (b->Rect.Height() - h) / 2;
        G->DrawImage(picture, Gdiplus::Rect(x, y, w, h), 0, 0, static_cast<INT>(picture->GetWidth()),
                     static_cast<INT>(picture->GetHeight()), Gdiplus::UnitPixel, &attributes);
    };
    draw(b->SelectPicture.get(), FSelectImage, 0.5 + 0.5 * b->Phase);
    draw(b->SmallPicture.get(), FSmallImage, 1 - b->Phase);
}

void TJEXAnimateButtons::PaintButtons(TBitmap* B)
{
    if (FImagesChanged) {
        // The buttons are rebuilt first; the layout that follows paints again.
        FImagesChanged = false;
        UpdateButtonsCount();
        return;
    }
    if (FButtons.empty()) {
        return;
    }
    TCanvas* C = B->Canvas();
    const int line = TextLineHeight(C);
    const double pitch = (FSmallImage ? FSmallImage->Height() : 0) + FBtnInterval;
    Gdiplus::Graphics g(C->Handle());
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    for (int i = 0; i < ButtonsCount(); ++i) {
        TJEXAnimateButton* b = FButtons[static_cast<size_t>(i)].get();
        const TRect& r = b->Rect;
        if (!b->IsAnimating() && !b->Down && !b->Hot) {
            FSmallImage->Draw(C, r.left, r.top, i, b->Enabled);
        } else if (b->Down) {
            FDownImage->Draw(C, r.left, r.top, i, b->Enabled);
        } else if (b->IsAnimating()) {
            if (FAnimationType == abStretch) {
                std::unique_ptr<Gdiplus::Bitmap> made;
                Gdiplus::Bitmap* picture = b->SelectPicture.get();
                if (!picture) {
                    made = ListPicture(FSelectImage, i);
                    picture = made.get();
                }
                if (picture) {
                    g.DrawImage(picture, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
                }
            } else {
                DrawCrossFade(&g, i);
            }
        } else {
            FSelectImage->Draw(C, r.left, r.top, i, b->Enabled);
        }
        // The caption, once per paint, below the button's centre line.
        const bool skinned = SkinData() && !SkinData()->Empty();
        TColor colour = b->Enabled ? clBlack : clGray;
        if (skinned) {
            colour = b->Enabled ? SkinData()->SkinColors().cBtnText : SkinData()->SkinColors().cBtnShadow;
        }
        Gdiplus::Color textColour;
        textColour.SetFromCOLORREF(ColorToRGB(colour));
        Gdiplus::SolidBrush brush(textColour);
        Gdiplus::Font font(Font()->Name().c_str(), static_cast<Gdiplus::REAL>(Font()->Size()),
                           Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetTrimming(Gdiplus::StringTrimmingNone);
        const double centre = pitch * 0.5 + i * pitch;
        const Gdiplus::RectF band(0, static_cast<Gdiplus::REAL>(Trunc(FTextOffset + centre)),
                                  static_cast<Gdiplus::REAL>(Width()), static_cast<Gdiplus::REAL>(line));
        g.DrawString(b->Caption.c_str(), b->Caption.Length(), &font, band, &format, &brush);
    }
}
