#pragma once

// The class library's graphics unit: colours, fonts, pens, brushes, the canvas, graphics
// (bitmaps, icons) and pictures. A canvas draws through GDI on its Handle: a control's canvas on
// the control's painter while it paints, a bitmap's canvas on the bitmap (any thread), and a
// canvas with neither measures text with its font.

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/System.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/gdi/WinGdi.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>

// ---- Colours -------------------------------------------------------------------------------------

// 0x00BBGGRR, or a system colour (clSystemColor | COLOR_xxx), or clNone / clDefault.
using TColor = int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
constexpr TColor clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
constexpr TColor clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;
constexpr TColor clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
constexpr TColor clMenuBar = clSystemColor | COLOR_MENUBAR;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A system colour becomes its current RGB value; other colours (also clNone and clDefault) pass
// unchanged, as the class library does.
PLATFORM_API int ColorToRGB(TColor Color);

// ---- Exceptions ----------------------------------------------------------------------------------

class PLATFORM_API EInvalidGraphic : public Exception
{
public:
    explicit EInvalidGraphic(const UnicodeString& Msg) : Exception(Msg) {}
};

class PLATFORM_API EInvalidGraphicOperation : public Exception
{
public:
    explicit EInvalidGraphicOperation(const UnicodeString& Msg) : Exception(Msg) {}
};

// ---- Fonts, pens, brushes ------------------------------------------------------------------------

class PLATFORM_API TGraphicsObject : public TPersistent
{
public:
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

enum TFontStyle
{
    fsBold,
    fsItalic,
    fsUnderline,
    fsStrikeOut
};
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch
{
    fpDefault,
    fpVariable,
    fpFixed
};
enum TFontQuality
{
    fqDefault,
    fqDraft,
    fqProof,
    fqNonAntialiased,
    fqAntialiased,
    fqClearType,
    fqClearTypeNatural
};
using TFontCharset = uint8_t;

// Defaults: "Tahoma", Height -11 (8 points at 96 pixels per inch), clWindowText, no style.
class PLATFORM_API TFont : public TGraphicsObject
{
public:
    TFont();
    ~TFont() override;
    void Assign(TPersistent* Source) override;

    const UnicodeString& Name() const { return name_; }
    void SetName(const UnicodeString& Value);
    // Points: Size = -Height * 72 / 96 (rounded); setting the size sets Height = -Size * 96 / 72.
    int Size() const;
    void SetSize(int Value);
    // Pixels: negative = character height, positive = cell height.
    int Height() const { return height_; }
    void SetHeight(int Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles Value);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset Value);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch Value);
    TFontQuality Quality() const { return quality_; }
    void SetQuality(TFontQuality Value);
    // Tenths of a degree, counter-clockwise.
    int Orientation() const { return orientation_; }
    void SetOrientation(int Value);
    int PixelsPerInch() const { return 96; }

    // The GDI font of the current settings, owned by the font (made again after a change).
    HFONT Handle();
    LOGFONTW LogFont() const;

protected:
    void Changed() override;

private:
    UnicodeString name_ = u"Tahoma";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    TFontQuality quality_ = fqDefault;
    int orientation_ = 0;
    HFONT handle_ = nullptr;
};

enum TPenStyle
{
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psUserStyle,
    psAlternate
};
enum TPenMode
{
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

// Defaults: clBlack, width 1, psSolid, pmCopy.
class PLATFORM_API TPen : public TGraphicsObject
{
public:
    TPen() = default;
    ~TPen() override;
    void Assign(TPersistent* Source) override;

    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    int Width() const { return width_; }
    void SetWidth(int Value);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle Value);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode Value);
    HPEN Handle();

protected:
    void Changed() override;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
    HPEN handle_ = nullptr;
};

enum TBrushStyle
{
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// Defaults: clWhite, bsSolid.
class PLATFORM_API TBrush : public TGraphicsObject
{
public:
    TBrush() = default;
    ~TBrush() override;
    void Assign(TPersistent* Source) override;

    TColor Color() const { return color_; }
    // Setting a colour makes a clear brush solid, as the class library does.
    void SetColor(TColor Value);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle Value);
    HBRUSH Handle();

protected:
    void Changed() override;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    HBRUSH handle_ = nullptr;
};

// ---- Canvas --------------------------------------------------------------------------------------

enum TTextFormats
{
    tfBottom,
    tfCalcRect,
    tfCenter,
    tfEditControl,
    tfEndEllipsis,
    tfPathEllipsis,
    tfExpandTabs,
    tfExternalLeading,
    tfLeft,
    tfModifyString,
    tfNoClip,
    tfNoPrefix,
    tfRight,
    tfRtlReading,
    tfSingleLine,
    tfTop,
    tfVerticalCenter,
    tfWordBreak,
    tfHidePrefix,
    tfNoFullWidthCharBreak,
    tfPrefixOnly,
    tfTabStop,
    tfWordEllipsis,
    tfComposited
};
using TTextFormat = TSet<TTextFormats>;
// The DrawTextW flags of a text format.
PLATFORM_API UINT TextFormatFlags(TTextFormat Format);

using TCopyMode = DWORD;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

