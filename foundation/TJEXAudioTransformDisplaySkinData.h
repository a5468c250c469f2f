#pragma once

// An audio wave display with an editable envelope and scales on four sides. A new entry has green
// source waves, blue result waves and red envelope colours; read from a section, colours that are
// missing are black.
// Declared in a skin with the type word "audiotransformdisplay".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXAudioTransformDisplaySkinData : public TspDataSkinCustomControl
{
public:
    explicit TJEXAudioTransformDisplaySkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect RectForScale;
    TRect LeftScaleRect;
    TPoint LSLTPoint;
    TPoint LSRPPoint;
    TRect RightScaleRect;
    TPoint RSLTPoint;
    TPoint RSRPPoint;
    TRect TopScaleRect;
    TPoint TSLTPoint;
    TPoint TSRPPoint;
    TRect BottomScaleRect;
    TPoint BSLTPoint;
    TPoint BSRPPoint;
    TColor BezierLineColor = 32768;
    TColor WaveFormBorder = 32768;
    TColor WaveForm = 32768;
    TColor ResultWaveFormBorder = 16711680;
    TColor ResultWaveForm = 16711680;
    TColor EnvelopePointColor = 255;
    TColor EnvelopeLineColor = 255;
    TColor EnvelopeActivePointColor = 255;
    int EnvelopePointSize = 4;
    int EnvelopeLineSize = 1;
    TColor GridLinesColor = 0;
    TColor CentralLineColor = 0;
    TColor GainColor = 0;
    TColor PostAmplifyColor = 8421504;
    UnicodeString FontName = u"Arial";
    int FontHeight = 12;
    TFontStyles FontStyle;
    TColor FontColor = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
