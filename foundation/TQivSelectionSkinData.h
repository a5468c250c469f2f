#pragma once

// A clip on a line: the base's picture areas are the clip's normal state; the active and disabled
// areas and the fade colours follow.
// Declared in a skin with the type word "selection".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TQivSelectionSkinData : public TspDataSkinCustomControl
{
public:
    explicit TQivSelectionSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;
    // Asked by SaveToFile before anything is written; every state is correct.
    bool CheckDataCorrect();

    TRect ActivedRect;
    TRect DisabledRect;
    TColor FadeColor = 0;
    TColor SelectFadeColor = 0;
    TColor DisabledFadeColor = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
