#pragma once

// The document view: an RTF document (Rtfparser.h) shown as plain text that scrolls slowly and
// endlessly over a background picture, like the credits of a film. The user drags the text with
// the left button (a closed hand while dragging; the last movement sets the direction scrolling
// goes on in) and changes speed and direction with the wheel. The text is rendered once per load
// or resize into an image; each 25 ms tick only copies rectangles, and only when the integer
// position changed. User-interface thread only.

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <memory>

class TJEXDocumentView : public TCustomControl
{
public:
    explicit TJEXDocumentView(TComponent* AOwner);
    ~TJEXDocumentView() override;

    // Renders FileName and starts scrolling, unless it already scrolls. Answers whether the
    // document is shown: false when FileName names no file (the previous text keeps scrolling)
    // or when it cannot be read (nothing is shown then).
    bool Execute();
    void Stop();
    // Stops a running view, starts a stopped one.
    void Pause();
    // +1 or -1 per call, by the sign of Delta; only while the view scrolls.
    void UpdateScrollSpeedOnMouseWheel(int Delta);
    void UpdateScrollSpeed(double Step);
    // Renders FileName into the text image and prepares the background; nothing changes when
    // FileName names no file. Answers whether a document was rendered.
    bool LoadDocument();
    // Draws the current frame straight onto the window.
    void Show();

    TPicture* PictureBack() const { return pictureBack_.get(); }
    void SetPictureBack(TPicture* Value);
    bool PictureStretch() const { return pictureStretch_; }
    void SetPictureStretch(bool Value);
    // Gives the picture control the look of another image control (picture, stretching,
    // centring, proportion and transparency).
    void SetPicture(TImage* Image);
    // A relative name is taken from the program's folder, never from the working folder. The
    // default is "License Agreement.rtf" there. A new name takes effect at the next Execute.
    UnicodeString FileName;
    int32_t MaxStep() const { return maxStep_; }
    // Values above 0 only.
    void SetMaxStep(int32_t Value);
    // Pixels per second; positive moves the text up.
    int32_t ScrollSpeed = 5;
    int32_t HideDelay() const { return hideDelay_; }
    // Values of 0 and above only; stored, without effect.
    void SetHideDelay(int32_t Value);
    bool ControlScrollSpeedOnClick = false;
    bool ControlScrollSpeedOnExecute = false;

    // What the view shows, for its owner and its tests: the document row at the top edge, the
    // rendered document (null before the first load and after a failed one), the last frame
    // and the 25 ms timer whose ticks run TimerEvent.
    double Position() const { return position_; }
    TBitmap* TextImage() const { return textImage_.get(); }
    TBitmap* ComposeImage() const { return composeImage_.get(); }
    TImage* PictureControl() const { return pictureControl_; }
    TTimer* Timer() const { return timer_; }
    // One tick of the timer: moves the text by ScrollSpeed x interval and shows a new frame
    // when the integer position changed.
    void TimerEvent(TObject* Sender);

protected:
    void Dispatch(TMessage& Message) override;

private:
    void MouseDown1(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseMove1(TObject* Sender, TShiftState Shift, int X, int Y);
    void MouseUp1(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void Resize1(TObject* Sender);
    UnicodeString DocumentPath() const;
    void PrepareBackground();
    void RenderPass(class RFTParser& parser, int32_t& height, uint8_t& charset, bool& failed);

    std::unique_ptr<TPicture> pictureBack_;
    bool pictureStretch_ = false;
    TImage* pictureControl_ = nullptr;
    TImage* baseControl_ = nullptr;
    TTimer* timer_ = nullptr;
    std::unique_ptr<TBitmap> textImage_;
    std::unique_ptr<TBitmap> backgroundImage_;
    std::unique_ptr<TBitmap> composeImage_;
    TCursor savedCursor_ = 0;
    bool dragging_ = false;
    bool zeroDetent_ = false;
    int32_t dragAnchor_ = 0;
    int32_t maxStep_ = 30;
    double position_ = 0;
    int32_t hideDelay_ = 0;
};
