#pragma once

// A slider without bounds (an indeterminate progress bar): the moving thumb and its area.
// Declared in a skin with the type word "boundlessslider".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXBoundlessSliderSkinData : public TspDataSkinCustomControl
{
public:
    explicit TJEXBoundlessSliderSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect ThumbRect;
    TPoint ThumbLT;
    TPoint ThumbRB;
    TRect ProgressArea;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
