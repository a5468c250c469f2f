#include "panecast/SelectionOverlays.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"

#include <algorithm>

namespace {

constexpr TColor kKey = clFuchsia;
constexpr TColor kLineColour = static_cast<TColor>(0xFF4000); // RGB (0, 64, 255)

// The region of the whole window with one rectangle (client coordinates) left out.
HRGN WindowWithout(int width, int height, const TRect& hole)
{
    HRGN whole = CreateRectRgn(0, 0, width, height);
    HRGN part = CreateRectRgn(hole.left, hole.top, hole.right, hole.bottom);
    CombineRgn(whole, whole, part, RGN_XOR);
    DeleteObject(part);
    return whole;
}

// The handle pictures: blue on the colour key, each a list of one size.
void MakeImages(TImageList* list, int width, int height, int count, void (*draw)(TCanvas*, int, int, int))
{
    list->SetSize(width, height);
    for (int i = 0; i < count; ++i) {
        TBitmap bitmap;
        bitmap.SetSize(width, height);
        TCanvas* canvas = bitmap.Canvas();
        canvas->Brush()->SetColor(kKey);
        canvas->FillRect(TRect(0, 0, width, height));
        canvas->Brush()->SetColor(clBlue);
        canvas->Pen()->SetColor(clBlue);
        draw(canvas, width, height, i);
        list->AddMasked(&bitmap, kKey);
    }
}

// A corner bracket: images 0 to 3 for the top-left, bottom-left, top-right and bottom-right.
void DrawCorner(TCanvas* canvas, int w, int h, int index)
{
    const bool right = index >= 2;
    const bool bottom = index == 1 || index == 3;
    const int x = right ? w - 4 : 0;
    const int y = bottom ? h - 4 : 0;
    canvas->FillRect(TRect(0, y, w, y + 4));
    canvas->FillRect(TRect(x, 0, x + 4, h));
}

void DrawBar(TCanvas* canvas, int w, int h, int)
{
    canvas->FillRect(TRect(0, 0, w, h));
}

// The move handle: a blue disc with a four-way cross in white.
void DrawCenter(TCanvas* canvas, int w, int h, int)
{
    canvas->Ellipse(0, 0, w, h);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect(w / 2 - 1, 4, w / 2 + 1, h - 4));
    canvas->FillRect(TRect(4, h / 2 - 1, w - 4, h / 2 + 1));
}

} // namespace

// What every overlay shares: no border, on top, placed by the program, the application's title as
// caption, and Alt+F4 closing the main window.
void SetUpSelectionOverlay(TForm* form)
{
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    form->SetPosition(poDesigned);
    form->SetCaption(Application->Title());
    form->OnShortCut = [](TWMKey& Msg, bool& Handled) {
        if (Msg.CharCode == VK_F4 && (Msg.KeyData & (KF_ALTDOWN << 16))) {
            Handled = true;
            if (TCustomForm* main = Application->MainForm()) {
                main->Close();
            }
        }
    };
}

void NameSelectionOverlay(TForm* form, const UnicodeString& name)
{
    UnicodeString unique = name;
    TComponent* owner = form->Owner();
    for (int n = 1; owner && owner->FindComponent(unique); ++n) {
        unique = name + u"_" + IntToStr(n);
    }
    form->SetName(unique);
}

// ---- the dimming layer -----------------------------------------------------------------------

TFormQIVPCShadowing::TFormQIVPCShadowing(TComponent* AOwner) : TForm(AOwner)
{
    NameSelectionOverlay(this, u"FormQIVPCShadowing");
    SetUpSelectionOverlay(this);
    SetColor(clBlack);
    SetAlphaBlend(true);
    SetAlphaBlendValue(63);
    SetEnabled(false);
    SetBoundsRect(Screen->DesktopRect());
    // The mouse goes through to the windows beneath.
    HWND window = Handle();
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
}

void TFormQIVPCShadowing::SetHole(bool redraw, const TRect& screenRect)
{
    TRect hole = screenRect;
    hole.Offset(-Left(), -Top());
    // The system owns the region from here on.
    SetWindowRgn(Handle(), WindowWithout(Width(), Height(), hole), redraw ? TRUE : FALSE);
}

void TFormQIVPCShadowing::ClearHole(bool redraw)
{
    SetWindowRgn(Handle(), nullptr, redraw ? TRUE : FALSE);
}

// ---- the crosshair lines -----------------------------------------------------------------------

TFormQIVPCLine::TFormQIVPCLine(TComponent* AOwner) : TForm(AOwner)
{
    NameSelectionOverlay(this, u"FormQIVPCLine");
    SetUpSelectionOverlay(this);
    SetColor(kLineColour);
    SetAlphaBlend(true);
    SetAlphaBlendValue(200);
    SetDoubleBuffered(true);
}

