#include "cutlane/TSplashForm.h"

#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinWindows.h"

TSplashForm* SplashForm = nullptr;

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 250;

// The splash picture: the program's name on the suite's dark blue with a lighter band.
void DrawSplash(TBitmap* bitmap)
{
    bitmap->SetSize(kWidth, kHeight);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(static_cast<TColor>(0x5A3214));
    canvas->FillRect(TRect(0, 0, kWidth, kHeight));
    canvas->Brush()->SetColor(static_cast<TColor>(0x8C5A28));
    canvas->FillRect(TRect(0, 170, kWidth, 200));
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetName(u"Tahoma");
    canvas->Font()->SetColor(clWhite);
    canvas->Font()->SetSize(28);
    canvas->Font()->SetStyle(TFontStyles() << fsBold);
    canvas->TextOut(40, 60, u"Orbelle Cutlane");
    canvas->Font()->SetSize(10);
    canvas->Font()->SetStyle(TFontStyles());
    canvas->TextOut(44, 176, u"Version 7.0");
    canvas->TextOut(44, 220, u"Loading...");
}

} // namespace

TSplashForm::TSplashForm(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"SplashForm");
    SetBorderStyle(bsNone);
    SetPosition(poScreenCenter);
    SetClientWidth(kWidth);
    SetClientHeight(kHeight);
    imgSplash = Make<TImage>(this, this, u"imgSplash", 0, 0, kWidth, kHeight);
    DrawSplash(imgSplash->Picture()->Bitmap());
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    // Visible from its creation on.
    Show();
}

void TSplashForm::FormShow(TObject*)
{
    // The platform's window layer always has the call (the system library look-up of older
    // systems has nothing to find here).
    HWND window = Handle();
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
    layered_ = SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA) != FALSE;
}

void ShowSplash()
{
    if (SplashForm) {
        return;
    }
    SplashForm = new TSplashForm(nullptr);
    SplashForm->imgSplash->Repaint();
    Application->ProcessMessages();
}

void UpdateSplash()
{
    if (SplashForm) {
        SplashForm->imgSplash->Repaint();
    }
}

void HideSplash()
{
    if (SplashForm) {
        TSplashForm* form = SplashForm;
        SplashForm = nullptr;
        form->Free();
    }
}
