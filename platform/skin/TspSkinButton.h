#pragma once

// The skinned push button: painted from a "button" entry (normal, hot, pressed and disabled
// faces), or flat in the skin's colours when the skin has no such entry. A click with a
// ModalResult closes its modal form with that result.

#include "platform/skin/TspSkinControl.h"
#include "platform/vcl/Controls.h"

class PLATFORM_API TspSkinButton : public TspSkinControl
{
public:
    explicit TspSkinButton(TComponent* AOwner);
    ~TspSkinButton() override;

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool Value) { cancel_ = Value; }
    bool Default() const { return default_; }
    void SetDefault(bool Value) { default_ = Value; }

    // The face the button shows now: 0 normal, 1 hot, 2 pressed, 3 disabled.
    int State() const;

protected:
    void Paint() override;
    void Click() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TModalResult modalResult_ = mrNone;
    bool cancel_ = false;
    bool default_ = false;
    bool hot_ = false;
    bool down_ = false;
};
