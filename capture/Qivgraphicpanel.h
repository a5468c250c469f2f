#pragma once

// The graphic items of the capture program's panels as far as they are built: their design
// rectangles, their pixel rectangles under the panel's scale and offset, the caption's font
// size and its colour markup, and the owned collection of items. Painting and the items'
// pictures are not built yet. User-interface thread only.

#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <functional>
#include <vector>

// An item's design rectangle; no edge or extent is negative after a change.
class TQivGraphicControlRect : public TPersistent
{
public:
    TQivGraphicControlRect() = default;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // 0 Left (keeps the width), 1 Top (keeps the height), 2 Width, 3 Height (neither below 0).
    void SetSize(int Index, int Value);
    void SetLeft(int Value) { SetSize(0, Value); }
    void SetTop(int Value) { SetSize(1, Value); }
    void SetWidth(int Value) { SetSize(2, Value); }
    void SetHeight(int Value) { SetSize(3, Value); }
    // Nothing when unchanged; OnCanChange may correct the new rectangle or refuse it.
    void SetBounds(int Left, int Top, int Width, int Height);
    // From (left, top, right, bottom).
    void SetRect(const TRect& Rect)
    {
        SetBounds(Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top);
    }
    // Each value truncated toward zero.
    void SetRectF(const Gdiplus::RectF& Rect);
    void Assign(TPersistent* Source) override;

    Gdiplus::RectF RectF() const;
    // Each value times its scale, rounded half up.
    Gdiplus::RectF ScaledRectF(float ScaleX, float ScaleY) const;

    TNotifyEvent OnChange;
    std::function<void(TObject* Sender, TRect& NewRect, bool& Allow)> OnCanChange;

private:
    int top_ = 0;
    int left_ = 0;
    int height_ = 0;
    int width_ = 0;
};

enum TControlStatus : uint8_t
{
    gcsNormal = 0,
    gcsDisabled = 1,
    gcsSelected = 2,
    gcsHot = 3,
    gcsPressed = 4
};
using TControlStatuses = uint8_t; // bit n: member n
constexpr TControlStatuses StatusBit(TControlStatus Status)
{
    return TControlStatuses(1u << Status);
}

// One coloured or underlined run of a caption: Start is 1-based in the caption without its tags.
struct TStringColor
{
    int32_t Start = 0;
    int32_t Length = 0;
    uint32_t Color = 0xFFFFFFFF; // opaque ARGB; 0xFFFFFFFF: no colour given
    bool Underline = false;
};

// The caption without its "<font ...>" ... "</font>" tags; the runs are appended in tag order.
UnicodeString ExtractStringColors(const UnicodeString& Text, std::vector<TStringColor>* Runs);

class TQivGraphicControls;

// One item of a panel: a rectangle in design coordinates with an icon and a caption rectangle
// inside it.
class TQivGraphicControl : public TCollectionItem
{
public:
    explicit TQivGraphicControl(TCollection* Collection);
    ~TQivGraphicControl() override;

    TQivGraphicControlRect* StartRect() const { return startRect_.get(); }
    TQivGraphicControlRect* IconStartRect() const { return iconStartRect_.get(); }
    TQivGraphicControlRect* TextStartRect() const { return textStartRect_.get(); }

    // 0 the horizontal, 1 the vertical scale factor.
    void SetAspect(int Index, float Value);
    // 0 the horizontal, 1 the vertical offset in panel pixels, stored rounded half up.
    void SetOffset(int Index, float Value);
    float AspectX() const { return aspectX_; }
    float AspectY() const { return aspectY_; }

    TFont* Font() const { return font_.get(); }
    // The caption's font size in pixels: min(aspect X, aspect Y) x |Font.Height|, rounded half up.
    int FontPixelSize() const;

    const UnicodeString& Caption() const { return caption_; }
    void SetCaption(const UnicodeString& Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    TColor IconColor() const { return iconColor_; }
    void SetIconColor(TColor Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    bool Enabled() const { return (Statuses & StatusBit(gcsDisabled)) == 0; }
    void SetEnabled(bool Value);
    const UnicodeString& Name() const { return name_; }
    void SetName(const UnicodeString& Value) { name_ = Value; }
    int32_t Tag = 0;
    TCursor Cursor = crDefault;
    UnicodeString Hint;
    bool ShowHint = false;

    void BeginUpdate() { updating_ = true; }
    void EndUpdate() { updating_ = false; }
    // Unless updating, the collection hears of the change (of this item, or of all).
    void CanChanged(bool AllItems);
    void CalculateRects(bool AllItems);

    TControlStatuses Statuses = StatusBit(gcsNormal);
    Gdiplus::RectF ItemRect;
    Gdiplus::RectF IconRect;
    Gdiplus::RectF TextRect;

private:
    void RectChange(TObject* Sender);
    void RectCanChange(TObject* Sender, TRect& NewRect, bool& Allow);

    std::unique_ptr<TQivGraphicControlRect> startRect_;
    std::unique_ptr<TQivGraphicControlRect> iconStartRect_;
    std::unique_ptr<TQivGraphicControlRect> textStartRect_;
    std::unique_ptr<TFont> font_;
    UnicodeString caption_;
    UnicodeString name_;
    TColor color_ = clBlack;
    TColor iconColor_ = clNone;
    bool visible_ = true;
    bool updating_ = false;
    float aspectX_ = 1.0f;
    float aspectY_ = 1.0f;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
};

// The panel's items; Update tells OnItemsChanged of the changed item (none: all items).
class TQivGraphicControls : public TOwnedCollection
{
public:
    explicit TQivGraphicControls(TPersistent* AOwner);
    ~TQivGraphicControls() override;

    TQivGraphicControl* Add() { return static_cast<TQivGraphicControl*>(TCollection::Add()); }
    // EListError outside the collection.
    TQivGraphicControl* GetGraphicControl(int Index) const
    {
        return static_cast<TQivGraphicControl*>(Items(Index));
    }

    std::function<void(TQivGraphicControl* Item)> OnItemsChanged;
    // Told of each added item, so its panel gives it the current scale and offset.
    std::function<void(TQivGraphicControl* Item)> OnItemAdded;

protected:
    void Update(TCollectionItem* Item) override;
    void Added(TCollectionItem* Item) override;
};

// The opaque ARGB of a class-library colour 0x00BBGGRR; its top byte is ignored.
uint32_t TColorToColor(TColor Color);
