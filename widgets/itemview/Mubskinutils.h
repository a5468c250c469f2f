#pragma once

// Skin painting of the item-view framework. Every look comes from named rectangles of one skin
// picture: a rectangle R is cut into nine pieces by its client rectangle (the corners keep their
// size, the edges and the client stretch or repeat) and rebuilt at the size of the target
// rectangle. MubSkinPainter draws one named rectangle and keeps the image of its last size;
// MubLayoutSkinPainter cuts a target rectangle into rows, columns and splits and draws every piece
// with a pooled MubSkinPainter whose rectangle name says where the piece lies ("LT", "CM", "Solid").
//
// Points LT and RB are relative to the top-left corner of their rectangle: LT is (left border
// width, top border height), RB where the right and bottom borders begin.

#include "widgets/itemview/Mubdrawdescriptor.h"

#include "foundation/MubSkinData.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/win/gdi/WinGdi.h"

#include <cstdint>
#include <memory>
#include <vector>

// The short form: LT' = LT and RB' = RB plus the growth of D over R; every edge and the client
// stretched (stretch type 0).
void MubCreateSkinImage(HDC ASourceDC, const TRect& R, const TPoint& LT, const TPoint& RB, HDC ADestDC,
                        const TRect& D, BLENDFUNCTION ABlend);
// Every piece goes through AlphaBlend with the blend function. An edge that is not stretched is
// repeated at its source size, the last copy cut; a client that is not stretched is tiled in rows
// and columns; a stretched client follows the stretch type (0 whole, 1 copies rightwards stretched
// to the height, 2 copies downwards stretched to the width). Nothing is drawn when either cut does
// not fit its rectangle or has an empty middle.
void MubCreateSkinImage(HDC ASourceDC, const TRect& R, const TPoint& LT, const TPoint& RB, HDC ADestDC,
                        const TRect& D, const TPoint& NewLT, const TPoint& NewRB, bool ADrawClient,
                        bool ALeftStretch, bool ATopStretch, bool ARightStretch, bool ABottomStretch,
                        bool AClientStretch, int AStretchType, BLENDFUNCTION ABlend);

// The mark of a selected item whose skin has no picture for its selected state: a frame of the
// highlight colour, two pixels wide, just inside the item's rectangle.
void MubDrawPlainSelection(TCanvas* ACanvas, const TRect& R);

// The plain (opaque) path: the client rectangle is (LT, RB), the client drawn.
void MubDrawSkinRect(TBitmap* ASource, TBitmap* ATarget, const TRect& D, const TRect& R, const TPoint& LT,
                     const TPoint& RB);
// Builds the nine-piece image of R at D's size with the skin pack's builder (everything stretched)
// and draws it onto the target's canvas at D's top-left. Without the client the image's middle is
// left as the builder leaves it, so callers that keep the target's client exclude it from the
// clipping first.
void MubDrawSkinRect(TBitmap* ASource, TBitmap* ATarget, const TRect& D, const TRect& R, const TRect& AClient,
                     const TPoint& LT, const TPoint& RT, const TPoint& LB, const TPoint& RB,
                     bool ADrawClient);
// Every coordinate of the client rectangle and of the points within 0..width(R), 0..height(R).
bool MubCheckSkinRectParam(const TRect& R, const TRect& AClient, const TPoint& LT, const TPoint& RT,
                           const TPoint& LB, const TPoint& RB);
// Premultiplies a 32-bit bitmap in place: blue, green and red become (channel x alpha) >> 8.
void MubScaleRgbByAlpha(TBitmap* ABitmap);

class MubSkinPainter : public TObject
{
public:
    MubSkinPainter();
    ~MubSkinPainter() override;

    // Draws the named rectangle into the descriptor's draw rectangle; false, with nothing drawn,
    // without skin data, entry or usable rectangle. AClient (may be null) receives the client
    // rectangle in target coordinates.
    virtual bool DrawSkinRect(MubDrawDescriptor* ADescriptor, TRect* AClient);
    // Finds the entry again and drops the cached image.
    virtual void ChangeSkinData();
    // The draw rectangle whose client area is the given rectangle.
    virtual TRect ClientToDrawRect(const TRect& AClient);
    virtual void SetSkinData(TspSkinData* Value);
    virtual void SetSkinDataName(const UnicodeString& Value);
    virtual TRect GetSkinRect();
    virtual TRect GetClRect();
    virtual TSize GetSkinRectBounds();
    virtual void SetRectName(const UnicodeString& Value);
    virtual void SetDrawClientEnabled(bool Value);
    virtual void SetCachingEnabled(bool Value);
    virtual void SetRgbaModeEnabled(bool Value);
    virtual void SetBlendAlphaFormat(uint8_t Value);
    virtual void SetBlendConstantAlpha(uint8_t Value);

