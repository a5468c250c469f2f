#include "widgets/controls/Jexdocumentview.h"

#include "widgets/controls/Rtfparser.h"

#include "platform/vcl/Cursors.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/gdi/WinGdi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr TCursor kOpenHand = 1;
constexpr TCursor kClosedHand = 2;

void FillWhite(TBitmap* bitmap)
{
    bitmap->Canvas()->Brush()->SetColor(clWhite);
    bitmap->Canvas()->Brush()->SetStyle(bsSolid);
    bitmap->Canvas()->FillRect(TRect(0, 0, bitmap->Width(), bitmap->Height()));
}

} // namespace

TJEXDocumentView::TJEXDocumentView(TComponent* AOwner)
    : TCustomControl(AOwner), pictureBack_(std::make_unique<TPicture>())
{
    // The white base lies beneath the picture control, which shows the picture and takes the mouse.
    baseControl_ = new TImage(this);
    baseControl_->SetParent(this);
    baseControl_->SetAlign(alClient);
    baseControl_->SetStretch(true);
    TBitmap white(10, 10);
    FillWhite(&white);
    baseControl_->Picture()->SetBitmap(&white);

    pictureControl_ = new TImage(this);
    pictureControl_->SetParent(this);
    pictureControl_->SetAlign(alClient);
    pictureControl_->SetStretch(pictureStretch_);
    pictureControl_->SetCenter(true);
    pictureControl_->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        MouseDown1(s, b, sh, x, y);
    };
    pictureControl_->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        MouseMove1(s, sh, x, y);
    };
    pictureControl_->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        MouseUp1(s, b, sh, x, y);
    };

    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(25);
    timer_->SetOnTimer([this](TObject* s) { TimerEvent(s); });

    OnMouseWheel = [this](TObject* s, TShiftState sh, int d, TPoint p, bool& h) {
        MouseWheel(s, sh, d, p, h);
    };
    OnResize = [this](TObject* s) { Resize1(s); };

    FileName = u"License Agreement.rtf";
    Font()->SetName(u"Arial");
    Font()->SetSize(7);
    // The two hands are the program's own cursors, in the screen's slots 1 and 2.
    Screen->SetCursors(kOpenHand, LoadCursor(HInstance, u"CURSOR_HAND4"));
    Screen->SetCursors(kClosedHand, LoadCursor(HInstance, u"CURSOR_FIST4"));
    SetCursor(kOpenHand);
    position_ = -Height();
}

TJEXDocumentView::~TJEXDocumentView()
{
    timer_->SetEnabled(false);
}

UnicodeString TJEXDocumentView::DocumentPath() const
{
    if (FileName.IsEmpty() || FileName[1] == u'/') {
        return FileName;
    }
    // Never the working folder: a document planted there must not be shown as the program's.
    return ExtractFilePath(Application->ExeName()) + FileName;
}

bool TJEXDocumentView::Execute()
{
    if (Visible() && ControlScrollSpeedOnExecute && CanFocus()) {
        SetFocus();
    }
    if (timer_->Enabled()) {
        return true;
    }
    bool shown = LoadDocument();
    timer_->SetEnabled(true);
    SetCursor(kOpenHand);
    return shown;
}

void TJEXDocumentView::Stop()
{
    timer_->SetEnabled(false);
}

void TJEXDocumentView::Pause()
{
    timer_->SetEnabled(!timer_->Enabled());
}

void TJEXDocumentView::UpdateScrollSpeedOnMouseWheel(int Delta)
{
    if (Delta != 0 && timer_->Enabled()) {
        UpdateScrollSpeed(Delta / std::abs(Delta));
    }
}

void TJEXDocumentView::UpdateScrollSpeed(double Step)
{
    const double a = ScrollSpeed;
    const double b = a + Step;
    if ((a < 0 && b >= 0) || (a > 0 && b <= 0)) {
        ScrollSpeed = 0;
        zeroDetent_ = true;
        return;
    }
    if (b >= maxStep_ || b <= -maxStep_) {
        ScrollSpeed = a > 0 ? maxStep_ : -maxStep_;
        return;
    }
    if (!zeroDetent_) {
        ScrollSpeed = static_cast<int32_t>(std::trunc(b));
    }
    zeroDetent_ = false;
}

