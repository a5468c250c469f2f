#pragma once

// The splash window that covers the start of Cutlane: a borderless 500 x 250 window at the
// centre of the screen holding only its picture, shown from the start until the main window
// exists. It has no owner; ShowSplash, UpdateSplash and HideSplash manage the one instance.

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

class TSplashForm : public TForm
{
public:
    explicit TSplashForm(TComponent* AOwner);

    // Makes the window layered (fully opaque), so the desktop may fade it.
    void FormShow(TObject* Sender);

    TImage* imgSplash = nullptr;

    // Whether the show event made the window layered.
    bool Layered() const { return layered_; }

private:
    bool layered_ = false;
};

// Null except during the start.
extern TSplashForm* SplashForm;

// Creates the splash window when there is none, paints its picture at once and lets the
// application handle its pending messages once; a second call while it exists does nothing.
void ShowSplash();
// Repaints the picture when the splash window exists.
void UpdateSplash();
// Frees the splash window when it exists.
void HideSplash();
