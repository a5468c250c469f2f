#pragma once

// The busy indicator of the disc-menu editor: a small borderless window that floats,
// semi-transparent and never taking the focus, centred over a control (the menu viewer) while
// the editor works in the background. It draws a translucent rounded plate with a ring of
// spokes whose brightness turns, as a per-pixel-alpha layered window redrawn ten times a
// second. Two message observers follow the form and the control it sits over, so the
// indicator moves, hides and comes back with them. User-interface thread only.

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "widgets/controls/Jexmessageobserver.h"

class TFrmAnimatedProgress : public TForm
{
public:
    // The form observer watches the owner when the owner is a form.
    explicit TFrmAnimatedProgress(TComponent* AOwner);

    // Ignored below 3 spokes; the bright tail keeps its place modulo the new count.
    void SetSpokeCount(int n);
    // On: shown when both observers have targets and both are visible. Off: hidden. A wish to
    // show that cannot be met hides the form but keeps the wish.
    void SetActive(bool on);
    // Shows or hides the form as the targets allow and centres it over the watched control,
    // directly above the watched form in z-order.
    void Reposition();

    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void FormResize(TObject* Sender);
    void TmUpdaterTimer(TObject* Sender);
    void MessageObserverWndProcExit(const CWPRETSTRUCT& pMsgInfo);

    int SpokeCount() const { return spokeCount; }
    int Step() const { return step; }
    bool Active() const { return active; }

    TTimer* TmUpdater = nullptr;
    TJEXMessageObserver* FormMessageObserver = nullptr;
    TJEXMessageObserver* ControlMessageObserver = nullptr;

private:
    // Draws the plate and the spokes and hands the picture to the layered window.
    void DrawFrame();
    bool TargetsShowing() const;
    // Brings the window in line with the form's Visible property: made, and shown without
    // activation when the form is visible, hidden when it is not.
    void UpdateControlState();

    int spokeCount = 20;
    int step = 0; // the spoke at which the bright tail ends
    bool active = false;
    bool repositionPending = false;
};