void TJEXDocumentView::PrepareBackground()
{
    const int w = Width(), h = Height();
    backgroundImage_ = std::make_unique<TBitmap>(w, h);
    composeImage_ = std::make_unique<TBitmap>(w, h);
    FillWhite(backgroundImage_.get());
    FillWhite(composeImage_.get());
    TGraphic* picture = pictureBack_->Graphic();
    if (!picture || picture->Empty()) {
        return;
    }
    if (pictureStretch_) {
        backgroundImage_->Canvas()->StretchDraw(
            TRect(0, 0, pictureControl_->Width(), pictureControl_->Height()), picture);
    } else {
        backgroundImage_->Canvas()->Draw((w - pictureBack_->Width()) / 2, (h - pictureBack_->Height()) / 2,
                                         picture);
    }
}

// One reading onto the text image, white first so that only the words are opaque in a frame.
void TJEXDocumentView::RenderPass(RFTParser& parser, int32_t& height, uint8_t& charset, bool& failed)
{
    FillWhite(textImage_.get());
    textImage_->Canvas()->Brush()->SetStyle(bsClear);
    int32_t r = parser.RenderFile(textImage_->Canvas(), DocumentPath(), charset);
    if (parser.LastError() != 0) {
        // An error code is no height: the view shows no text.
        failed = true;
        return;
    }
    // -1: the words all sit on the first line, which still has to show.
    height = r < 0 ? textImage_->Canvas()->TextHeight(u"L") : r;
}

bool TJEXDocumentView::LoadDocument()
{
    if (!pictureControl_ || !FileExists(DocumentPath())) {
        return false;
    }
    const int w = Width();
    textImage_ = std::make_unique<TBitmap>();
    textImage_->Canvas()->Font()->Assign(Font());
    PrepareBackground();

    RFTParser parser;
    bool failed = false;
    try {
        // The first pass measures at the final width (one row is enough to give the canvas its
        // clip), the second draws at the measured height with the document's charset.
        textImage_->SetSize(w, 1);
        int32_t height = 0;
        uint8_t charset = 0;
        RenderPass(parser, height, charset, failed);
        if (!failed) {
            TFont* font = textImage_->Canvas()->Font();
            font->SetStyle(TFontStyles());
            font->SetQuality(fqNonAntialiased);
            font->SetCharset(charset != 0 ? charset : font->Charset());
            textImage_->SetSize(w, height);
            int32_t drawn = 0;
            RenderPass(parser, drawn, charset, failed);
            if (!failed && drawn > height) {
                // The document's charset made the text longer: draw it once more at its height.
                textImage_->SetSize(w, drawn);
                RenderPass(parser, drawn, charset, failed);
            }
            if (!failed) {
                textImage_->SetSize(w, drawn);
            }
        }
    } catch (...) {
        failed = true;
    }
    if (failed) {
        textImage_.reset();
    }
    position_ = -Height();
    return !failed;
}

void TJEXDocumentView::Show()
{
    if (!pictureControl_ || !textImage_ || !composeImage_) {
        return;
    }
    const int w = composeImage_->Width(), h = composeImage_->Height();
    TBitmap frame(w, h);
    FillWhite(&frame);
    const int top = static_cast<int>(std::trunc(position_));
    const int first = std::max(top, 0);
    const int last = std::min(top + h, textImage_->Height());
    if (last > first) {
        frame.Canvas()->CopyRect(TRect(0, first - top, w, last - top), textImage_->Canvas(),
                                 TRect(0, first, w, last));
    }
    composeImage_->Canvas()->CopyRect(TRect(0, 0, w, h), backgroundImage_->Canvas(), TRect(0, 0, w, h));
    TransparentBlt(composeImage_->Canvas()->Handle(), 0, 0, w, h, frame.Canvas()->Handle(), 0, 0, w, h,
                   clWhite);
    // Straight onto the window, outside the paint cycle: a repaint shows the plain background
    // until the next frame.
    if (HandleAllocated()) {
        HDC dc = GetDC(Handle());
        if (dc) {
            BitBlt(dc, 0, 0, w, h, composeImage_->Canvas()->Handle(), 0, 0, SRCCOPY);
            ReleaseDC(Handle(), dc);
        }
    }
}

