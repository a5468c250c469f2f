/*
 * Shows a borderless, centred splash window whose picture is drawn in code and placed as one item
 * on a graphic panel. SetProgress stores a percentage and repaints the panel, whose OnDraw handler
 * then paints the bar over the finished picture. ShowSplash comes first, and the destructor holds
 * the last state briefly.
 */
#include "capstow/TfSplashForm.h"

#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinKernel.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 265;

// The splash picture: the program's name on a dark blue ground with a lighter band.
void DrawSplashPicture(TBitmap* bitmap)
{
    bitmap->SetSize(kWidth, kHeight);
    TCanvas* canvas = bitmap->Canvas();
    // TColor keeps blue in the high byte and red in the low one, so 0x4A2A10 is mostly blue.
    canvas->Brush()->SetColor(static_cast<TColor>(0x4A2A10));
    canvas->FillRect(TRect(0, 0, kWidth, kHeight));
    canvas->Brush()->SetColor(static_cast<TColor>(0x7A4A20));
    canvas->FillRect(TRect(0, 150, kWidth, 185));
    // Without the clear style TextOut would fill a box in the band's colour behind each text.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetName(u"Tahoma");
    canvas->Font()->SetColor(clWhite);
    canvas->Font()->SetSize(28);
    canvas->Font()->SetStyle(TFontStyles() << fsBold);
    canvas->TextOut(40, 60, u"Qiv Capstow");
    canvas->Font()->SetSize(10);
    canvas->Font()->SetStyle(TFontStyles());
    canvas->TextOut(44, 158, u"Video capture");
    canvas->TextOut(44, 225, u"Loading...");
}

} // namespace

// At 500x265 and 50 percent the right edge is 498 * 0.5 + 1 = 250, giving (1, 250, 250, 264). At 0
// the bar is empty, and at 100 it ends at 499, one pixel inside the edge.
TRect SplashBarRect(int width, int height, int percent)
{
    const long double right = static_cast<long double>(width - 2) * percent * 0.01L + 1;
    return TRect(1, height - 15, static_cast<int>(right), height - 1);
}

TfSplashForm::TfSplashForm(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"fSplashForm");
    SetBorderStyle(bsNone);
    SetBorderIcons(TBorderIcons{});
    SetPosition(poScreenCenter);
    SetClientWidth(kWidth);
    SetClientHeight(kHeight);
    // Equal minimum and maximum fix the window size, so this must follow the client size settings.
    Constraints()->SetMinWidth(Width());
    Constraints()->SetMaxWidth(Width());
    Constraints()->SetMinHeight(Height());
    Constraints()->SetMaxHeight(Height());
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    QivGraphicPanel1 = Make<TQivGraphicPanel>(this, this, u"QivGraphicPanel1", 0, 0, kWidth, kHeight);
    QivGraphicPanel1->SetAlign(alClient);
    TQivGraphicControl* picture = QivGraphicPanel1->GraphicControls()->Add();
    picture->StartRect()->SetBounds(0, 0, kWidth, kHeight);
    picture->SetName(u"SplashPicture");
    TBitmap drawn;
    DrawSplashPicture(&drawn);
    TPicture holder;
    holder.SetBitmap(&drawn);
    picture->SetBackgroundImage(&holder);
    QivGraphicPanel1->OnDraw = [this](TCanvas* canvas) { QivGraphicPanel1Draw(canvas); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
}

TfSplashForm::~TfSplashForm()
{
    // The panel still exists in this body, so the final progress is painted and stays visible
    // during the pause.
    QivGraphicPanel1->Repaint();
    Sleep(200);
}

// No message loop runs during the start: the window's pending events (its mapping, its paints)
// are handled here so the screen shows it at once.
void TfSplashForm::ShowSplash()
{
    Show();
    Repaint();
    Application->ProcessMessages();
}

void TfSplashForm::SetProgress(int percent)
{
    // Stored before the repaint, because the draw handler reads it. Handling messages here means
    // other event handlers can run inside this call.
    progress_ = percent;
    QivGraphicPanel1->Repaint();
    Application->ProcessMessages();
}

void TfSplashForm::FormShow(TObject*)
{
    // The platform's window layer always has the call.
    HWND window = Handle();
    // The layered style must be set before the attributes call can succeed; alpha 255 keeps the
    // window fully opaque.
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
    layered_ = SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA) != FALSE;
}

void TfSplashForm::QivGraphicPanel1Draw(TCanvas* canvas)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(kSplashBarColor);
    canvas->FillRect(SplashBarRect(ClientWidth(), ClientHeight(), progress_));
}
