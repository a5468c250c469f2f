#include "foundation/TQivGroupLineSkinData.h"

#include "foundation/SkinDataKeys.h"

TQivGroupLineSkinData::TQivGroupLineSkinData(const UnicodeString& AIDName) : TQivSelectionSkinData(AIDName) {}

void TQivGroupLineSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TQivSelectionSkinData::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TQivGroupLineSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    if (!CheckDataCorrect()) {
        return;
    }
    TQivSelectionSkinData::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

bool TQivGroupLineSkinData::CheckDataCorrect()
{
    return true;
}

void TQivGroupLineSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"HeaderRect", HeaderRect);
    Keys.Rect(u"HeaderSelectedRect", HeaderSelectedRect);
    Keys.Rect(u"HeaderDisabledRect", HeaderDisabledRect);
    Keys.Rect(u"OpenHeaderRect", OpenHeaderRect);
    Keys.Rect(u"OpenHeaderSelectedRect", OpenHeaderSelectedRect);
    Keys.Rect(u"OpenHeaderDisabledRect", OpenHeaderDisabledRect);
    Keys.Integer(u"DrawOffset", DrawOffset, 0);
}
