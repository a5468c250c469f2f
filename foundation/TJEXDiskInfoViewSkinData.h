#pragma once

// A disk usage display: the free and used parts of its bar.
// Declared in a skin with the type word "diskinfoview".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXDiskInfoViewSkinData : public TspDataSkinCustomControl
{
public:
    explicit TJEXDiskInfoViewSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect FreeRect;
    TRect UsedRect;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
