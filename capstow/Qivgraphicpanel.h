#pragma once

// The graphic items of the capture program's panels: their design rectangles, their pixel
// rectangles under the panel's scale and offset, their background and icon (a picture, an
// image-list entry or a colour, converted to GDI+ bitmaps when they change, never while
// painting), the caption with its colour markup drawn with GDI+, and the owned collection of
// items, which tells its listeners through TQivLink records. User-interface thread only.

#include "capstow/Qivgraphicpanelutils.h"

#include "platform/gdiplus/GdiPlusFont.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

#include <cstdint>
#include <functional>
#include <memory>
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
    // Onto another rectangle: its SetBounds with these values; otherwise the assign error.
    void AssignTo(TPersistent* Dest) override;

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

// What a collection or an item tells a listener: the listener owns its record, the teller fills
// it and calls OnNotify with it.
inline constexpr int32_t kLinkItemAdded = 0;
inline constexpr int32_t kLinkItemChanged = 2;
inline constexpr int32_t kLinkImagesReplaced = 3;
struct TQivLink
{
    std::function<void(TQivLink* Link)> OnNotify;
    // The item concerned; null when all items are meant.
    TCollectionItem* Item = nullptr;
    // kLinkItemAdded, kLinkItemChanged (the item, or all items) or kLinkImagesReplaced.
    int32_t Action = 0;
    TCustomImageList* OldImages = nullptr;
    TCustomImageList* NewImages = nullptr;
};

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
    void SetFont(TFont* Value) { font_->Assign(Value); }
    // The caption's font size in pixels: min(aspect X, aspect Y) x |Font.Height|, rounded half up.
    int FontPixelSize() const;

    // The pictures take precedence over the image lists; without either the colours fill.
    TPicture* IconImage() const { return iconImage_.get(); }
    TPicture* BackgroundImage() const { return backgroundImage_.get(); }
    void SetIconImage(TPicture* Value);
    void SetBackgroundImage(TPicture* Value);
    int32_t IconImageIndex() const { return iconImageIndex_; }
    int32_t BackgroundImageIndex() const { return backgroundImageIndex_; }
    void SetIconImageIndex(int32_t Value);
    void SetBackgroundImageIndex(int32_t Value);
    // Not owned; the item registers its change link with the list and tells its links (the
    // collection's among them) that it replaced the list.
    TCustomImageList* IconImages() const { return iconImages_; }
    TCustomImageList* BackgroundImages() const { return backgroundImages_; }
    void SetIconImages(TCustomImageList* Value);
    void SetBackgroundImages(TCustomImageList* Value);
    // The item stops using the list (it is going away).
    void RemoveImageList(TCustomImageList* List);
    // The bitmaps drawn, made from the pictures or the image lists.
    Gdiplus::Bitmap* IconBitmap() const { return iconBitmap_.get(); }
    Gdiplus::Bitmap* BackgroundBitmap() const { return backgroundBitmap_.get(); }

    // 0 the horizontal, 1 the vertical alignment of the caption.
    Gdiplus::StringAlignment StringHAlign() const { return stringHAlign_; }
    Gdiplus::StringAlignment StringVAlign() const { return stringVAlign_; }
    void SetAlign(int Index, Gdiplus::StringAlignment Value);
    bool TextAntiAlias() const { return textAntiAlias_; }
    void SetTextAntiAlias(bool Value);
    void SetCursor(TCursor Value);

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

    // From another item: the font, the three rectangles, the pictures and indexes, the caption,
    // the alignments, visibility, enabling, colours, tag, name, cursor and hint, through the
    // setters; the image lists and the text anti-aliasing are not copied.
    void Assign(TPersistent* Source) override;

    // Background, icon and caption into the pixel rectangles; nothing when not visible. The
    // panel sets pixel units and its smoothing on Graphics first.
    void Paint(Gdiplus::Graphics* Graphics);
    // The text with the item's font and markup into Layout: the runs in their colour and
    // underline, the rest in the font's; the whole wraps as one. Measures TextBounds.
    void DrawTextW(Gdiplus::Graphics* Graphics, const UnicodeString& Text, const Gdiplus::RectF& Layout);
    // The box the text without its tags takes in TextRect; the code points that fit and the
    // lines filled when asked for.
    void NeedTextRect(Gdiplus::Graphics* Graphics, const UnicodeString& Text, Gdiplus::RectF& Bounds,
                      int* CodepointsFitted = nullptr, int* LinesFilled = nullptr);
    // The font's ARGB colour, GDI+ style, pixel size and family; the alignments go to Format.
    void GetFontParam(Gdiplus::StringFormat* Format, uint32_t& Color, int& Style, float& Size,
                      UnicodeString& FamilyName) const;

    // The links told when the item replaces an image list.
    void FreeItemsNotification(TQivLink* Link);
    void RemoveFreeItemsNotification(TQivLink* Link);

    void BeginUpdate() { updating_ = true; }
    void EndUpdate() { updating_ = false; }
    // Unless updating, the collection hears of the change (of this item, or of all).
    void CanChanged(bool AllItems);
    void CalculateRects(bool AllItems);

    TControlStatuses Statuses = StatusBit(gcsNormal);
    Gdiplus::RectF ItemRect;
    Gdiplus::RectF IconRect;
    Gdiplus::RectF TextRect;
    // The caption's bounding box at the item's last paint.
    Gdiplus::RectF TextBounds;

private:
    void RectChange(TObject* Sender);
    void RectCanChange(TObject* Sender, TRect& NewRect, bool& Allow);
    void PropertyChange(TObject* Sender);
    void SetIconImageGdi();
    void SetBackgroundImageGdi();
    void ReplaceImages(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value);
    std::unique_ptr<Gdiplus::Font> MakeFont(const UnicodeString& Family, float Size, int Style) const;

    std::unique_ptr<TQivGraphicControlRect> startRect_;
    std::unique_ptr<TQivGraphicControlRect> iconStartRect_;
    std::unique_ptr<TQivGraphicControlRect> textStartRect_;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPicture> iconImage_;
    std::unique_ptr<TPicture> backgroundImage_;
    std::unique_ptr<TChangeLink> iconChangeLink_;
    std::unique_ptr<TChangeLink> backgroundChangeLink_;
    std::unique_ptr<Gdiplus::Bitmap> iconBitmap_;
    std::unique_ptr<Gdiplus::Bitmap> backgroundBitmap_;
    TCustomImageList* iconImages_ = nullptr;
    TCustomImageList* backgroundImages_ = nullptr;
    int32_t iconImageIndex_ = -1;
    int32_t backgroundImageIndex_ = -1;
    std::vector<TQivLink*> links_;
    Gdiplus::StringAlignment stringHAlign_ = Gdiplus::StringAlignmentCenter;
    Gdiplus::StringAlignment stringVAlign_ = Gdiplus::StringAlignmentCenter;
    bool textAntiAlias_ = false;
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

// The panel's items. Its listeners hear of every added item (action 0: the collection's link
// joins the item's links, so the item's image-list replacements reach them as action 3) and of
// every change (action 2 with the item, or with none for all items).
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

    void FreeItemsNotification(TQivLink* Link);
    void RemoveFreeItemsNotification(TQivLink* Link);

protected:
    void Update(TCollectionItem* Item) override;
    void Added(TCollectionItem* Item) override;

private:
    void ItemChanged(TQivLink* Link);
    void Tell(TCollectionItem* Item, int32_t Action, TCustomImageList* OldImages,
              TCustomImageList* NewImages);

    std::vector<TQivLink*> listeners_;
    std::unique_ptr<TQivLink> link_;
};
