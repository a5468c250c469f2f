#pragma once

// A combo box with a drop-down tree: the box uses the base's skin rectangle with the corner points
// below; then its focused and disabled faces, the entries of the drop-down parts, the fonts of the
// chosen item and of the empty box, and the drop-down triangle.
// Declared in a skin with the type word "treecombobox".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXTreeComboBoxSkinData : public TspDataSkinControl
{
public:
    explicit TJEXTreeComboBoxSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TPoint LTPoint;
    TPoint RBPoint;
    TRect FocusedSkinRect;
    TRect DisabledSkinRect;
    UnicodeString SkinExtTreeViewName = u"JEXExtTreeView";
    UnicodeString SkinPanelName = u"panel";
    UnicodeString SkinButtonName = u"button";
    UnicodeString FontName = u"Tahoma";
    int FontHeight = 12;
    TFontStyles FontStyle;
    TColor FontColor = 0;
    UnicodeString EmptyFontName = u"Tahoma";
    int EmptyFontHeight = 12;
    TFontStyles EmptyFontStyle;
    TColor EmptyFontColor = 0;
    int LeftOffset = 1;
    TRect TriangleSkinRect;
    TColor TriangleTransparentColor = 16711935;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