void TFormQIVPCLine::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    if (Application->MainForm() && Application->MainForm() != this) {
        Params.WndParent = Application->MainForm()->Handle();
    }
}

void TFormQIVPCLine::PunchHole(const TPoint& screenPoint)
{
    const TPoint at(screenPoint.x - Left(), screenPoint.y - Top());
    SetWindowRgn(Handle(), WindowWithout(Width(), Height(), TRect(at.x, at.y, at.x + 1, at.y + 1)), FALSE);
}

void TFormQIVPCLine::ClearHole()
{
    SetWindowRgn(Handle(), nullptr, FALSE);
}

// ---- the rectangle window ----------------------------------------------------------------------

TQIVPCRectSurface::TQIVPCRectSurface(TFormQIVPCRect* owner) : TCustomControl(owner), form_(owner)
{
    SetControlStyle(ControlStyle() << csOpaque);
}

void TQIVPCRectSurface::Paint()
{
    form_->PaintSurface(Canvas());
}

void TQIVPCRectSurface::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) {
        form_->Press(X, Y);
    }
}

void TQIVPCRectSurface::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (Shift.Contains(ssLeft)) {
        form_->Drag(X, Y);
    } else {
        form_->SetCursorAt(X, Y);
    }
}

void TQIVPCRectSurface::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft) {
        form_->Release();
    }
}

TFormQIVPCRect::TFormQIVPCRect(TComponent* AOwner) : TForm(AOwner)
{
    NameSelectionOverlay(this, u"FormQIVPCRect");
    SetUpSelectionOverlay(this);
    SetColor(kKey);
    SetTransparentColorValue(kKey);
    SetTransparentColor(true);
    SetAlphaBlend(true);
    SetAlphaBlendValue(192);
    CimlCorners = new TImageList(this);
    CimlSidesLR = new TImageList(this);
    CimlSidesTB = new TImageList(this);
    CimlCenter = new TImageList(this);
    MakeImages(CimlCorners, 12, 12, 4, &DrawCorner);
    MakeImages(CimlSidesLR, 4, 16, 1, &DrawBar);
    MakeImages(CimlSidesTB, 16, 4, 1, &DrawBar);
    MakeImages(CimlCenter, 26, 26, 1, &DrawCenter);
    minSize_ = 2 * CimlCorners->Width() + 12;
    moveHandleMin_ = CimlCenter->Width() + 10;
    sideHandleMin_ = 2 * CimlCorners->Height() + CimlSidesLR->Height();
    Surface = new TQIVPCRectSurface(this);
    Surface->SetParent(this);
    Surface->SetAlign(alClient);
    SetBoundsRect(Screen->DesktopRect());
    LayOutHandles();
}

void TFormQIVPCRect::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    if (Application->MainForm() && Application->MainForm() != this) {
        Params.WndParent = Application->MainForm()->Handle();
    }
}

void TFormQIVPCRect::DoShow()
{
    TForm::DoShow();
    Changed();
}

void TFormQIVPCRect::DoHide()
{
    TForm::DoHide();
    Changed();
}

void TFormQIVPCRect::Changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

bool TFormQIVPCRect::MoveHandleShown() const
{
    return selection_.Width() >= moveHandleMin_ && selection_.Height() >= moveHandleMin_;
}

bool TFormQIVPCRect::SideHandlesLRShown() const
{
    return selection_.Height() >= sideHandleMin_;
}

bool TFormQIVPCRect::SideHandlesTBShown() const
{
    return selection_.Width() >= sideHandleMin_;
}

void TFormQIVPCRect::SetResizable(bool value)
{
    if (value != resizable_) {
        resizable_ = value;
        Surface->Invalidate();
    }
}

void TFormQIVPCRect::SetMovable(bool value)
{
    if (value != movable_) {
        movable_ = value;
        Surface->Invalidate();
    }
}

TRect TFormQIVPCRect::GetScreenRect() const
{
    TRect r = selection_;
    if (!r.IsEmpty()) {
        r.Offset(Left(), Top());
    }
    return r;
}

TRect TFormQIVPCRect::GetMoveHandleRect() const
{
    TRect r = handles_[hMove];
    r.Offset(Left(), Top());
    return r;
}

