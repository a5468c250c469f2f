#pragma once

// The extended tree view: fonts of items and root items, the entries it borrows, item colours and
// expand buttons. A new entry draws disabled texts in the button shadow colour; read from a section
// without "DisabledFontColor" it draws them black.
// Declared in a skin with the type word "jextreeview".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXExtTreeViewSkinData : public TspDataSkinControl
{
public:
    explicit TJEXExtTreeViewSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    UnicodeString FontName = u"Tahoma";
    int FontHeight = 12;
    TFontStyles FontStyle;
    TColor FontColor = 0;
    UnicodeString RootItemFontName = u"Tahoma";
    int RootItemFontHeight = 12;
    TFontStyles RootItemFontStyle;
    TColor RootItemFontColor = 0;
    UnicodeString SkinHeaderName = u"resizebutton";
    UnicodeString SkinCheckBoxName = u"checkbox";
    UnicodeString SkinVScrollName = u"vscrollbar";
    UnicodeString SkinHScrollName = u"hscrollbar";
    TColor ItemColor = 16777215;
    TColor ItemSecondColor = 8421504;
    TColor ItemActiveColor = static_cast<TColor>(0xFF000013u);
    TColor GridColor = 0;
    TColor LevelDrawColor = 0;
    TColor TransparentColor = 16711935;
    TColor ActiveFontColor = 16711680;
    TColor SelectedFontColor = 0;
    TColor DisabledFontColor = static_cast<TColor>(0xFF000010u);
    TRect Expand;
    TRect NotExpand;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
