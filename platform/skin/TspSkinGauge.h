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
    // A text centred over the bar while ShowProgressText is on: ProgressText, followed by the
    // value in percent when ShowPercent is on.
    bool ShowProgressText() const { return showProgressText_; }
    void SetShowProgressText(bool Value);
    bool ShowPercent() const { return showPercent_; }
    void SetShowPercent(bool Value);
    UnicodeString ProgressText() const { return progressText_; }
    void SetProgressText(const UnicodeString& Value);
    // What is drawn over the bar now; empty while ShowProgressText is off.
    UnicodeString ShownText() const;

protected:
    void Paint() override;

private:
    void PaintText(TCanvas* canvas, const TRect& client);

    int minValue_ = 0;
    int maxValue_ = 100;
    int value_ = 0;
    bool showProgressText_ = false;
    bool showPercent_ = false;
    UnicodeString progressText_;
};