void TFormQIVPCRect::LayOutHandles()
{
    const int L = selection_.left, T = selection_.top, R = selection_.right, B = selection_.bottom;
    const int W = R - L, H = B - T;
    const int c = CimlCorners->Width();
    const int sw = CimlSidesLR->Width(), sh = CimlSidesLR->Height();
    const int tw = CimlSidesTB->Width(), th = CimlSidesTB->Height();
    const int cw = CimlCenter->Width(), ch = CimlCenter->Height();
    const int moveLeft = L + (W - cw) / 2, moveTop = T + (H - ch) / 2;
    handles_[hMove] = TRect(moveLeft, moveTop, moveLeft + cw, moveTop + ch);
    handles_[hTopLeft] = TRect(L, T, L + c, T + c);
    handles_[hBottomLeft] = TRect(L, B - c, L + c, B);
    handles_[hTopRight] = TRect(R - c, T, R, T + c);
    handles_[hBottomRight] = TRect(R - c, B - c, R, B);
    const int sideTop = T + (H - sh) / 2;
    handles_[hLeft] = TRect(L, sideTop, L + sw, sideTop + sh);
    handles_[hRight] = TRect(R - sw, sideTop, R, sideTop + sh);
    const int sideLeft = L + (W - tw) / 2;
    handles_[hTop] = TRect(sideLeft, T, sideLeft + tw, T + th);
    handles_[hBottom] = TRect(sideLeft, B - th, sideLeft + tw, B);
}

void TFormQIVPCRect::PaintSurface(TCanvas* canvas)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(kKey);
    canvas->FillRect(canvas->ClipRect());
    if (!blanking_ && selection_.Width() != 0) {
        const int L = selection_.left, T = selection_.top, R = selection_.right, B = selection_.bottom;
        canvas->Pen()->SetColor(clBlue);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetStyle(psDash);
        canvas->Brush()->SetStyle(bsClear);
        canvas->MoveTo(L, T);
        canvas->LineTo(L, B);
        canvas->MoveTo(L, T);
        canvas->LineTo(R, T);
        canvas->MoveTo(R - 1, T);
        canvas->LineTo(R - 1, B);
        canvas->MoveTo(L, B - 1);
        canvas->LineTo(R, B - 1);
        canvas->Pen()->SetStyle(psSolid);
        if (resizable_) {
            for (int corner = 0; corner < 4; ++corner) {
                const TRect& at = handles_[static_cast<size_t>(hTopLeft + corner)];
                CimlCorners->Draw(canvas, at.left, at.top, corner);
            }
            if (SideHandlesLRShown()) {
                CimlSidesLR->Draw(canvas, handles_[hLeft].left, handles_[hLeft].top, 0);
                CimlSidesLR->Draw(canvas, handles_[hRight].left, handles_[hRight].top, 0);
            }
            if (SideHandlesTBShown()) {
                CimlSidesTB->Draw(canvas, handles_[hTop].left, handles_[hTop].top, 0);
                CimlSidesTB->Draw(canvas, handles_[hBottom].left, handles_[hBottom].top, 0);
            }
        }
        if (movable_ && MoveHandleShown()) {
            CimlCenter->Draw(canvas, handles_[hMove].left, handles_[hMove].top, 0);
        }
    }
    if (OnAfterPaint) {
        OnAfterPaint(this);
    }
}

void TFormQIVPCRect::SetCursorAt(int x, int y)
{
    const TPoint p(x, y);
    TCursor cursor = crDefault;
    if (MoveHandleShown() && handles_[hMove].Contains(p)) {
        cursor = movable_ ? crSizeAll : crDefault;
    } else if (resizable_) {
        if (handles_[hTopLeft].Contains(p) || handles_[hBottomRight].Contains(p)) {
            cursor = crSizeNWSE;
        } else if (handles_[hBottomLeft].Contains(p) || handles_[hTopRight].Contains(p)) {
            cursor = crSizeNESW;
        } else if ((handles_[hLeft].Contains(p) && SideHandlesLRShown()) || handles_[hRight].Contains(p)) {
            cursor = crSizeWE;
        } else if ((handles_[hTop].Contains(p) && SideHandlesTBShown()) || handles_[hBottom].Contains(p)) {
            cursor = crSizeNS;
        }
    }
    Surface->SetCursor(cursor);
}

void TFormQIVPCRect::Press(int x, int y)
{
    const TPoint p(x, y);
    if (movable_ && MoveHandleShown() && handles_[hMove].Contains(p)) {
        moveAnchor_ = p;
        const TRect s = GetScreenRect();
        const TRect d = Screen->DesktopRect();
        const int px = x + Left(), py = y + Top();
        GetClipCursor(&savedClip_);
        const RECT clip{px + d.left - s.left, py + d.top - s.top, d.right + px - s.right + 1,
                        d.bottom + py - s.bottom + 1};
        ClipCursor(&clip);
        moving_ = true;
        return;
    }
    if (!resizable_) {
        return;
    }
    for (int h = hTopLeft; h <= hBottom; ++h) {
        if (handles_[static_cast<size_t>(h)].Contains(p)) {
            activeHandle_ = h;
            resizeAnchor_ = p;
            resizeStart_ = selection_;
            return;
        }
    }
}

