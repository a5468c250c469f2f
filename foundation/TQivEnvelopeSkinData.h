#pragma once

// Colours of an envelope curve over a clip, normal, disabled and selected.
// Declared in a skin with the type word "envelope".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TQivEnvelopeSkinData : public TspDataSkinCustomControl
{
public:
    explicit TQivEnvelopeSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TColor LineColor = 0;
    TColor DisabledLineColor = 0;
    TColor SelectedLineColor = 0;
    TColor PointColor = 0;
    TColor DisabledPointColor = 0;
    TColor SelectedPointColor = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
