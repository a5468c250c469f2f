#pragma once

// The time spin edit: a duration or time position in milliseconds shown as masked text such as
// 00:01:05.250, with a vertical up-down at its right end. The part under the caret (hours,
// minutes, seconds, fraction) is what the up-down, the arrow keys and the mouse wheel step. Typed
// and pasted digits are taken over into the value by a correction timer (200 ms), which also
// clamps the value; reading the value while the timer runs takes the text over at once.

#include "platform/skin/TspSkinControl.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinUpDown.h"
#include "platform/vcl/ExtCtrls.h"

#include <array>
#include <cstdint>

enum timeFormat
{
    hhmmsszzz = 0,
    hhmmsszz = 1,
    hhmmssz = 2,
    hhmmss = 3,
    hhmm = 4,
    mmsszzz = 5,
    mmss = 6
};

enum TJEXMaskSpinSelection
{
    mssHour = 0,
    mssMin = 1,
    mssSec = 2,
    mssMSec = 3
};

class TJEXMaskSpin : public TspSkinControl
{
public:
    explicit TJEXMaskSpin(TComponent* AOwner);
    ~TJEXMaskSpin() override;

    void SetEnabled(bool Value) override;
    void SetSkinData(TspSkinData* Value) override;
    void SetSkinDataName(const UnicodeString& Value) override;
    void ChangeSkinData() override;

    // Ignored when equal to the cached value or negative; clamped to the bounds.
    void SetValue(int v);
    // Takes a pending correction over first.
    int GetValue();
    int Value() { return GetValue(); }
    int MinValue() const { return minValue_; }
    void SetMinValue(int v);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int v);
    int GetHour();
    int GetMin();
    int GetSec();
    int GetMSec();
    void SetHour(int v);
    void SetMin(int v);
    void SetSec(int v);
    void SetMSec(int v);
    timeFormat Format() const { return format_; }
    void SetFormat(timeFormat f);
    bool UseSkinFont() const { return useSkinFont_; }
    void SetUseSkinFont(bool Value);
    bool UseSkinSize() const { return useSkinSize_; }
    void SetUseSkinSize(bool Value);

    void SetSelection(TJEXMaskSpinSelection part);
    TJEXMaskSpinSelection CurrentPart() const { return current_; }
    bool IncrementMSec(int d);
    bool IncrementSec(int d);
    bool IncrementMin(int d);
    bool IncrementHour(int d);
    UnicodeString GetTimeString() const;
    UnicodeString GetTimeString(int v) const;
    UnicodeString ValueToTime(int v) const { return GetTimeString(v); }
    UnicodeString GetNextTime(int d) { return GetTimeString(GetValue() + d); }
    UnicodeString GetDuration(int v) { return ValueToTime(v - GetValue()); }
    UnicodeString GetTimeFormatString(TJEXMaskSpinSelection part) const;
    void ChangeTime();
    void StartCorrectionTimer();
    void RefreshValue();
    void CorrectSelection(bool select);

    // The inner parts (created with the window).
    TspSkinMaskEdit* Edit() const { return edit_; }
    TspSkinUpDown* UpDown() const { return upDown_; }
    TTimer* CorrectionTimer() const { return timer_; }

    TNotifyEvent OnChange;

protected:
    void CreateWnd() override;
    virtual void EditWndProc(TMessage& Message);
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WndProc(TMessage& Message) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void BoundsChanged(bool SizeChanged) override;

private:
    struct TimePart
    {
        int16_t position = 0;
        int16_t length = 0;
        int32_t largest = 0;
    };

    void SetEditMask();
    void AddTimePart(TJEXMaskSpinSelection index, int position, int length, int largest);
    bool PartPresent(TJEXMaskSpinSelection p) const { return parts_[p].length > 0; }
    int Total() const;
    void SplitValue(int v);
    void ClampParts();
    UnicodeString Render(int h, int m, int s, int ms) const;
    void OnCorrectionTime(TObject* Sender);
    void PendingCorrection();
    void ResizeComponent();
    void UDChange(TObject* Sender);
    void UDClick(TObject* Sender, TUDBtnType Button);
    void StepUpDown(int delta);
    void Paste();
    bool edIsValidChar(char16_t c) const;
    void edKeyPress(TObject* Sender, char16_t& Key);
    void edKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void edKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void edChange(TObject* Sender);

    TspSkinMaskEdit* edit_ = nullptr;
    TspSkinUpDown* upDown_ = nullptr;
    TTimer* timer_ = nullptr;
    TWndMethod editWndProc_;
    double correctionStart_ = 0;
    int value_ = 0;
    int minValue_ = 0;
    int maxValue_ = 359999999;
    int hour_ = 0, min_ = 0, sec_ = 0, msec_ = 0;
    timeFormat format_ = hhmmsszzz;
    TJEXMaskSpinSelection current_ = mssHour;
    std::array<TimePart, 4> parts_{};
    bool useSkinFont_ = true;
    bool useSkinSize_ = true;
    bool inUDChange_ = false;
};