void TFormQIVPCRect::Drag(int x, int y)
{
    if (moving_) {
        TRect r = GetScreenRect();
        r.Offset(x - moveAnchor_.x, y - moveAnchor_.y);
        moveAnchor_ = TPoint(x, y);
        SetSelection(Visible(), false, r);
    } else if (activeHandle_ != 0) {
        ResizeTo(x, y);
    }
}

void TFormQIVPCRect::Release()
{
    if (moving_) {
        ClipCursor(&savedClip_);
        moving_ = false;
    }
    activeHandle_ = 0;
}

void TFormQIVPCRect::ResizeTo(int x, int y)
{
    TRect s = resizeStart_;
    s.Offset(Left(), Top());
    const TRect d = Screen->DesktopRect();
    const int m = minSize_;
    int L = s.left, T = s.top, W = s.Width(), H = s.Height();
    const int h = activeHandle_;
    const bool left = h == hTopLeft || h == hBottomLeft || h == hLeft;
    const bool top = h == hTopLeft || h == hTopRight || h == hTop;
    const bool right = h == hTopRight || h == hBottomRight || h == hRight;
    const bool bottom = h == hBottomLeft || h == hBottomRight || h == hBottom;
    if (left) {
        L = std::max(s.left + (x - resizeAnchor_.x), static_cast<int>(d.left));
        W = s.right - L;
        if (W < m) {
            L = s.right - m;
        }
    }
    if (top) {
        T = std::max(s.top + (y - resizeAnchor_.y), static_cast<int>(d.top));
        H = s.bottom - T;
        if (H < m) {
            T = s.bottom - m;
        }
    }
    if (right) {
        W = s.Width() + (x - resizeAnchor_.x);
        if (s.left + W > d.right) {
            W = d.right - s.left;
        }
    }
    if (bottom) {
        H = s.Height() + (y - resizeAnchor_.y);
        if (s.top + H > d.bottom) {
            H = d.bottom - s.top;
        }
    }
    W = std::max(W, m);
    H = std::max(H, m);
    if (W == selection_.Width() && H == selection_.Height()) {
        return;
    }
    SetSelectionBounds(Visible(), L, T, W, H);
}

void TFormQIVPCRect::SetSelectionBounds(bool visible, int left, int top, int width, int height)
{
    SetSelection(visible, false, TRect(left, top, left + width, top + height));
}

void TFormQIVPCRect::SetSelection(bool visible, bool fitted, const TRect& screenRect)
{
    const bool visibilityChanged = visible != Visible();
    if (visibilityChanged && Visible() && !visible) {
        // Filled with the key before it goes, so no old picture flashes at the next show.
        blanking_ = true;
        Surface->Repaint();
        blanking_ = false;
        SetVisible(false);
    }
    TRect n = screenRect;
    if (n.Width() == 0 || n.Height() == 0) {
        n = TRect(0, 0, 0, 0);
    }
    const TRect o = GetScreenRect();
    if (fitted && !fitted_) {
        const TPoint shift(Left() - o.left, Top() - o.top);
        selection_ = TRect(0, 0, o.Width(), o.Height());
        LayOutHandles();
        moveAnchor_ = TPoint(moveAnchor_.x + shift.x, moveAnchor_.y + shift.y);
        resizeAnchor_ = TPoint(resizeAnchor_.x + shift.x, resizeAnchor_.y + shift.y);
        resizeStart_.Offset(shift.x, shift.y);
        fitted_ = true;
        SetWindowPos(Handle(), nullptr, o.left, o.top, o.Width(), o.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (!fitted && fitted_) {
        const TRect d = Screen->DesktopRect();
        const int dx = Left() - d.left, dy = Top() - d.top;
        selection_.Offset(dx, dy);
        moveAnchor_ = TPoint(moveAnchor_.x + dx, moveAnchor_.y + dy);
        resizeAnchor_ = TPoint(resizeAnchor_.x + dx, resizeAnchor_.y + dy);
        resizeStart_.Offset(dx, dy);
        LayOutHandles();
        fitted_ = false;
        SetWindowPos(Handle(), nullptr, d.left - o.Width(), d.top, d.Width() + o.Width(), d.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(Handle(), nullptr, d.left, d.top, d.Width(), d.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const bool rectChanged = n != o;
    if (rectChanged) {
        if (!fitted_) {
            TRect client = n;
            if (!client.IsEmpty()) {
                client.Offset(-Left(), -Top());
            }
            Surface->InvalidateArea(selection_);
            selection_ = client;
            LayOutHandles();
            Surface->InvalidateArea(selection_);
        } else {
            SetWindowPos(Handle(), nullptr, n.left, n.top, n.Width(), n.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            selection_ = TRect(0, 0, Width(), Height());
            LayOutHandles();
        }
    }
    if (visible && !Visible()) {
        ShowWindow(Handle(), SW_SHOWNA);
    }
    if (visibilityChanged || rectChanged) {
        Changed();
    }
}
