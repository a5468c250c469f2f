#include "discmenu/editor/Formanimatedprogress.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinWindows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kClientWidth = 236;
constexpr int kClientHeight = 158;

// Window messages after which the indicator is placed again.
bool MovesIndicator(UINT message)
{
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_KILLFOCUS:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_SIZING:
    case WM_MOVING:
        return true;
    default:
        return false;
    }
}

// The rounded plate over the whole window: quarter-circle corners of diameter r joined by the
// straight edges.
void PlatePath(Gdiplus::GraphicsPath& path, float w, float h, float r)
{
    path.AddArc(0.0f, 0.0f, r, r, 180.0f, 90.0f);
    path.AddArc(w - r, 0.0f, r, r, 270.0f, 90.0f);
    path.AddArc(w - r, h - r, r, r, 0.0f, 90.0f);
    path.AddArc(0.0f, h - r, r, r, 90.0f, 90.0f);
    path.CloseFigure();
}

// A 32-bit bitmap of the window's size whose device context GDI+ draws into.
void PrepareBitmap(TBitmap& bitmap, int w, int h)
{
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(w, h);
}

} // namespace

TFrmAnimatedProgress::TFrmAnimatedProgress(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"FrmAnimatedProgress");
    SetBorderStyle(bsNone);
    SetPosition(poMainFormCenter);
    SetClientWidth(kClientWidth);
    SetClientHeight(kClientHeight);
    Font()->SetName(u"Tahoma");
    Font()->SetSize(8);

    TmUpdater = new TTimer(this);
    TmUpdater->SetName(u"TmUpdater");
    TmUpdater->SetInterval(100);
    TmUpdater->SetEnabled(false);
    TmUpdater->SetOnTimer([this](TObject* Sender) { TmUpdaterTimer(Sender); });

    FormMessageObserver = new TJEXMessageObserver(this);
    FormMessageObserver->SetName(u"FormMessageObserver");
    FormMessageObserver->OnWndProcExit = [this](const CWPRETSTRUCT& m) { MessageObserverWndProcExit(m); };
    ControlMessageObserver = new TJEXMessageObserver(this);
    ControlMessageObserver->SetName(u"ControlMessageObserver");
    ControlMessageObserver->OnWndProcExit = [this](const CWPRETSTRUCT& m) { MessageObserverWndProcExit(m); };
    if (auto* form = dynamic_cast<TCustomForm*>(AOwner)) {
        FormMessageObserver->SetTarget(form);
    }

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnHide = [this](TObject* Sender) { FormHide(Sender); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
}

void TFrmAnimatedProgress::SetSpokeCount(int n)
{
    if (n < 3) {
        return;
    }
    spokeCount = n;
    step = step % n;
}

bool TFrmAnimatedProgress::TargetsShowing() const
{
    TWinControl* form = FormMessageObserver->Target();
    TWinControl* control = ControlMessageObserver->Target();
    return form && control && form->Showing() && control->Showing();
}

void TFrmAnimatedProgress::SetActive(bool on)
{
    if (on && TargetsShowing()) {
        active = true;
        if (!Visible()) {
            ShowWindow(Handle(), SW_SHOWNA);
        }
        Reposition();
        return;
    }
    SetVisible(false);
    if (!on) {
        active = false;
    }
}

