#pragma once

// A group header: the clip keys of its base, then the closed and open header in three states.
// Declared in a skin with the type word "groupline".

#include "foundation/TQivSelectionSkinData.h"

class SkinDataKeys;

class TQivGroupLineSkinData : public TQivSelectionSkinData
{
public:
    explicit TQivGroupLineSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;
    // Asked by SaveToFile before anything is written; every state is correct.
    bool CheckDataCorrect();

    TRect HeaderRect;
    TRect HeaderSelectedRect;
    TRect HeaderDisabledRect;
    TRect OpenHeaderRect;
    TRect OpenHeaderSelectedRect;
    TRect OpenHeaderDisabledRect;
    int DrawOffset = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
