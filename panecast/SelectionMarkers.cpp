#include "panecast/SelectionMarkers.h"

#include "panecast/SelectionOverlays.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/gdi/WinGdi.h"

#include <utility>

namespace {

// The overlays the mouse goes through to the windows beneath.
void LetTheMouseThrough(TForm* form)
{
    HWND window = form->Handle();
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
}

TRect ToClient(const TForm* form, const TRect& screenRect)
{
    TRect r = screenRect;
    r.Offset(-form->Left(), -form->Top());
    return r;
}

bool SameBounds(const TRect& a, const TRect& b)
{
    return a.left == b.left && a.top == b.top && a.Width() == b.Width() && a.Height() == b.Height();
}

// Shown without taking the focus.
void ShowQuietly(TForm* form)
{
    if (!form->Visible()) {
        ShowWindow(form->Handle(), SW_SHOWNA);
    }
}

void ToTopQuietly(TForm* form)
{
    SetWindowPos(form->Handle(), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

} // namespace

// ---- the pick outline ------------------------------------------------------------------------

TFormQIVPCFrame::TFormQIVPCFrame(TComponent* AOwner) : TForm(AOwner)
{
    NameSelectionOverlay(this, u"FormQIVPCFrame");
    SetUpSelectionOverlay(this);
    SetColor(clRed);
    SetAlphaBlend(true);
    SetAlphaBlendValue(200);
    SetBoundsRect(Screen->DesktopRect());
    LetTheMouseThrough(this);
    CtmrAnimate = new TTimer(this);
    CtmrAnimate->SetEnabled(false);
    CtmrAnimate->SetInterval(75);
    CtmrAnimate->OnTimer = [this](TObject* Sender) { CtmrAnimateTimer(Sender); };
}

void TFormQIVPCFrame::SetFrameBounds(bool visible, int left, int top, int width, int height)
{
    SetFrame(visible, TRect(left, top, left + width, top + height));
}

void TFormQIVPCFrame::SetFrame(bool visible, const TRect& screenRect)
{
    if (!visible) {
        ShowWindow(Handle(), SW_HIDE);
        return;
    }
    const TRect client = ToClient(this, screenRect);
    if (!SameBounds(client, frame_)) {
        frame_ = client;
        BuildRing();
    }
    ShowQuietly(this);
}

void TFormQIVPCFrame::DoShow()
{
    TForm::DoShow();
    thickness_ = MinThickness;
    step_ = 1;
    BuildRing();
    CtmrAnimate->SetEnabled(true);
}

void TFormQIVPCFrame::DoHide()
{
    TForm::DoHide();
    CtmrAnimate->SetEnabled(false);
}

void TFormQIVPCFrame::CtmrAnimateTimer(TObject*)
{
    thickness_ += step_;
    if (step_ > 0 && thickness_ > MaxThickness) {
        step_ = -1;
        thickness_ = MaxThickness - 1;
    } else if (step_ < 0 && thickness_ < MinThickness) {
        step_ = 1;
        thickness_ = MinThickness + 1;
    }
    BuildRing();
}

void TFormQIVPCFrame::BuildRing()
{
    int opacity = MinOpacity;
    if (thickness_ >= MaxThickness) {
        opacity = MaxOpacity;
    } else if (thickness_ > MinThickness) {
        opacity = MinOpacity +
                  ((MaxOpacity - MinOpacity) / (MaxThickness - MinThickness)) * (thickness_ - MinThickness);
    }
    SetAlphaBlendValue(static_cast<BYTE>(opacity));
    const TRect& f = frame_;
    HRGN ring = CreateRectRgn(f.left, f.top, f.right, f.bottom);
    if (2 * thickness_ < f.Width() && 2 * thickness_ < f.Height()) {
        HRGN inner = CreateRectRgn(f.left + thickness_, f.top + thickness_, f.right - thickness_,
                                   f.bottom - thickness_);
        CombineRgn(ring, ring, inner, RGN_XOR);
        DeleteObject(inner);
    }
    // The system owns the region from here on.
    SetWindowRgn(Handle(), ring, FALSE);
    Invalidate();
}

// ---- the recording-area marker ---------------------------------------------------------------

TFormQIVPCHalo::TFormQIVPCHalo(TComponent* AOwner) : TForm(AOwner)
{
    NameSelectionOverlay(this, u"FormQIVPCHalo");
    SetUpSelectionOverlay(this);
    SetColor(baseColor_);
    SetAlphaBlend(true);
    SetAlphaBlendValue(static_cast<BYTE>(baseOpacity_));
    SetBoundsRect(Screen->DesktopRect());
    LetTheMouseThrough(this);
    CtmrMorph = new TTimer(this);
    CtmrMorph->SetEnabled(false);
    CtmrMorph->SetInterval(50);
    CtmrMorph->OnTimer = [this](TObject* Sender) { CtmrMorphTimer(Sender); };
    CtmrFlash = new TTimer(this);
    CtmrFlash->SetEnabled(false);
    CtmrFlash->SetInterval(1000);
    CtmrFlash->OnTimer = [this](TObject* Sender) { CtmrFlashTimer(Sender); };
}

void TFormQIVPCHalo::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    if (Application->MainForm() && Application->MainForm() != this) {
        Params.WndParent = Application->MainForm()->Handle();
    }
}

void TFormQIVPCHalo::SetHaloBounds(bool visible, int left, int top, int width, int height)
{
    SetHalo(visible, TRect(left, top, left + width, top + height));
}

void TFormQIVPCHalo::SetHalo(bool visible, const TRect& screenRect)
{
    if (!visible) {
        ShowWindow(Handle(), SW_HIDE);
        StopFlash();
        StopPulse();
        return;
    }
    const TRect client = ToClient(this, screenRect);
    if (!SameBounds(client, area_)) {
        area_ = client;
        BuildRegion();
    }
    ShowQuietly(this);
    ToTopQuietly(this);
}

void TFormQIVPCHalo::DoShow()
{
    TForm::DoShow();
    SetAlphaBlendValue(static_cast<BYTE>(baseOpacity_));
    BuildRegion();
}

void TFormQIVPCHalo::DoHide()
{
    TForm::DoHide();
    StopFlash();
}

void TFormQIVPCHalo::BuildRegion()
{
    const TRect& a = area_;
    HRGN ring =
        CreateRectRgn(a.left - Thickness, a.top - Thickness, a.right + Thickness, a.bottom + Thickness);
    auto cut = [ring](int left, int top, int right, int bottom) {
        HRGN part = CreateRectRgn(left, top, right, bottom);
        CombineRgn(ring, ring, part, RGN_DIFF);
        DeleteObject(part);
    };
    cut(a.left, a.top, a.right, a.bottom);
    if (a.Width() > 2 * ArmLength) {
        cut(a.left + ArmLength, a.top - Thickness, a.right - ArmLength, a.bottom + Thickness);
    }
    if (a.Height() > 2 * ArmLength) {
        cut(a.left - Thickness, a.top + ArmLength, a.right + Thickness, a.bottom - ArmLength);
    }
    SetWindowRgn(Handle(), ring, FALSE);
    Invalidate();
}

void TFormQIVPCHalo::StartFlash()
{
    StopPulse();
    SetColor(baseColor_);
    flag_ = false;
    CtmrFlash->SetEnabled(true);
}

void TFormQIVPCHalo::StopFlash()
{
    CtmrFlash->SetEnabled(false);
    SetColor(baseColor_);
}

void TFormQIVPCHalo::CtmrFlashTimer(TObject*)
{
    SetColor(flag_ ? baseColor_ : clWhite);
    flag_ = !flag_;
}

void TFormQIVPCHalo::StartPulse()
{
    StopFlash();
    SetAlphaBlendValue(static_cast<BYTE>(PulseHigh));
    flag_ = false;
    CtmrMorph->SetEnabled(true);
}

void TFormQIVPCHalo::StopPulse()
{
    CtmrMorph->SetEnabled(false);
    SetAlphaBlendValue(static_cast<BYTE>(baseOpacity_));
}

void TFormQIVPCHalo::CtmrMorphTimer(TObject*)
{
    constexpr int step = (PulseHigh - PulseLow) / 5;
    const int next = AlphaBlendValue() + (flag_ ? step : -step);
    int opacity = next;
    if (next >= PulseHigh) {
        opacity = PulseHigh;
        flag_ = false;
    } else if (next <= PulseLow) {
        opacity = PulseLow;
        flag_ = true;
    }
    SetAlphaBlendValue(static_cast<BYTE>(opacity));
}

// ---- the measurement hints -------------------------------------------------------------------

TQIVPCHintSurface::TQIVPCHintSurface(TFormQIVPCHint* owner) : TCustomControl(owner), form_(owner)
{
    SetControlStyle(ControlStyle() << csOpaque);
}

void TQIVPCHintSurface::Paint()
{
    form_->PaintHint(Canvas());
}

TFormQIVPCHint::TFormQIVPCHint(TComponent* AOwner) : TForm(AOwner)
{
    NameSelectionOverlay(this, u"FormQIVPCHint");
    SetUpSelectionOverlay(this);
    SetColor(clWhite);
    SetAlphaBlend(true);
    SetAlphaBlendValue(192);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-9);
    Font()->SetColor(clBlack);
    textFont_ = std::make_unique<TFont>();
    textFont_->Assign(Font());
    LetTheMouseThrough(this);
    Surface = new TQIVPCHintSurface(this);
    Surface->SetParent(this);
    Surface->SetAlign(alClient);
    SetHintText(UnicodeString());
}

