#include "foundation/TQivLineSkinData.h"

#include "foundation/SkinDataKeys.h"

TQivLineSkinData::TQivLineSkinData(const UnicodeString& AIDName) : TQivSelectionSkinData(AIDName) {}

void TQivLineSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TQivSelectionSkinData::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TQivLineSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    if (!CheckDataCorrect()) {
        return;
    }
    TQivSelectionSkinData::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

bool TQivLineSkinData::CheckDataCorrect()
{
    return true;
}

void TQivLineSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"HeaderRect", HeaderRect);
    Keys.Rect(u"HeaderClientRect", HeaderClientRect);
    Keys.Rect(u"HeaderSelectedRect", HeaderSelectedRect);
    Keys.Rect(u"HeaderDisabledRect", HeaderDisabledRect);
    Keys.Point(u"LTHPoint", LTHPoint);
    Keys.Point(u"RTHPoint", RTHPoint);
    Keys.Point(u"LBHPoint", LBHPoint);
    Keys.Point(u"RBHPoint", RBHPoint);
    Keys.Rect(u"LeftLineRect", LeftLineRect);
    Keys.Point(u"LLLTPoint", LLLTPoint);
    Keys.Point(u"LLRBPoint", LLRBPoint);
    Keys.Rect(u"DisLeftLineRect", DisLeftLineRect);
    Keys.Rect(u"SelLeftLineRect", SelLeftLineRect);
    Keys.Rect(u"RightLineRect", RightLineRect);
    Keys.Point(u"RLLTPoint", RLLTPoint);
    Keys.Point(u"RLRBPoint", RLRBPoint);
    Keys.Rect(u"DisRightLineRect", DisRightLineRect);
    Keys.Rect(u"SelRightLineRect", SelRightLineRect);
    Keys.Integer(u"TopSelectionOffset", TopSelectionOffset, 0);
    Keys.Integer(u"BottomSelectionOffset", BottomSelectionOffset, 0);
    Keys.Integer(u"DrawOffset", DrawOffset, 0);
}