void TFrmAnimatedProgress::Reposition()
{
    if (!active || !TargetsShowing()) {
        SetVisible(false);
        repositionPending = false;
        return;
    }
    UpdateControlState();
    if (!Showing()) {
        ShowWindow(Handle(), SW_SHOWNA);
        repositionPending = true;
    }
    TWinControl* form = FormMessageObserver->Target();
    TWinControl* control = ControlMessageObserver->Target();
    if (!form->HandleAllocated()) {
        return;
    }
    HWND previous = GetWindow(form->Handle(), GW_HWNDPREV);
    if (previous == Handle()) {
        // Already directly above the form: the window above is the one above the indicator.
        previous = GetWindow(Handle(), GW_HWNDPREV);
    }
    TPoint at;
    if (control->HandleAllocated() && control->Parent()) {
        at = control->Parent()->ClientToScreen(TPoint(control->Left() + control->Width() / 2 - Width() / 2,
                                                      control->Top() + control->Height() / 2 - Height() / 2));
    } else {
        at = TPoint(form->Left() + form->Width() / 2 - Width() / 2,
                    form->Top() + form->Height() / 2 - Height() / 2);
    }
    SetWindowPos(Handle(), previous ? previous : HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void TFrmAnimatedProgress::UpdateControlState()
{
    HandleNeeded();
    const bool shown = IsWindowVisible(Handle()) != FALSE;
    if (Visible() && !shown) {
        ShowWindow(Handle(), SW_SHOWNA);
    } else if (!Visible() && shown) {
        ShowWindow(Handle(), SW_HIDE);
    }
}

void TFrmAnimatedProgress::FormShow(TObject*)
{
    HWND window = Handle();
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_NOACTIVATE | WS_EX_LAYERED |
                          WS_EX_TRANSPARENT);
    TmUpdater->SetEnabled(true);
    DrawFrame();
}

void TFrmAnimatedProgress::FormHide(TObject*)
{
    TmUpdater->SetEnabled(false);
}

void TFrmAnimatedProgress::FormResize(TObject*)
{
    if (Visible()) {
        DrawFrame();
    }
}

void TFrmAnimatedProgress::TmUpdaterTimer(TObject*)
{
    step = (step + 1) % spokeCount;
    DrawFrame();
    if (repositionPending) {
        Reposition();
        repositionPending = false;
    }
}

void TFrmAnimatedProgress::MessageObserverWndProcExit(const CWPRETSTRUCT& pMsgInfo)
{
    if (MovesIndicator(pMsgInfo.message)) {
        Reposition();
    }
}

void TFrmAnimatedProgress::DrawFrame()
{
    const int w = Width();
    const int h = Height();
    if (w < 1 || h < 1 || !HandleAllocated()) {
        return;
    }
    const float r = static_cast<float>(std::min(w, h)) / 6.0f;
    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(h);

    TBitmap colour;
    TBitmap mask;
    PrepareBitmap(colour, w, h);
    PrepareBitmap(mask, w, h);
    {
        Gdiplus::Graphics graphics(colour.Canvas()->Handle());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::GraphicsPath plate;
        PlatePath(plate, fw, fh, r);
        Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        graphics.FillRectangle(&white, 0, 0, w, h);
        Gdiplus::SolidBrush fill(Gdiplus::Color(127, 127, 127, 127));
        graphics.FillPath(&fill, &plate);
        Gdiplus::Pen border(Gdiplus::Color(127, 255, 255, 255), 0.1f * r);
        border.SetAlignment(Gdiplus::PenAlignmentInset);
        graphics.DrawPath(&border, &plate);
        for (int i = 0; i < spokeCount; ++i) {
            const int k = (i + spokeCount - step) % spokeCount;
            const auto alpha = static_cast<BYTE>(k * 191 / spokeCount + 64);
            graphics.ResetTransform();
            graphics.TranslateTransform(1.5f * r, 0.0f, Gdiplus::MatrixOrderAppend);
            graphics.RotateTransform(360.0f / static_cast<float>(spokeCount) * static_cast<float>(i),
                                     Gdiplus::MatrixOrderAppend);
            graphics.TranslateTransform(static_cast<float>(w / 2), static_cast<float>(h / 2),
                                        Gdiplus::MatrixOrderAppend);
            Gdiplus::Pen spoke(Gdiplus::Color(alpha, 255, 255, 255), 0.2f * r);
            graphics.DrawLine(&spoke, 0.0f, 0.0f, r, r);
        }
    }
    {
        Gdiplus::Graphics graphics(mask.Canvas()->Handle());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
        graphics.FillRectangle(&black, -2, -2, w + 4, h + 4);
        Gdiplus::GraphicsPath plate;
        PlatePath(plate, fw, fh, r);
        Gdiplus::SolidBrush fill(Gdiplus::Color(159, 255, 255, 255));
        graphics.FillPath(&fill, &plate);
    }
    // Premultiplied alpha: the mask's blue byte is each pixel's opacity.
    for (int y = 0; y < h; ++y) {
        auto* c = static_cast<uint8_t*>(colour.ScanLine(y));
        const auto* m = static_cast<const uint8_t*>(mask.ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const unsigned a = m[x * 4];
            c[x * 4 + 0] = static_cast<uint8_t>((c[x * 4 + 0] * a) >> 8);
            c[x * 4 + 1] = static_cast<uint8_t>((c[x * 4 + 1] * a) >> 8);
            c[x * 4 + 2] = static_cast<uint8_t>((c[x * 4 + 2] * a) >> 8);
            c[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    POINT source{0, 0};
    POINT destination{Left(), Top()};
    SIZE size{w, h};
    UpdateLayeredWindow(Handle(), nullptr, &destination, &size, colour.Canvas()->Handle(), &source, 0, &blend,
                        ULW_ALPHA);
}
