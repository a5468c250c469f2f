#pragma once

// The skinned time edit: a skinned mask edit that holds a time of day as "hh:mm:ss" (or "hh:mm"
// with ShowSeconds off). Typed digits are taken over into the time when the edit loses the focus
// or on Enter, each part clamped (hours to 23, minutes and seconds to 59); Up and Down step the
// part under the caret. OnChange of the edit follows every change of the text.

#include "platform/skin/TspSkinEdit.h"

class PLATFORM_API TspSkinTimeEdit : public TspSkinMaskEdit
{
public:
    explicit TspSkinTimeEdit(TComponent* AOwner);

    bool ShowSeconds() const { return showSeconds_; }
    void SetShowSeconds(bool Value);
    int Hour() const { return hour_; }
    int Minute() const { return minute_; }
    int Second() const { return second_; }
    // Each part clamped into its range; the text follows.
    void SetTime(int Hour, int Minute, int Second);
    // Seconds since midnight.
    int TimeValue() const { return hour_ * 3600 + minute_ * 60 + second_; }
    // Reads the parts back from the text, clamping each.
    void TakeText();

protected:
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void DoExit() override;

private:
    void ShowTime();

    bool showSeconds_ = true;
    int hour_ = 0, minute_ = 0, second_ = 0;
};