    TspSkinData* GetSkinData() const { return FSkinData; }
    const UnicodeString& GetSkinDataName() const { return FSkinDataName; }
    MubSkinData* GetSkinEntry() const { return FSkinEntry; }
    const UnicodeString& GetRectName() const { return FRectName; }
    bool GetDrawClientEnabled() const { return FDrawClient; }
    bool GetCachingEnabled() const { return FCaching; }
    bool GetRgbaModeEnabled() const { return FRgbaMode; }
    uint8_t GetBlendAlphaFormat() const { return FBlendAlphaFormat; }
    uint8_t GetBlendConstantAlpha() const { return FBlendConstantAlpha; }

private:
    void DropCache();

    std::unique_ptr<TBitmap> FCache;
    TspSkinData* FSkinData = nullptr;
    UnicodeString FSkinDataName;
    MubSkinData* FSkinEntry = nullptr;
    UnicodeString FRectName;
    bool FDrawClient = true;
    bool FCaching = true;
    bool FRgbaMode = false;
    uint8_t FBlendAlphaFormat = AC_SRC_ALPHA;
    uint8_t FBlendConstantAlpha = 255;
};

// Every operation but the setters and ChangePrefix answers whether it did anything; all of them
// but BeginLayout are refused outside a layout, BeginLayout inside one. Pieces take the pooled
// painters in drawing order, so a caller that cuts the same layout at the same sizes on every
// paint only blits cached images.
class MubLayoutSkinPainter : public TObject
{
public:
    MubLayoutSkinPainter();
    ~MubLayoutSkinPainter() override;

    virtual void ChangeSkinData();
    virtual bool BeginLayout(const UnicodeString& APrefix, MubDrawDescriptor* ADescriptor);
    virtual bool EndLayout();
    // A band of |n| pixels from the top (n > 0), the bottom (n < 0) or the whole rest (n = 0).
    virtual bool BeginRowAbs(int n);
    // n = f times the whole layout's height.
    virtual bool BeginRowRel(double f);
    virtual bool EndRow();
    virtual bool BeginColumnAbs(int n);
    virtual bool BeginColumnRel(double f);
    virtual bool EndColumn();
    // Draws |n| pixels cut along the innermost row (from the left or right) or column (top or
    // bottom).
    virtual bool SplitAbs(int n);
    virtual bool SplitRel(double f);
    virtual void ChangePrefix(const UnicodeString& APrefix);
    virtual void SetSkinData(TspSkinData* Value);
    virtual void SetSkinDataName(const UnicodeString& Value);
    virtual bool DrawLayoutRect(const TRect& P);

    const TRect& GetLastRect() const { return FLastRect; }
    const TRect& GetLastClientRect() const { return FLastClientRect; }
    const TRect& GetCurrentRect() const { return FCurrentRect; }
    bool InLayout() const { return FInLayout; }
    // Whether a piece of the layout begun last came from the skin; false when the skin has none
    // of its pictures, and the caller draws its own fallback.
    bool DrewFromSkin() const { return FDrewFromSkin; }
    int PainterCount() const { return static_cast<int>(FPainters.size()); }
    MubSkinPainter* Painter(int Index) const { return FPainters[static_cast<size_t>(Index)].get(); }

    bool RgbaMode = false;
    uint8_t BlendAlphaFormat = AC_SRC_ALPHA;
    uint8_t BlendConstantAlpha = 255;

private:
    enum SavedKind
    {
        skRow = 0,
        skColumn = 1
    };
    struct SavedRect
    {
        TRect Rest;
        int Kind = skRow;
    };
    bool BeginBand(int n, SavedKind AKind);
    bool EndBand(SavedKind AKind);

    UnicodeString FPrefix;
    TspSkinData* FSkinData = nullptr;
    UnicodeString FSkinDataName;
    int FNextPainter = -1;
    bool FInLayout = false;
    bool FDrewFromSkin = false;
    MubDrawDescriptor* FDescriptor = nullptr;
    TRect FLastRect;
    TRect FLastClientRect;
    TRect FCurrentRect;
    std::vector<SavedRect> FSavedRects;
    std::vector<std::unique_ptr<MubSkinPainter>> FPainters;
    // The descriptor's draw rectangle at BeginLayout: what the position letters refer to.
    TRect layoutRect_;
};