void TJEXDocumentView::TimerEvent(TObject*)
{
    if (!pictureControl_ || !textImage_) {
        timer_->SetEnabled(false);
        return;
    }
    const int old = static_cast<int>(std::trunc(position_));
    position_ += ScrollSpeed * static_cast<double>(timer_->Interval()) * 0.001;
    if (position_ > textImage_->Height()) {
        position_ = -Height();
    } else if (position_ <= -Height()) {
        position_ = textImage_->Height();
    }
    if (static_cast<int>(std::trunc(position_)) != old) {
        Show();
    }
}

void TJEXDocumentView::SetPictureBack(TPicture* Value)
{
    pictureBack_->Assign(Value);
    pictureControl_->SetPicture(pictureBack_.get());
    Invalidate();
}

void TJEXDocumentView::SetPictureStretch(bool Value)
{
    if (Value == pictureStretch_) {
        return;
    }
    pictureStretch_ = Value;
    pictureControl_->SetStretch(Value);
    Invalidate();
}

void TJEXDocumentView::SetPicture(TImage* Image)
{
    if (!Image) {
        return;
    }
    pictureControl_->SetPicture(Image->Picture());
    pictureControl_->SetStretch(Image->Stretch());
    pictureControl_->SetCenter(Image->Center());
    pictureControl_->SetProportional(Image->Proportional());
    pictureControl_->SetTransparent(Image->Transparent());
    Invalidate();
}

void TJEXDocumentView::SetMaxStep(int32_t Value)
{
    if (Value > 0) {
        maxStep_ = Value;
    }
}

void TJEXDocumentView::SetHideDelay(int32_t Value)
{
    if (Value >= 0) {
        hideDelay_ = Value;
    }
}

void TJEXDocumentView::Dispatch(TMessage& Message)
{
    // Frames are drawn straight onto the window; erasing it first would make them flicker.
    if (Message.Msg == WM_ERASEBKGND && !(ComponentState() & csDesigning)) {
        return;
    }
    TCustomControl::Dispatch(Message);
}

void TJEXDocumentView::MouseDown1(TObject*, TMouseButton Button, TShiftState, int, int Y)
{
    if (Visible() && ControlScrollSpeedOnClick && CanFocus()) {
        SetFocus();
    }
    if (Button != mbLeft) {
        return;
    }
    dragging_ = true;
    savedCursor_ = Screen->Cursor();
    Screen->SetCursor(kClosedHand);
    dragAnchor_ = static_cast<int32_t>(std::trunc(Y + position_));
    Pause();
}

void TJEXDocumentView::MouseMove1(TObject*, TShiftState, int, int Y)
{
    if (!dragging_ || timer_->Enabled()) {
        return;
    }
    const int old = static_cast<int>(std::trunc(position_));
    position_ = dragAnchor_ - Y;
    ScrollSpeed = old > position_ ? -std::abs(ScrollSpeed) : std::abs(ScrollSpeed);
    Show();
}

void TJEXDocumentView::MouseUp1(TObject*, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft) {
        return;
    }
    dragging_ = false;
    Screen->SetCursor(savedCursor_);
    Pause();
}

void TJEXDocumentView::MouseWheel(TObject*, TShiftState, int WheelDelta, TPoint, bool&)
{
    if (timer_->Enabled() && WheelDelta != 0) {
        UpdateScrollSpeed(WheelDelta / std::abs(WheelDelta));
    }
}

void TJEXDocumentView::Resize1(TObject*)
{
    pictureControl_->SetPicture(pictureBack_.get());
    if (!timer_->Enabled()) {
        return;
    }
    const double ratio = textImage_ && textImage_->Height() > 0 ? position_ / textImage_->Height() : 0;
    LoadDocument();
    if (ratio != 0 && textImage_) {
        position_ = ratio * textImage_->Height();
    }
}
