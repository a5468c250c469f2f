#pragma once

// The splash window of Capstow's start: a borderless 500 x 265 window at the centre of the
// screen holding a graphic item panel with one item that carries the splash picture, with a
// progress bar along its foot drawn in the panel's draw event. No message loop runs while it
// is up, so each change is painted at once. Destroying it shows the last bar for 200 ms.

#include "capstow/TQivGraphicPanel.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <functional>
#include <memory>

class TfSplashForm : public TForm
{
public:
    explicit TfSplashForm(TComponent* AOwner);
    ~TfSplashForm() override;

    // Shows the window and paints it at once.
    void ShowSplash();
    // Stores the percentage and paints the picture with its bar at once.
    void SetProgress(int percent);
    int Progress() const { return progress_; }
    // Makes the window layered and fully opaque.
    void FormShow(TObject* Sender);
    // Draws the progress bar on the canvas of the picture.
    void QivGraphicPanel1Draw(TCanvas* canvas);

    TQivGraphicPanel* QivGraphicPanel1 = nullptr;

    bool Layered() const { return layered_; }

private:
    int32_t progress_ = 0;
    bool layered_ = false;
};

// The bar of a client area of width x height at percent: from column 1 and row height - 15 to
// the exclusive right trunc((width - 2) * percent / 100 + 1) and bottom height - 1.
TRect SplashBarRect(int width, int height, int percent);

// The bar's colour (red 255, green 187, blue 119).
inline constexpr TColor kSplashBarColor = static_cast<TColor>(0x77BBFF);