TFormQIVPCHint::~TFormQIVPCHint() = default;

void TFormQIVPCHint::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    if (Application->MainForm() && Application->MainForm() != this) {
        Params.WndParent = Application->MainForm()->Handle();
    }
}

void TFormQIVPCHint::SetKind(int kind)
{
    const bool changes = (kind == 0 && kind_ != 0) || (kind < 0 && kind_ >= 0) || (kind > 0 && kind_ <= 0);
    if (!changes) {
        return;
    }
    kind_ = kind;
    SetAngle(kind < 0 ? -90 : 0);
    SetHintText(text_);
}

void TFormQIVPCHint::SetAngle(int angle)
{
    if (angle == angle_) {
        return;
    }
    angle_ = angle;
    // The form's font turned by the angle (tenths of a degree), all else kept.
    auto font = std::make_unique<TFont>();
    font->Assign(Font());
    font->SetOrientation(angle * 10);
    textFont_ = std::move(font);
    SetHintText(text_);
}

void TFormQIVPCHint::SetHintText(const UnicodeString& text)
{
    text_ = text;
    TBitmap measure;
    measure.SetSize(1, 1);
    TCanvas* canvas = measure.Canvas();
    canvas->Font()->Assign(textFont_.get());
    // Measured unturned, as several lines broken only at line feeds.
    canvas->Font()->SetOrientation(0);
    TRect r(0, 0, 0, 0);
    canvas->TextRect(r, text_, TTextFormat() << tfCalcRect << tfNoPrefix);
    int w = r.Width() + 8, h = r.Height() + 8;
    if (angle_ == -90 || angle_ == 90) {
        std::swap(w, h);
    }
    if (kind_ > 0) {
        h += 4;
    } else if (kind_ == 0) {
        w += 4;
        h += 4;
    } else {
        w += 4;
    }
    SetWindowPos(Handle(), HWND_TOP, 0, 0, w, h, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    Surface->Invalidate();
}

void TFormQIVPCHint::PaintHint(TCanvas* canvas)
{
    const int width = Surface->Width(), height = Surface->Height();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(TRect(0, 0, width, height));
    canvas->Pen()->SetColor(Font()->Color());
    canvas->Pen()->SetWidth(1);
    // The dotted focus frame around the whole label.
    canvas->Pen()->SetStyle(psDot);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(0, 0, width, height);
    canvas->Pen()->SetStyle(psSolid);
    TRect R(4, 4, width - 4, height - 4);
    if (kind_ > 0) {
        const int x0 = R.left + (R.Width() - 12) / 2, y0 = R.top;
        const TPoint arrow[] = {{x0, y0},      {x0 + 2, y0 - 2},  {x0 + 2, y0 + 2},  {x0, y0},
                                {x0 + 12, y0}, {x0 + 10, y0 - 2}, {x0 + 10, y0 + 2}, {x0 + 12, y0}};
        canvas->Polyline(arrow, 7);
        R.Offset(0, 4);
    } else if (kind_ < 0) {
        const int x0 = R.left, y0 = R.top + (R.Height() - 12) / 2;
        const TPoint arrow[] = {{x0, y0},      {x0 + 2, y0 + 2},  {x0 - 2, y0 + 2},  {x0, y0},
                                {x0, y0 + 12}, {x0 - 2, y0 + 10}, {x0 + 2, y0 + 10}, {x0, y0 + 12}};
        canvas->Polyline(arrow, 7);
        R.left += 4;
        if (angle_ == -90) {
            // The turned text runs downward from the former right edge.
            R.Offset(R.right - R.left, 0);
        }
    } else {
        const int x0 = R.left + 8, y0 = R.top;
        const TPoint corner[] = {{x0, y0},         {x0 - 2, y0 - 2},  {x0 - 2, y0 + 2},
                                 {x0, y0},         {x0 - 8, y0},      {x0 - 8, y0 + 8},
                                 {x0 - 6, y0 + 6}, {x0 - 10, y0 + 6}, {x0 - 8, y0 + 8}};
        canvas->Polyline(corner, 8);
        R.Offset(4, 4);
    }
    canvas->Font()->Assign(textFont_.get());
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextRect(R, text_, TTextFormat() << tfNoClip << tfNoPrefix);
}
