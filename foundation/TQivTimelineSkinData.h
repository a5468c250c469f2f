#pragma once

// The timeline control as a whole: colours of its cursors, markers and moving rectangle.
// Declared in a skin with the type word "timeline".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TQivTimelineSkinData : public TspDataSkinCustomControl
{
public:
    explicit TQivTimelineSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TColor CursorColor = 0;
    TColor MoveCursorColor = 0;
    TColor FullLineColor = 0;
    TColor MarkerColor = 0;
    TColor ActivedMarkerColor = 0;
    TColor FixedMarkerColor = 0;
    TColor MoveRectColor = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
