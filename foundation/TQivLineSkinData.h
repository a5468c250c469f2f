#pragma once

// A line (track): the clip keys of its base (its clips' look on this line), then the line's
// header, the two ends of its body and its offsets.
// Declared in a skin with the type word "line".

#include "foundation/TQivSelectionSkinData.h"

class SkinDataKeys;

class TQivLineSkinData : public TQivSelectionSkinData
{
public:
    explicit TQivLineSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;
    // Asked by SaveToFile before anything is written; every state is correct.
    bool CheckDataCorrect();

    TRect HeaderRect;
    TRect HeaderClientRect;
    TRect HeaderSelectedRect;
    TRect HeaderDisabledRect;
    TPoint LTHPoint;
    TPoint RTHPoint;
    TPoint LBHPoint;
    TPoint RBHPoint;
    TRect LeftLineRect;
    TPoint LLLTPoint;
    TPoint LLRBPoint;
    TRect DisLeftLineRect;
    TRect SelLeftLineRect;
    TRect RightLineRect;
    TPoint RLLTPoint;
    TPoint RLRBPoint;
    TRect DisRightLineRect;
    TRect SelRightLineRect;
    int TopSelectionOffset = 0;
    int BottomSelectionOffset = 0;
    int DrawOffset = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
