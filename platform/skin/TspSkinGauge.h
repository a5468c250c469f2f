#pragma once

// The skinned gauge (progress bar): the "gauge" entry's frame, and its progress picture stretched
// over the part of the progress area that Value fills between MinValue and MaxValue.

#include "platform/skin/TspSkinBinding.h"
#include "platform/vcl/Controls.h"

class PLATFORM_API TspSkinGauge : public TGraphicControl
{
public:
    explicit TspSkinGauge(TComponent* AOwner);
    ~TspSkinGauge() override;

    TspSkinData* SkinData() const { return skin_.SkinData(); }
    void SetSkinData(TspSkinData* Value) { skin_.SetSkinData(Value); }
    const UnicodeString& SkinDataName() const { return skin_.SkinDataName(); }
    void SetSkinDataName(const UnicodeString& Value) { skin_.SetSkinDataName(Value); }

    int MinValue() const { return minValue_; }
    void SetMinValue(int Value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int Value);
    int Value() const { return value_; }
    // Clamped into MinValue ... MaxValue.
    void SetValue(int Value);
    // The filled width for a bar of the given width.
    int FilledWidth(int BarWidth) const;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TspSkinBinding skin_;
    int minValue_ = 0;
    int maxValue_ = 100;
    int value_ = 0;
};
