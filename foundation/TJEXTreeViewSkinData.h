#pragma once

// The tree view with columns, after the pack's tree view keys: the entries it borrows (header
// buttons, scroll bars), line and text colours, expand buttons and check boxes.
// Declared in a skin with the type word "exttreeview".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXTreeViewSkinData : public TspDataSkinTreeView
{
public:
    explicit TJEXTreeViewSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    UnicodeString SkinHeaderName = u"resizebutton";
    UnicodeString SkinVScrollName = u"vscrollbar";
    UnicodeString SkinHScrollName = u"hscrollbar";
    TColor LineColor = 8421504;
    TColor ActiveLineColor = static_cast<TColor>(0xFF000013u);
    TColor GridColor = 0;
    TColor LevelDrawColor = 0;
    TColor Transparent = 16711935;
    TColor FontActiveColor = 16711680;
    TColor FontSelectedColor = 0;
    TRect Expand;
    TRect NotExpand;
    TRect SelectExpand;
    TRect SelectNotExpand;
    TRect NotChecked;
    TRect AllChecked;
    TRect Checked;
    TRect ClickNotChecked;
    TRect ClickAllChecked;
    TRect ClickChecked;
    TRect ActiveNotChecked;
    TRect ActiveAllChecked;
    TRect ActiveChecked;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