class TGraphic;

class PLATFORM_API TCanvas : public TPersistent
{
public:
    TCanvas();
    ~TCanvas() override;

    // The DC the canvas draws on, made on demand (CreateHandle). A handle set from outside is
    // not owned by the canvas.
    HDC Handle();
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return handle_ != nullptr; }

    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* Value) { font_->Assign(Value); }
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* Value) { pen_->Assign(Value); }
    TBrush* Brush() const { return brush_.get(); }
    void SetBrush(TBrush* Value) { brush_->Assign(Value); }
    TPoint PenPos();
    void SetPenPos(const TPoint& Value);
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode Value) { copyMode_ = Value; }
    TRect ClipRect();

    int TextWidth(const UnicodeString& Text);
    int TextHeight(const UnicodeString& Text);
    TSize TextExtent(const UnicodeString& Text);
    // The background is filled with the brush unless its style is bsClear.
    void TextOut(int X, int Y, const UnicodeString& Text);
    void TextRect(const TRect& Rect, int X, int Y, const UnicodeString& Text);
    // DrawTextW with the format; with tfCalcRect only Rect changes.
    void TextRect(TRect& Rect, UnicodeString& Text, TTextFormat TextFormat);
    void TextRect(TRect& Rect, const UnicodeString& Text, TTextFormat TextFormat);

    void FillRect(const TRect& Rect);
    void FrameRect(const TRect& Rect);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& Rect) { Rectangle(Rect.left, Rect.top, Rect.right, Rect.bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& Rect) { Ellipse(Rect.left, Rect.top, Rect.right, Rect.bottom); }
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    // Points_Size is the index of the last point (count - 1), as the class library's open arrays.
    void Polyline(const TPoint* Points, int Points_Size);
    void Polygon(const TPoint* Points, int Points_Size);
    // Lines, Count of them, each from Points[2i] up to (not including) Points[2i + 1] as MoveTo
    // and LineTo draw it, in one drawing call (PolyPolyline); the pen position stays. For many
    // short lines in one pen, whose calls one by one would cost more than their pixels.
    void Lines(const TPoint* Points, int Count);
    // The same with the points written in place, as an open-array literal gives them.
    void Polyline(std::initializer_list<TPoint> Points)
    {
        Polyline(Points.begin(), static_cast<int>(Points.size()) - 1);
    }
    void Polygon(std::initializer_list<TPoint> Points)
    {
        Polygon(Points.begin(), static_cast<int>(Points.size()) - 1);
    }

    // The graphic's own drawing (a bitmap with defined alpha blends, a transparent one leaves out
    // its transparent colour).
    void Draw(int X, int Y, TGraphic* Graphic);
    void Draw(int X, int Y, TGraphic* Graphic, uint8_t Opacity);
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);

    TColor Pixels(int X, int Y);
    void SetPixels(int X, int Y, TColor Value);

    // A canvas is drawn on by one thread at a time: workers lock bitmap canvases they share.
    void Lock();
    void Unlock();
    bool TryLock();
    int LockCount() const { return lockCount_; }

    // Run before and after each drawing call.
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void CreateHandle();
    // Lets go of the DC (and, for an owned one, frees it).
    void FreeHandle();
    void SetOwnedHandle(HDC Value);
    virtual void Changing();
    virtual void Changed();
    // Puts the font, pen and brush into the DC.
    void RequiredState();

private:
    friend class TBitmap;
    friend void AttachCanvasHandle(TCanvas*, HDC);

    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    HDC handle_ = nullptr;
    bool ownsHandle_ = false;
    TCopyMode copyMode_ = cmSrcCopy;
    std::recursive_mutex lock_;
    int lockCount_ = 0;
};

// ---- Graphics ------------------------------------------------------------------------------------

class PLATFORM_API TGraphic : public TPersistent
{
public:
    TGraphic() = default;
    ~TGraphic() override;

    bool Empty() { return GetEmpty(); }
    int Width() { return GetWidth(); }
    void SetWidth(int Value) { SetWidthValue(Value); }
    int Height() { return GetHeight(); }
    void SetHeight(int Value) { SetHeightValue(Value); }
    virtual void SetSize(int AWidth, int AHeight);
    virtual bool Transparent() { return transparent_; }
    virtual void SetTransparent(bool Value);
    bool Modified() const { return modified_; }
    void SetModified(bool Value);

    virtual void LoadFromFile(const UnicodeString& FileName);
    virtual void SaveToFile(const UnicodeString& FileName);
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;
    virtual void LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette);
    virtual void SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette);
    virtual HPALETTE Palette() { return nullptr; }
    virtual void SetPalette(HPALETTE Value);

    // A new, empty graphic of the same class (pictures copy graphics through it); null when
    // the class cannot make one.
    virtual TGraphic* NewGraphic() const { return nullptr; }

    TNotifyEvent OnChange;

protected:
    friend class TCanvas;
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
    // Drawing with a constant opacity; the default draws through a 32-bit copy.
    virtual void DrawTransparent(TCanvas* ACanvas, const TRect& Rect, uint8_t Opacity);
    virtual bool GetEmpty() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual void SetWidthValue(int Value) = 0;
    virtual void SetHeightValue(int Value) = 0;
    virtual void Changed();

