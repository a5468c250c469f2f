#include "foundation/TQivSliderSkinData.h"

#include "foundation/SkinDataKeys.h"

TQivSliderSkinData::TQivSliderSkinData(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName) {}

void TQivSliderSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TQivSliderSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TQivSliderSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Integer(u"MaskButtonPicture", MaskButtonPicture, -1);
    Keys.Rect(u"LeftTrackFrame", LeftTrackFrame);
    Keys.Rect(u"RightTrackFrame", RightTrackFrame);
    Keys.Rect(u"ButtonRect", ButtonRect);
    Keys.Rect(u"DisabledLeftTrackFrame", DisabledLeftTrackFrame);
    Keys.Rect(u"DisabledRightTrackFrame", DisabledRightTrackFrame);
    Keys.Rect(u"DisabledButtonRect", DisabledButtonRect);
    Keys.Integer(u"FrameSize", FrameSize, 0);
    Keys.Integer(u"OrientationType", OrientationType, -1);
}
