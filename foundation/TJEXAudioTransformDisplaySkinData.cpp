#include "foundation/TJEXAudioTransformDisplaySkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXAudioTransformDisplaySkinData::TJEXAudioTransformDisplaySkinData(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TJEXAudioTransformDisplaySkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXAudioTransformDisplaySkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXAudioTransformDisplaySkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"RectForScale", RectForScale);
    Keys.Rect(u"LeftScaleRect", LeftScaleRect);
    Keys.Point(u"LSLTPoint", LSLTPoint);
    Keys.Point(u"LSRPPoint", LSRPPoint);
    Keys.Rect(u"RightScaleRect", RightScaleRect);
    Keys.Point(u"RSLTPoint", RSLTPoint);
    Keys.Point(u"RSRPPoint", RSRPPoint);
    Keys.Rect(u"TopScaleRect", TopScaleRect);
    Keys.Point(u"TSLTPoint", TSLTPoint);
    Keys.Point(u"TSRPPoint", TSRPPoint);
    Keys.Rect(u"BottomScaleRect", BottomScaleRect);
    Keys.Point(u"BSLTPoint", BSLTPoint);
    Keys.Point(u"BSRPPoint", BSRPPoint);
    Keys.Integer(u"BezierLineColor", BezierLineColor, 0);
    Keys.Integer(u"WaveFormBorder", WaveFormBorder, 0);
    Keys.Integer(u"WaveForm", WaveForm, 0);
    Keys.Integer(u"ResultWaveFormBorder", ResultWaveFormBorder, 0);
    Keys.Integer(u"ResultWaveForm", ResultWaveForm, 0);
    Keys.Integer(u"EnvelopePointColor", EnvelopePointColor, 0);
    Keys.Integer(u"EnvelopeLineColor", EnvelopeLineColor, 0);
    Keys.Integer(u"EnvelopeActivePointColor", EnvelopeActivePointColor, 0);
    Keys.Integer(u"EnvelopePointSize", EnvelopePointSize, 4);
    Keys.Integer(u"EnvelopeLineSize", EnvelopeLineSize, 1);
    Keys.Integer(u"GridLinesColor", GridLinesColor, 0);
    Keys.Integer(u"CentralLineColor", CentralLineColor, 0);
    Keys.Integer(u"GainColor", GainColor, 0);
    Keys.Integer(u"PostAmplifyColor", PostAmplifyColor, 0);
    Keys.Text(u"FontName", FontName, u"Arial");
    Keys.Integer(u"FontHeight", FontHeight, 12);
    Keys.FontStyle(u"FontStyle", FontStyle);
    Keys.Integer(u"FontColor", FontColor, 0);
}