private:
    bool transparent_ = false;
    bool modified_ = false;
};

enum TPixelFormat
{
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};
enum TAlphaFormat
{
    afIgnored,
    afDefined,
    afPremultiplied
};
enum TTransparentMode
{
    tmAuto,
    tmFixed
};

class TBitmapCanvas;

// Pixels live in a GDI bitmap (Handle): pf24bit rows are BGR, pf32bit and pfDevice rows BGRA,
// top row first; pf15bit and pf16bit are 16-bit; pf1bit to pf8bit keep 32-bit pixels. With
// AlphaFormat afDefined or afPremultiplied the pixels are premultiplied (setting afDefined
// premultiplies them, going back to afIgnored undoes it) and drawing blends them.
class PLATFORM_API TBitmap : public TGraphic
{
public:
    TBitmap();
    TBitmap(int AWidth, int AHeight);
    ~TBitmap() override;
    void Assign(TPersistent* Source) override;

    TCanvas* Canvas();
    // The bitmap (made empty if none); owned by the TBitmap.
    HBITMAP Handle();
    // Takes ownership of the bitmap.
    void SetHandle(HBITMAP Value);
    // Gives up ownership: the caller frees the returned bitmap; the TBitmap becomes empty.
    HBITMAP ReleaseHandle();
    bool HandleAllocated() const { return handle_ != nullptr; }

    // Keeps the top-left part of the old pixels; new pixels are black.
    void SetSize(int AWidth, int AHeight) override;
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat Value);
    TAlphaFormat AlphaFormat() const { return alphaFormat_; }
    void SetAlphaFormat(TAlphaFormat Value);
    // Row y (0 = top); EInvalidGraphicOperation when out of range.
    void* ScanLine(int Row);

    // Transparent: drawing leaves out pixels of TransparentColor (tmAuto: the bottom-left pixel).
    TColor TransparentColor();
    void SetTransparentColor(TColor Value);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode Value);

    // Windows bitmap files (BM): 1, 4, 8, 16, 24 and 32 bits read; written at 24 or 32 bits.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    TGraphic* NewGraphic() const override { return new TBitmap; }

    void FreeImage() {}
    void Dormant() {}

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    void DrawTransparent(TCanvas* ACanvas, const TRect& Rect, uint8_t Opacity) override;
    bool GetEmpty() override;
    int GetWidth() override;
    int GetHeight() override;
    void SetWidthValue(int Value) override { SetSize(Value, GetHeight()); }
    void SetHeightValue(int Value) override { SetSize(GetWidth(), Value); }
    void AssignTo(TPersistent* Dest) override;

private:
    void Replace(HBITMAP bitmap);
    HBITMAP MakeBitmap(int width, int height, TPixelFormat format) const;

    HBITMAP handle_ = nullptr;
    // The size SetSize asked for while one side is 0: such a bitmap holds no pixels, yet keeps
    // its other side, so Width then Height (or Height then Width) give the asked size.
    int emptyWidth_ = 0, emptyHeight_ = 0;
    TPixelFormat pixelFormat_ = pfDevice;
    TAlphaFormat alphaFormat_ = afIgnored;
    TColor transparentColor_ = clDefault;
    TTransparentMode transparentMode_ = tmAuto;
    std::unique_ptr<TBitmapCanvas> canvas_;
};

// An icon picture (.ico): the largest image of the file, drawn with its alpha.
class PLATFORM_API TIcon : public TGraphic
{
public:
    TIcon();
    ~TIcon() override;
    void Assign(TPersistent* Source) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    TGraphic* NewGraphic() const override { return new TIcon; }
    // The icon's pixels as a 32-bit premultiplied bitmap (owned by the caller).
    TBitmap* ToBitmap();

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    bool GetEmpty() override;
    int GetWidth() override;
    int GetHeight() override;
    void SetWidthValue(int Value) override;
    void SetHeightValue(int Value) override;
    void AssignTo(TPersistent* Dest) override;

private:
    std::unique_ptr<TBitmap> image_;
};

// ---- Pictures ------------------------------------------------------------------------------------

class PLATFORM_API TPicture : public TPersistent
{
public:
    TPicture();
    ~TPicture() override;
    void Assign(TPersistent* Source) override;

    TGraphic* Graphic() const { return graphic_.get(); }
    // Holds a copy of the graphic (null clears the picture).
    void SetGraphic(TGraphic* Value);
    // The picture as a bitmap: a picture holding another kind of graphic is replaced by an
    // empty bitmap, as the class library does.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
    TIcon* Icon();

    int Width() const;
    int Height() const;

    // By extension: .bmp, .png, .jpg/.jpeg/.jpe/.jfif, .ico; EInvalidGraphic for other ones.
    void LoadFromFile(const UnicodeString& FileName);
    void SaveToFile(const UnicodeString& FileName);
    // By the data's signature (BMP, PNG, JPEG, icon).
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);

    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void Changed();
    void Take(TGraphic* graphic);

    std::unique_ptr<TGraphic> graphic_;
};
