#pragma once

// The skinned gauge (progress bar): the "gauge" entry's frame, and its progress picture stretched
// over the part of the progress area that Value fills between MinValue and MaxValue.

#include "platform/skin/TspGraphicSkinControl.h"
#include "platform/vcl/Controls.h"

class PLATFORM_API TspSkinGauge : public TspGraphicSkinControl
{
public:
    explicit TspSkinGauge(TComponent* AOwner);
    ~TspSkinGauge() override;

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

private:
    int minValue_ = 0;
    int maxValue_ = 100;
    int value_ = 0;
};
