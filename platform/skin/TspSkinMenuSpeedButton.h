#pragma once

// The skinned menu speed button: a speed button that opens its pop-up menu under itself. With
// TrackButtonMode the menu opens only from the arrow part at the right (ArrowRect) and the rest
// of the button clicks as a speed button does; without it any press opens the menu. The arrow is
// drawn in the caption's colour.

#include "platform/skin/TspSkinSpeedButton.h"

class TspSkinPopupMenu;

class PLATFORM_API TspSkinMenuSpeedButton : public TspSkinSpeedButton
{
public:
    explicit TspSkinMenuSpeedButton(TComponent* AOwner);
    ~TspSkinMenuSpeedButton() override;

    TspSkinPopupMenu* SkinPopupMenu() const { return popupMenu_; }
    void SetSkinPopupMenu(TspSkinPopupMenu* Value);
    bool TrackButtonMode() const { return trackButtonMode_; }
    void SetTrackButtonMode(bool Value);
    TRect ArrowRect() const;
    // Opens the menu under the button and returns once it closed.
    void ShowMenu();

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Click() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TspSkinPopupMenu* popupMenu_ = nullptr;
    bool trackButtonMode_ = false;
    // The press that opened the menu ends in no click.
    bool menuPress_ = false;
};
