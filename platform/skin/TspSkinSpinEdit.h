#pragma once

// The skinned spin edit: a skinned edit holding a number with an up-down at its right end. The
// up-down, the Up and Down keys and the mouse wheel step Value by Increment; typed text is taken
// over when the edit loses the focus or on Enter. Value stays within MinValue ... MaxValue
// unless both are 0 (no bounds); it is shown with Decimal digits after the point. OnChange
// follows every change of Value. The owner hears of the edit's focus (OnEditEnter; OnEditExit
// after the text was taken over), of its keys (OnEditKeyDown, before the spin edit handles them;
// a key set to 0 is not handled further) and of a press on the up or down button
// (OnUpButtonClick, OnDownButtonClick, before the value steps).

#include "platform/skin/TspSkinControl.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinUpDown.h"

class PLATFORM_API TspSkinSpinEdit : public TspSkinControl
{
public:
    explicit TspSkinSpinEdit(TComponent* AOwner);
    ~TspSkinSpinEdit() override;

    void SetSkinData(TspSkinData* Value) override;
    void ChangeSkinData() override;

    double Value() const { return value_; }
    // Clamped into the bounds; OnChange when it changes.
    void SetValue(double Value);
    double MinValue() const { return minValue_; }
    void SetMinValue(double Value);
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double Value);
    double Increment() const { return increment_; }
    void SetIncrement(double Value) { increment_ = Value; }
    int Decimal() const { return decimal_; }
    // 0 ... 15.
    void SetDecimal(int Value);

    // Steps Value by Increment times Count (negative steps down).
    void Step(int Count);
    // Takes the edit's text over into Value (clamped); text that is no number restores Value.
    void TakeText();

    TspSkinEdit* Edit() const { return edit_; }
    TspSkinUpDown* Buttons() const { return buttons_; }

    TNotifyEvent OnChange;
    TNotifyEvent OnEditEnter;
    TNotifyEvent OnEditExit;
    TKeyEvent OnEditKeyDown;
    TNotifyEvent OnUpButtonClick;
    TNotifyEvent OnDownButtonClick;

protected:
    void BoundsChanged(bool SizeChanged) override;
    void Paint() override;

private:
    double Clamp(double Value) const;
    void ShowValue();
    void PlaceChildren();

    TspSkinEdit* edit_ = nullptr;
    TspSkinUpDown* buttons_ = nullptr;
    double value_ = 0, minValue_ = 0, maxValue_ = 0, increment_ = 1;
    int decimal_ = 0;
};
