#pragma once

// The skin entry of the item-view framework: any number of named picture parts, each a rectangle
// of the entry's picture with its client rectangle, plus a font. The painters ask for a part by
// name (or by the name followed by ".Client" for its client rectangle). With "RgbaSupport" set they
// draw from a premultiplied copy of the entry's picture whose alpha comes from the mask picture.
// Declared in a skin with the type word "mubskindata".
//
// Keys after the pack's base keys: "FontName", "FontHeight", "FontStyle", "FontColor",
// "RgbaSupport", then per part "<name>" and "<name>.Client" (rectangles), then "RectNames": the
// part names separated by single blanks, continued in pieces of at most 2,047 characters under
// "RectNames1", "RectNames2" ... when longer. Reading joins the pieces without separators.

#include "foundation/MubItemViewRectInfo.h"

#include "platform/skin/SkinCtrlData.h"
#include "platform/skin/TspSkinData.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <vector>

class MubSkinData : public TspDataSkinControl
{
public:
    explicit MubSkinData(const UnicodeString& AIDName);
    ~MubSkinData() override;

    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    // Appends a part at the end of the list, neither sorting nor checking for duplicates; only a
    // list sorted afterwards (as LoadFromFile leaves it) is searched correctly.
    virtual void AddRect(const UnicodeString& Name, const TRect& Rect, const TRect& ClientRect);
    // The part's rectangle, or its client rectangle for a name ending in ".Client" (this letter
    // case); the empty rectangle when no part has the name. Names compare without regard to the
    // case of A to Z.
    virtual TRect GetRect(const UnicodeString& Name);
    virtual void ClearRects();
    // The device context of the transparent copy, built on the first call from the container's
    // picture and mask picture (same size, RGBA flag set); none when it cannot be built. The copy
    // is kept for the entry's life and never rebuilt.
    virtual HDC GetRgbaHdc(TspSkinData* Container);

    int RectCount() const { return static_cast<int>(rects_.size()); }
    const MubItemViewRectInfo* Rects(int Index) const { return rects_[static_cast<size_t>(Index)].get(); }

    UnicodeString FontName = u"Tahoma";
    TFontStyles FontStyle;
    int FontHeight = 12;
    TColor FontColor = 0;
    bool RgbaSupport = false;
    // Working text of the part names while reading or writing.
    UnicodeString RectNames;

private:
    void SortRects();

    std::vector<std::unique_ptr<MubItemViewRectInfo>> rects_;
    std::unique_ptr<TBitmap> rgbaBitmap_;
};
