#include "foundation/TQivSelectionSkinData.h"

#include "foundation/SkinDataKeys.h"

TQivSelectionSkinData::TQivSelectionSkinData(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName)
{
}

void TQivSelectionSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TQivSelectionSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    if (!CheckDataCorrect()) {
        return;
    }
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

bool TQivSelectionSkinData::CheckDataCorrect()
{
    return true;
}

void TQivSelectionSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"ActivedRect", ActivedRect);
    Keys.Rect(u"DisabledRect", DisabledRect);
    Keys.Integer(u"FadeColor", FadeColor, 0);
    Keys.Integer(u"SelectFadeColor", SelectFadeColor, 0);
    Keys.Integer(u"DisabledFadeColor", DisabledFadeColor, 0);
}
