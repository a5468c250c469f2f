/*
 * Draws text, shapes and pictures on GDI device contexts whose bitmaps are kept as QImage pixels.
 * Fonts, pens and brushes cache a GDI handle that a change of property drops; a canvas creates its
 * DC on first use and selects the current objects into it before it draws. Bitmaps own their
 * pixels, and their canvas works on the same handle, so the two must be switched together when the
 * handle is replaced. Icons wrap a bitmap, and a picture owns one graphic of some kind and passes
 * on its change events.
 */
#include "platform/vcl/Graphics.h"

#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/PngImage.h"
#include "platform/win/gdi/WinRect.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

// ---- Colours -------------------------------------------------------------------------------------

int ColorToRGB(TColor Color)
{
    // A negative value names a system colour, with its index in the low byte: -16777201 is
    // 0xFF00000F, so index 15 is looked up. Other values are returned as they are.
    if (Color < 0) {
        return static_cast<int>(GetSysColor(Color & 0xFF));
    }
    return Color;
}

QColor ToQColor(TColor color)
{
    // The two special values are tested before the conversion, as neither is an ordinary colour.
    // clNone becomes fully transparent, while clDefault becomes an invalid QColor, which a caller
    // can tell apart with isValid().
    if (color == clNone) {
        return QColor(Qt::transparent);
    }
    if (color == clDefault) {
        return QColor();
    }
    // The mask drops the top byte, so just the three colour bytes reach the conversion.
    return Gdi::ToQColor(static_cast<COLORREF>(ColorToRGB(color)) & 0xFFFFFF);
}

QFont ToQFont(const TFont& font)
{
    return Gdi::ToQFont(font.LogFont());
}

// Turns a set of format options into the DT_ bits that DrawTextW takes, by testing each enum value
// up to tfComposited. A set that holds the values 2 and 14 gives DT_CENTER | DT_SINGLELINE, which
// is 0x21.
UINT TextFormatFlags(TTextFormat f)
{
    // Indexed by TTextFormats, so the order must match that enum. The last entry is 0 because
    // tfComposited adds no DrawTextW flag.
    static const UINT flags[] = {DT_BOTTOM,       DT_CALCRECT,      DT_CENTER,        DT_EDITCONTROL,
                                 DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_EXPANDTABS,    DT_EXTERNALLEADING,
                                 DT_LEFT,         DT_MODIFYSTRING,  DT_NOCLIP,        DT_NOPREFIX,
                                 DT_RIGHT,        DT_RTLREADING,    DT_SINGLELINE,    DT_TOP,
                                 DT_VCENTER,      DT_WORDBREAK,     DT_HIDEPREFIX,    DT_NOFULLWIDTHCHARBREAK,
                                 DT_PREFIXONLY,   DT_TABSTOP,       DT_WORD_ELLIPSIS, 0};
    UINT result = 0;
    for (int i = 0; i <= tfComposited; ++i) {
        if (f.Contains(static_cast<TTextFormats>(i))) {
            result |= flags[i];
        }
    }
    return result;
}

// ---- Fonts, pens, brushes ------------------------------------------------------------------------

void TGraphicsObject::Changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

TFont::TFont() = default;

TFont::~TFont()
{
    if (handle_) {
        DeleteObject(handle_);
    }
}

void TFont::Assign(TPersistent* Source)
{
    // Copies the properties but not the handle: each font owns its own GDI object and deletes it
    // itself. The fields are set directly, so that a single Changed() at the end drops the old
    // handle and notifies once instead of eight times.
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        if (f == this) {
            return;
        }
        name_ = f->name_;
        height_ = f->height_;
        color_ = f->color_;
        style_ = f->style_;
        charset_ = f->charset_;
        pitch_ = f->pitch_;
        quality_ = f->quality_;
        orientation_ = f->orientation_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

// Deletes the cached GDI font before listeners are told, so that a listener which asks for
// Handle() gets one built from the new properties.
void TFont::Changed()
{
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
    TGraphicsObject::Changed();
}

void TFont::SetName(const UnicodeString& Value)
{
    // An empty name is ignored and the font keeps the one it has.
    if (Value != name_ && !Value.IsEmpty()) {
        name_ = Value;
        Changed();
    }
}

int TFont::Size() const
{
    // Converts pixels at 96 per inch to points at 72 per inch and flips the sign. A height of -16
    // gives 12 points; a positive height gives a negative size.
    return -static_cast<int>(std::lround(height_ * 72.0 / 96.0));
}

void TFont::SetSize(int Value)
{
    // The inverse of Size(), rounded to whole pixels: 10 points are 13.33 pixels, stored as -13,
    // and Size() rounds 9.75 back to 10. In GDI a negative height means the character height
    // without internal leading.
    SetHeight(-static_cast<int>(std::lround(Value * 96.0 / 72.0)));
}

void TFont::SetHeight(int Value)
{
    if (Value != height_) {
        height_ = Value;
        Changed();
    }
}

void TFont::SetColor(TColor Value)
{
    if (Value != color_) {
        color_ = Value;
        // The colour is not part of the GDI font.
        TGraphicsObject::Changed();
    }
}

void TFont::SetStyle(TFontStyles Value)
{
    if (!(Value == style_)) {
        style_ = Value;
        Changed();
    }
}

void TFont::SetCharset(TFontCharset Value)
{
    if (Value != charset_) {
        charset_ = Value;
        Changed();
    }
}

void TFont::SetPitch(TFontPitch Value)
{
    if (Value != pitch_) {
        pitch_ = Value;
        Changed();
    }
}

void TFont::SetQuality(TFontQuality Value)
{
    if (Value != quality_) {
        quality_ = Value;
        Changed();
    }
}

void TFont::SetOrientation(int Value)
{
    if (Value != orientation_) {
        orientation_ = Value;
        Changed();
    }
}

// Describes the font for GDI. Both Handle() and ToQFont go through here, so the GDI font and the
// QFont come from the same description.
LOGFONTW TFont::LogFont() const
{
    LOGFONTW lf{};
    lf.lfHeight = height_;
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = style_.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = style_.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = charset_;
    // Escapement turns the line of text and orientation the single characters; equal values keep
    // the letters upright on the turned line. GDI counts both in tenths of a degree, so 900 runs
    // upwards.
    lf.lfEscapement = orientation_;
    lf.lfOrientation = orientation_;
    // Indexed by TFontQuality, so the order must follow that enum. The last two values share
    // CLEARTYPE_QUALITY.
    static const BYTE qualities[] = {DEFAULT_QUALITY,        DRAFT_QUALITY,       PROOF_QUALITY,
                                     NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, CLEARTYPE_QUALITY,
                                     CLEARTYPE_QUALITY};
    lf.lfQuality = qualities[quality_];
    lf.lfPitchAndFamily =
        pitch_ == fpFixed ? FIXED_PITCH : (pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH);
    // At most 31 characters are copied. The structure was zeroed above, so the last element stays
    // 0 and ends the name even when a longer one is cut.
    int n = std::min(name_.Length(), LF_FACESIZE - 1);
    std::copy(name_.c_str(), name_.c_str() + n, lf.lfFaceName);
    return lf;
}

// Creates the GDI font on first use and keeps it until Changed() or the destructor deletes it. The
// font stays the owner, so a caller should ask again after a property change rather than store the
// handle.
HFONT TFont::Handle()
{
    if (!handle_) {
        LOGFONTW lf = LogFont();
        handle_ = CreateFontIndirectW(&lf);
    }
    return handle_;
}

TPen::~TPen()
{
    if (handle_) {
        DeleteObject(handle_);
    }
}

// Like TFont::Assign, copies the properties, leaves the handle behind and notifies once. Assigning
// a pen to itself does nothing, and a source of another type goes to the base class.
void TPen::Assign(TPersistent* Source)
{
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        if (p != this) {
            color_ = p->color_;
            width_ = p->width_;
            style_ = p->style_;
            mode_ = p->mode_;
            Changed();
        }
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TPen::Changed()
{
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
    TGraphicsObject::Changed();
}

void TPen::SetColor(TColor Value)
{
    if (Value != color_) {
        color_ = Value;
        Changed();
    }
}

void TPen::SetWidth(int Value)
{
    // Negative widths are ignored. Width 0 is accepted, and CreatePen draws it one pixel wide.
    if (Value != width_ && Value >= 0) {
        width_ = Value;
        Changed();
    }
}

void TPen::SetStyle(TPenStyle Value)
{
    if (Value != style_) {
        style_ = Value;
        Changed();
    }
}

void TPen::SetMode(TPenMode Value)
{
    if (Value != mode_) {
        mode_ = Value;
        // The mode is not part of the GDI pen: RequiredState() applies it with SetROP2. The base
        // Changed() is called so that the cached handle survives.
        TGraphicsObject::Changed();
    }
}

HPEN TPen::Handle()
{
    if (!handle_) {
        // Indexed by TPenStyle. The last two styles have no counterpart of their own here and are
        // drawn dotted.
        static const int styles[] = {PS_SOLID, PS_DASH,        PS_DOT, PS_DASHDOT, PS_DASHDOTDOT,
                                     PS_NULL,  PS_INSIDEFRAME, PS_DOT, PS_DOT};
        handle_ = CreatePen(styles[style_], width_, static_cast<COLORREF>(ColorToRGB(color_)));
    }
    return handle_;
}

TBrush::~TBrush()
{
    if (handle_) {
        DeleteObject(handle_);
    }
}

void TBrush::Assign(TPersistent* Source)
{
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        if (b != this) {
            color_ = b->color_;
            style_ = b->style_;
            Changed();
        }
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TBrush::Changed()
{
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
    TGraphicsObject::Changed();
}

void TBrush::SetColor(TColor Value)
{
    // Giving a clear brush a colour also makes it solid, even if the colour is the one it already
    // had; hence the second test. To get a coloured hatch from a clear brush, set the colour first
    // and the style afterwards.
    if (Value != color_ || style_ == bsClear) {
        color_ = Value;
        if (style_ == bsClear) {
            style_ = bsSolid;
        }
        Changed();
    }
}

void TBrush::SetStyle(TBrushStyle Value)
{
    if (Value != style_) {
        style_ = Value;
        Changed();
    }
}

HBRUSH TBrush::Handle()
{
    if (!handle_) {
        COLORREF c = static_cast<COLORREF>(ColorToRGB(color_));
        switch (style_) {
        case bsSolid:
            handle_ = CreateSolidBrush(c);
            break;
        case bsClear: {
            // A null brush paints nothing, so shapes drawn with it show just their outline.
            LOGBRUSH lb{BS_NULL, 0, 0};
            handle_ = CreateBrushIndirect(&lb);
            break;
        }
        default:
            // The remaining styles are hatches. Their distance from bsHorizontal is used as the
            // HS_ code, bsHorizontal itself giving 0 (HS_HORIZONTAL), so the enum must list them
            // in the order of those constants.
            handle_ = CreateHatchBrush(static_cast<int>(style_) - bsHorizontal, c);
            break;
        }
    }
    return handle_;
}

// ---- Canvas --------------------------------------------------------------------------------------

TCanvas::TCanvas() : font_(new TFont), pen_(new TPen), brush_(new TBrush) {}

TCanvas::~TCanvas()
{
    // Runs before the members are destroyed, so the DC is given up while the font, pen and brush
    // that may be selected in it still exist.
    FreeHandle();
}

// Returns the DC, and creates it through CreateHandle() if there is none. A derived canvas
// overrides that method to supply a DC with something to draw on.
HDC TCanvas::Handle()
{
    if (!handle_) {
        CreateHandle();
    }
    return handle_;
}

// Borrows a DC: the caller keeps ownership and must keep it alive until the canvas lets go of it.
// A DC held before is released first; passing the one already held changes nothing.
void TCanvas::SetHandle(HDC Value)
{
    if (Value == handle_) {
        return;
    }
    FreeHandle();
    handle_ = Value;
    ownsHandle_ = false;
}

// Takes over a DC, which FreeHandle() will delete later. The current DC goes first, so Value must
// be a different one. With nullptr the canvas is left without a DC until Handle() creates one.
void TCanvas::SetOwnedHandle(HDC Value)
{
    FreeHandle();
    handle_ = Value;
    ownsHandle_ = Value != nullptr;
}

void TCanvas::FreeHandle()
{
    if (!handle_) {
        return;
    }
    // An owned DC is deleted together with its state. A borrowed one lives on, and GDI objects
    // must not be deleted while a DC has them selected, so stock objects take the place of ours.
    if (ownsHandle_) {
        DeleteDC(handle_);
    } else {
        // Give the caller's DC back without our objects in it.
        SelectObject(handle_, GetStockObject(BLACK_PEN));
        SelectObject(handle_, GetStockObject(WHITE_BRUSH));
        SelectObject(handle_, GetStockObject(DEFAULT_GUI_FONT));
    }
    handle_ = nullptr;
    ownsHandle_ = false;
}

void TCanvas::CreateHandle()
{
    // Not attached to a painter or a bitmap: a DC that measures text and draws nowhere.
    SetOwnedHandle(CreateCompatibleDC(nullptr));
}

void AttachCanvasHandle(TCanvas* canvas, HDC dc)
{
    canvas->SetOwnedHandle(dc);
}

// Points the canvas at a painter through a DC that the canvas owns. The painter is not owned and
// has to outlive the attachment, which DetachCanvas() ends. A null painter detaches as well.
void AttachCanvas(TCanvas* canvas, QPainter* painter)
{
    if (canvas) {
        AttachCanvasHandle(canvas, painter ? Gdi::CreatePainterDC(painter) : nullptr);
    }
}

void DetachCanvas(TCanvas* canvas)
{
    if (canvas) {
        AttachCanvasHandle(canvas, nullptr);
    }
}

// Brings the DC in line with the font, pen and brush. The drawing methods call it each time
// because a property change deletes the cached handle and the next one is a new object the DC does
// not know yet. It also makes sure the DC exists, so they can use handle_ directly afterwards.
void TCanvas::RequiredState()
{
    HDC dc = Handle();
    // Indexed by TPenMode, so the order has to follow that enum.
    static const int rops[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, 4, 14,        5,
                               12,       3,        15,     2,      9,          8, R2_XORPEN, R2_NOTXORPEN};
    SelectObject(dc, font_->Handle());
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(font_->Color())));
    SelectObject(dc, pen_->Handle());
    SetROP2(dc, rops[pen_->Mode()]);
    SelectObject(dc, brush_->Handle());
    SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(brush_->Color())));
    // With a clear brush, the background behind text and in the gaps of dashed lines is left as it
    // is; otherwise it is filled with the brush colour.
    SetBkMode(dc, brush_->Style() == bsClear ? TRANSPARENT : OPAQUE);
}

void TCanvas::Changing()
{
    if (OnChanging) {
        OnChanging(this);
    }
}

void TCanvas::Changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

// The position is kept by the DC, not by the canvas, so it is lost when the DC is replaced.
TPoint TCanvas::PenPos()
{
    POINT p{0, 0};
    GetCurrentPositionEx(Handle(), &p);
    return TPoint(p);
}

void TCanvas::SetPenPos(const TPoint& Value)
{
    MoveToEx(Handle(), Value.x, Value.y, nullptr);
}

TRect TCanvas::ClipRect()
{
    RECT r{0, 0, 0, 0};
    GetClipBox(Handle(), &r);
    return TRect(r);
}

// Measures with the canvas font, which alone is selected here since the pen and brush have no
// effect on the size. It works on a canvas attached to nothing too, thanks to the measuring DC
// from CreateHandle().
TSize TCanvas::TextExtent(const UnicodeString& Text)
{
    HDC dc = Handle();
    SelectObject(dc, font_->Handle());
    SIZE s{0, 0};
    GetTextExtentPoint32W(dc, Text.c_str(), Text.Length(), &s);
    return TSize(s);
}

int TCanvas::TextWidth(const UnicodeString& Text)
{
    return TextExtent(Text).cx;
}

int TCanvas::TextHeight(const UnicodeString& Text)
{
    return TextExtent(Text).cy;
}

void TCanvas::TextOut(int X, int Y, const UnicodeString& Text)
{
    Changing();
    RequiredState();
    ExtTextOutW(handle_, X, Y, 0, nullptr, Text.c_str(), static_cast<UINT>(Text.Length()), nullptr);
    // Leaves the pen position at the end of the text, so output can continue there: text 35 wide
    // drawn at X = 10 moves it to 45.
    MoveToEx(handle_, X + TextWidth(Text), Y, nullptr);
    Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const UnicodeString& Text)
{
    Changing();
    RequiredState();
    // The text is clipped to Rect. Unless the brush is clear, the whole of Rect is filled with the
    // background colour first.
    UINT options = ETO_CLIPPED | (brush_->Style() != bsClear ? ETO_OPAQUE : 0);
    ExtTextOutW(handle_, X, Y, options, &Rect, Text.c_str(), static_cast<UINT>(Text.Length()), nullptr);
    Changed();
}

void TCanvas::TextRect(TRect& Rect, UnicodeString& Text, TTextFormat TextFormat)
{
    // The const reference selects the overload below; passing Text itself would call this same
    // method again without end.
    const UnicodeString& constText = Text;
    TextRect(Rect, constText, TextFormat);
}

void TCanvas::TextRect(TRect& Rect, const UnicodeString& Text, TTextFormat TextFormat)
{
    UINT flags = TextFormatFlags(TextFormat);
    // With DT_CALCRECT, DrawTextW just adjusts Rect to the size of the text and paints nothing, so
    // no change events are raised.
    if (!(flags & DT_CALCRECT)) {
        Changing();
    }
    RequiredState();
    DrawTextW(handle_, Text.c_str(), Text.Length(), &Rect, flags);
    if (!(flags & DT_CALCRECT)) {
        Changed();
    }
}

void TCanvas::FillRect(const TRect& Rect)
{
    Changing();
    RequiredState();
    ::FillRect(handle_, &Rect, brush_->Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& Rect)
{
    Changing();
    RequiredState();
    ::FrameRect(handle_, &Rect, brush_->Handle());
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    Changing();
    RequiredState();
    ::Rectangle(handle_, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    Changing();
    RequiredState();
    ::RoundRect(handle_, X1, Y1, X2, Y2, X3, Y3);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    Changing();
    RequiredState();
    ::Ellipse(handle_, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::MoveTo(int X, int Y)
{
    MoveToEx(Handle(), X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y)
{
    Changing();
    RequiredState();
    ::LineTo(handle_, X, Y);
    Changed();
}

// Points_Size is the index of the last point, not the number of points: for three points it is 2,
// and 3 is passed to GDI. Values below 1 mean fewer than two points and draw nothing.
void TCanvas::Polyline(const TPoint* Points, int Points_Size)
{
    if (!Points || Points_Size < 1) {
        return;
    }
    Changing();
    RequiredState();
    ::Polyline(handle_, Points, Points_Size + 1);
    Changed();
}

// Draws separate segments, where Count is the number of segments and Points holds two points for
// each. Count = 3 reads six points and joins 0-1, 2-3 and 4-5, in one GDI call and with one pair
// of events.
void TCanvas::Lines(const TPoint* Points, int Count)
{
    if (!Points || Count < 1) {
        return;
    }
    static_assert(sizeof(TPoint) == sizeof(POINT), "a TPoint array is a POINT array");
    const std::vector<DWORD> counts(static_cast<size_t>(Count), 2);
    Changing();
    RequiredState();
    ::PolyPolyline(handle_, Points, counts.data(), static_cast<DWORD>(Count));
    Changed();
}

// Takes the index of the last point, as Polyline does. GDI closes the figure from the last point
// to the first, so the first need not be repeated.
void TCanvas::Polygon(const TPoint* Points, int Points_Size)
{
    if (!Points || Points_Size < 1) {
        return;
    }
    Changing();
    RequiredState();
    ::Polygon(handle_, Points, Points_Size + 1);
    Changed();
}

// Draws the graphic at its own size. A null or empty one is skipped before Changing(), so
// listeners hear nothing about it. The graphic does its own painting and RequiredState() is not
// called here.
void TCanvas::Draw(int X, int Y, TGraphic* Graphic)
{
    if (!Graphic || Graphic->Empty()) {
        return;
    }
    Changing();
    Graphic->Draw(this, TRect(X, Y, X + Graphic->Width(), Y + Graphic->Height()));
    Changed();
}

// As above, but blended with an opacity from 0 (invisible) to 255 (the graphic's full strength).
void TCanvas::Draw(int X, int Y, TGraphic* Graphic, uint8_t Opacity)
{
    if (!Graphic || Graphic->Empty()) {
        return;
    }
    Changing();
    Graphic->DrawTransparent(this, TRect(X, Y, X + Graphic->Width(), Y + Graphic->Height()), Opacity);
    Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic)
{
    if (!Graphic || Graphic->Empty()) {
        return;
    }
    Changing();
    Graphic->Draw(this, Rect);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source)
{
    if (!Canvas) {
        return;
    }
    Changing();
    RequiredState();
    // Stretches when the two rectangles differ in size; copyMode_ says how source and destination
    // pixels are combined.
    StretchBlt(handle_, Dest.left, Dest.top, Dest.Width(), Dest.Height(), Canvas->Handle(), Source.left,
               Source.top, Source.Width(), Source.Height(), copyMode_);
    Changed();
}

TColor TCanvas::Pixels(int X, int Y)
{
    COLORREF c = GetPixel(Handle(), X, Y);
    return c == CLR_INVALID ? static_cast<TColor>(CLR_INVALID) : static_cast<TColor>(c);
}

void TCanvas::SetPixels(int X, int Y, TColor Value)
{
    Changing();
    SetPixel(Handle(), X, Y, static_cast<COLORREF>(ColorToRGB(Value)));
    Changed();
}

// The counter is changed just while the lock is held: raised after locking here and in TryLock(),
// lowered before unlocking. Each Lock() or successful TryLock() needs its own Unlock().
void TCanvas::Lock()
{
    lock_.lock();
    ++lockCount_;
}

void TCanvas::Unlock()
{
    --lockCount_;
    lock_.unlock();
}

bool TCanvas::TryLock()
{
    if (!lock_.try_lock()) {
        return false;
    }
    ++lockCount_;
    return true;
}

// Blends an image onto the canvas, stretched to rect, by way of a temporary bitmap and DC. The
// canvas events are not raised here, so a caller who needs them has to do that.
void DrawPremultiplied(TCanvas* canvas, const TRect& rect, const QImage& image, uint8_t opacity)
{
    if (!canvas || image.isNull()) {
        return;
    }
    HBITMAP bm = Gdi::BitmapFromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, bm);
    // AC_SRC_ALPHA expects colours already multiplied by their alpha, hence the conversion above.
    // The opacity scales the alpha of each pixel further.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
    AlphaBlend(canvas->Handle(), rect.left, rect.top, rect.Width(), rect.Height(), src, 0, 0, image.width(),
               image.height(), bf);
    // The bitmap must leave the DC before it is deleted, since GDI does not delete a selected
    // bitmap. So the old one is put back first, then the DC goes, then the bitmap.
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(bm);
}

// ---- Graphics ------------------------------------------------------------------------------------

TGraphic::~TGraphic() = default;

void TGraphic::SetSize(int AWidth, int AHeight)
{
    SetWidth(AWidth);
    SetHeight(AHeight);
}

void TGraphic::SetTransparent(bool Value)
{
    if (Value != transparent_) {
        transparent_ = Value;
        Changed();
    }
}

// Setting true counts as a change and notifies listeners; setting false just clears the mark, for
// example after saving.
void TGraphic::SetModified(bool Value)
{
    if (Value) {
        Changed();
    } else {
        modified_ = false;
    }
}

void TGraphic::Changed()
{
    modified_ = true;
    if (OnChange) {
        OnChange(this);
    }
}

void TGraphic::LoadFromFile(const UnicodeString& FileName)
{
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const UnicodeString& FileName)
{
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TGraphic::LoadFromClipboardFormat(uint16_t, HANDLE, HPALETTE)
{
    throw EInvalidGraphic(u"Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(uint16_t&, HANDLE&, HPALETTE&)
{
    throw EInvalidGraphic(u"Unsupported clipboard format");
}

void TGraphic::SetPalette(HPALETTE) {}

// The general way to draw with an opacity, for a graphic that knows only how to draw itself
// normally. Its Draw() fills a temporary bitmap, which is then blended as a whole.
void TGraphic::DrawTransparent(TCanvas* ACanvas, const TRect& Rect, uint8_t Opacity)
{
    // Draw onto a transparent 32-bit picture, then blend that with the opacity.
    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    picture.SetSize(Width(), Height());
    // SetSize() filled the picture with opaque white. Zeroing it makes the parts that the graphic
    // leaves untouched transparent.
    Gdi::ImageOf(picture.Handle())->fill(0);
    picture.Canvas()->Draw(0, 0, this);
    // Set after drawing, when the pixels are premultiplied already; this step does not convert
    // them. It also keeps the next call from coming back here, since TBitmap uses this method just
    // for bitmaps whose alpha is ignored.
    picture.SetAlphaFormat(afPremultiplied);
    static_cast<TGraphic&>(picture).DrawTransparent(ACanvas, Rect, Opacity);
}

// ---- TBitmap -------------------------------------------------------------------------------------

class TBitmapCanvas : public TCanvas
{
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    // Moves an existing DC over to another bitmap. Without a DC there is nothing to do, because
    // CreateHandle() selects whichever bitmap is current when it runs.
    void Reselect(HBITMAP bitmap)
    {
        if (HandleAllocated()) {
            SelectObject(Handle(), bitmap);
        }
    }

protected:
    void CreateHandle() override
    {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap_->Handle());
        SetOwnedHandle(dc);
    }

private:
    TBitmap* bitmap_;
};

namespace {

// Copies raw pixels (see Gdi::PictureOf) into the picture of a bitmap, top-left aligned.
void PutPicture(HBITMAP target, const QImage& raw)
{
    QImage* image = Gdi::ImageOf(target);
    if (!image || image->isNull() || raw.isNull()) {
        return;
    }
    QPainter p(image);
    if (Gdi::IsBottomUp(target)) {
        p.setTransform(QTransform(1, 0, 0, -1, 0, image->height()));
    }
    // Source mode replaces pixels, alpha included, instead of blending them with what is there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (image->format() == QImage::Format_ARGB32_Premultiplied) {
        p.drawImage(0, 0, raw);
    } else {
        // A target without alpha gets a copy with alpha 255, so that a zero alpha byte in raw
        // cannot affect the colours. The copy also keeps the caller's image unchanged.
        QImage opaque = raw.copy();
        for (int y = 0; y < opaque.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            for (int x = 0; x < opaque.width(); ++x) {
                line[x] |= 0xFF000000u;
            }
        }
        p.drawImage(0, 0, opaque);
    }
}

// Gives the bits in which a format is stored, which need not match its name: pf1bit, pf4bit,
// pf8bit and pfDevice pictures are kept with 32 bits per pixel, and pf15bit with 16.
int BitsOf(TPixelFormat f)
{
    switch (f) {
    case pf24bit:
        return 24;
    case pf15bit:
    case pf16bit:
        return 16;
    default:
        return 32;
    }
}

// Applies op in place to each pixel of a 32-bit bitmap. Other formats have no alpha byte to work
// on and are left alone.
void ForEachPixel(HBITMAP bitmap, void (*op)(QRgb&))
{
    QImage* image = Gdi::ImageOf(bitmap);
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied) {
        return;
    }
    for (int y = 0; y < image->height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            op(line[x]);
        }
    }
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight)
{
    SetSize(AWidth, AHeight);
}

TBitmap::~TBitmap()
{
    // The canvas goes first, because its DC still has the bitmap selected and GDI would refuse to
    // delete it.
    canvas_.reset();
    if (handle_) {
        DeleteObject(handle_);
    }
}

TCanvas* TBitmap::Canvas()
{
    if (!canvas_) {
        canvas_ = std::make_unique<TBitmapCanvas>(this);
    }
    return canvas_.get();
}

// Makes a new bitmap that the caller owns. Negative sizes count as 0, and failure is reported by
// an exception, so the result is not null.
HBITMAP TBitmap::MakeBitmap(int width, int height, TPixelFormat format) const
{
    int bpp = BitsOf(format);
    HBITMAP b = CreateBitmap(std::max(0, width), std::max(0, height), 1, static_cast<UINT>(bpp), nullptr);
    if (!b) {
        throw EOutOfMemory(u"Out of system resources");
    }
    return b;
}

// Creates a 0 x 0 bitmap if there is none, so the result can be selected into a DC. The bitmap
// remains the owner; ReleaseHandle() is the way to take the handle out.
HBITMAP TBitmap::Handle()
{
    if (!handle_) {
        handle_ = MakeBitmap(0, 0, pixelFormat_);
    }
    return handle_;
}

// Makes the given bitmap the current one and owns it from here on. The canvas DC is moved to it
// before the old bitmap is deleted, as that one is still selected until then. Nothing of the old
// picture is carried over: callers who want to keep pixels copy them into the new bitmap first.
void TBitmap::Replace(HBITMAP bitmap)
{
    HBITMAP old = handle_;
    handle_ = bitmap;
    emptyWidth_ = emptyHeight_ = 0;
    if (canvas_) {
        canvas_->Reselect(Handle());
    }
    if (old && old != bitmap) {
        DeleteObject(old);
    }
    Changed();
}

// Takes ownership of Value and works out the pixel format from it. The picture previously held is
// deleted.
void TBitmap::SetHandle(HBITMAP Value)
{
    if (Value == handle_) {
        return;
    }
    int bpp = Gdi::BitsPerPixel(Value);
    BITMAP info{};
    DIBSECTION ds{};
    // GetObjectW fills a whole DIBSECTION just for a DIB section and returns a smaller size for
    // other bitmaps. That tells pf32bit from pfDevice below.
    bool dib = GetObjectW(Value, sizeof ds, &ds) == static_cast<int>(sizeof ds);
    (void)info;
    pixelFormat_ = bpp == 24 ? pf24bit : (bpp == 16 ? pf16bit : (dib ? pf32bit : pfDevice));
    Replace(Value);
}

// Gives the handle to the caller, who must delete it. The canvas DC is freed first so that the
// bitmap is not selected anywhere. Afterwards this bitmap is empty, with size 0 x 0, and can be
// used again.
HBITMAP TBitmap::ReleaseHandle()
{
    if (canvas_) {
        canvas_->FreeHandle();
    }
    HBITMAP h = handle_;
    handle_ = nullptr;
    emptyWidth_ = emptyHeight_ = 0;
    return h;
}

// Keeps the existing picture at the top left, cuts what no longer fits and fills new area with the
// brush colour. Negative sizes count as 0, and an unchanged size keeps the same bitmap.
void TBitmap::SetSize(int AWidth, int AHeight)
{
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (handle_ && GetWidth() == AWidth && GetHeight() == AHeight) {
        return;
    }
    HBITMAP fresh = MakeBitmap(AWidth, AHeight, pixelFormat_);
    // New pixels take the canvas's brush colour (white unless changed).
    if (QImage* image = Gdi::ImageOf(fresh); image && !image->isNull()) {
        int rgb = ColorToRGB(canvas_ ? canvas_->Brush()->Color() : clWhite);
        image->fill(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    }
    if (handle_) {
        PutPicture(fresh, Gdi::PictureOf(handle_));
    }
    Replace(fresh);
    // A bitmap with no pixels cannot hold its size, so it is remembered here: after SetSize(0, 20)
    // Height still reports 20. This has to follow Replace(), which resets both values.
    if (AWidth == 0 || AHeight == 0) {
        emptyWidth_ = AWidth;
        emptyHeight_ = AHeight;
    }
}

void TBitmap::SetPixelFormat(TPixelFormat Value)
{
    if (Value == pixelFormat_) {
        return;
    }
    int w = GetWidth(), h = GetHeight();
    // Compares stored bits, not names. Going from pf32bit to pf8bit keeps the same 32-bit pixels
    // and records just the new format, without a change event; going to pf24bit copies the picture
    // into a new bitmap.
    bool changesBits = BitsOf(Value) != (handle_ ? Gdi::BitsPerPixel(handle_) : BitsOf(pixelFormat_));
    pixelFormat_ = Value;
    if (changesBits || !handle_) {
        HBITMAP fresh = MakeBitmap(w, h, Value);
        if (handle_) {
            PutPicture(fresh, Gdi::PictureOf(handle_));
        }
        Replace(fresh);
    }
}

// Changes what the alpha bytes mean. The stored pixels are premultiplied under both afDefined and
// afPremultiplied, so they are converted just between afIgnored and afDefined. From afIgnored to
// afPremultiplied they are taken to be premultiplied already. For example, red 200 with alpha 128
// is stored as about 100 after switching to afDefined.
void TBitmap::SetAlphaFormat(TAlphaFormat Value)
{
    if (Value == alphaFormat_) {
        return;
    }
    if (handle_ && Gdi::BitsPerPixel(handle_) == 32) {
        if (alphaFormat_ == afIgnored && Value == afDefined) {
            ForEachPixel(handle_, [](QRgb& p) { p = qPremultiply(p); });
        } else if (alphaFormat_ == afDefined && Value == afIgnored) {
            ForEachPixel(handle_, [](QRgb& p) { p = qUnpremultiply(p); });
        }
    }
    alphaFormat_ = Value;
    Changed();
}

void* TBitmap::ScanLine(int Row)
{
    QImage* image = Gdi::ImageOf(Handle());
    if (!image || Row < 0 || Row >= image->height()) {
        throw EInvalidGraphicOperation(u"Scan line index out of range");
    }
    return image->scanLine(Gdi::IsBottomUp(handle_) ? image->height() - 1 - Row : Row);
}

TColor TBitmap::TransparentColor()
{
    if (transparentMode_ == tmFixed && transparentColor_ != clDefault) {
        return transparentColor_;
    }
    if (GetEmpty()) {
        return clDefault;
    }
    // In automatic mode the bottom left pixel decides, so a bitmap 10 high reads (0, 9). The same
    // happens in fixed mode while the colour is clDefault.
    return Canvas()->Pixels(0, GetHeight() - 1);
}

void TBitmap::SetTransparentColor(TColor Value)
{
    transparentColor_ = Value;
    // Colour and mode are kept in step: clDefault switches back to automatic, another colour to
    // fixed.
    transparentMode_ = Value == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value)
{
    if (Value != transparentMode_) {
        transparentMode_ = Value;
        if (Value == tmAuto) {
            transparentColor_ = clDefault;
        }
        Changed();
    }
}

bool TBitmap::GetEmpty()
{
    return !handle_ || GetWidth() == 0 || GetHeight() == 0;
}

int TBitmap::GetWidth()
{
    // The size is taken from the pixels when there are some, otherwise from the value that
    // SetSize() remembered.
    QImage* image = handle_ ? Gdi::ImageOf(handle_) : nullptr;
    return image && !image->isNull() ? image->width() : emptyWidth_;
}

int TBitmap::GetHeight()
{
    QImage* image = handle_ ? Gdi::ImageOf(handle_) : nullptr;
    return image && !image->isNull() ? image->height() : emptyHeight_;
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (GetEmpty() || !ACanvas) {
        return;
    }
    HDC src = Canvas()->Handle();
    HDC dst = ACanvas->Handle();
    const int w = GetWidth(), h = GetHeight();
    // Alpha comes first, then the transparent colour, then a plain copy. The canvas's copy mode
    // therefore applies just to a bitmap that uses neither alpha nor a transparent colour.
    if (alphaFormat_ != afIgnored && Gdi::BitsPerPixel(handle_) == 32) {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dst, Rect.left, Rect.top, Rect.Width(), Rect.Height(), src, 0, 0, w, h, bf);
    } else if (Transparent()) {
        TransparentBlt(dst, Rect.left, Rect.top, Rect.Width(), Rect.Height(), src, 0, 0, w, h,
                       static_cast<UINT>(ColorToRGB(TransparentColor())) & 0xFFFFFF);
    } else {
        StretchBlt(dst, Rect.left, Rect.top, Rect.Width(), Rect.Height(), src, 0, 0, w, h,
                   ACanvas->CopyMode());
    }
}

void TBitmap::DrawTransparent(TCanvas* ACanvas, const TRect& Rect, uint8_t Opacity)
{
    if (GetEmpty() || !ACanvas) {
        return;
    }
    // AlphaBlend cannot leave out a transparent colour. The base class draws the bitmap normally
    // onto a transparent picture first, which drops that colour, and blends the result.
    if (Transparent() && alphaFormat_ == afIgnored) {
        TGraphic::DrawTransparent(ACanvas, Rect, Opacity);
        return;
    }
    // Pixel alpha counts just when the bitmap declares it; otherwise Opacity alone applies to the
    // whole rectangle.
    bool alpha = alphaFormat_ != afIgnored && Gdi::BitsPerPixel(handle_) == 32;
    BLENDFUNCTION bf{AC_SRC_OVER, 0, Opacity, static_cast<BYTE>(alpha ? AC_SRC_ALPHA : 0)};
    AlphaBlend(ACanvas->Handle(), Rect.left, Rect.top, Rect.Width(), Rect.Height(), Canvas()->Handle(), 0, 0,
               GetWidth(), GetHeight(), bf);
}

// Copies format, transparency settings and pixels, so the two bitmaps share no memory afterwards.
// A null source empties the bitmap but keeps its pixel format. Sources that are not a TBitmap go
// to the base class.
void TBitmap::Assign(TPersistent* Source)
{
    if (!Source) {
        Replace(MakeBitmap(0, 0, pixelFormat_));
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this) {
            return;
        }
        pixelFormat_ = b->pixelFormat_;
        alphaFormat_ = b->alphaFormat_;
        transparentColor_ = b->transparentColor_;
        transparentMode_ = b->transparentMode_;
        // The copy is complete before Replace() deletes the old pixels and updates the canvas DC.
        HBITMAP fresh = MakeBitmap(b->GetWidth(), b->GetHeight(), pixelFormat_);
        if (b->handle_) {
            PutPicture(fresh, Gdi::PictureOf(b->handle_));
        }
        SetTransparent(b->Transparent());
        Replace(fresh);
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::AssignTo(TPersistent* Dest)
{
    TGraphic::AssignTo(Dest);
}

// Returns a copy of the picture: ARGB32 if the bitmap uses its alpha, otherwise RGB32 with alpha
// bytes of 255. A null or empty bitmap gives a null image.
QImage ToQImage(TBitmap* bitmap)
{
    if (!bitmap || bitmap->Empty()) {
        return QImage();
    }
    const HBITMAP handle = bitmap->Handle();
    const bool alpha = bitmap->AlphaFormat() != afIgnored && Gdi::BitsPerPixel(handle) == 32;
    const QImage* stored = Gdi::ImageOf(handle);
    if (!alpha && stored && !Gdi::IsBottomUp(handle) && !stored->isNull() &&
        stored->format() == QImage::Format_ARGB32_Premultiplied) {
        // The common case, an opaque top-down 32-bit picture: one pass from the stored pixels
        // into the result, the alpha bytes set on the way.
        const int w = stored->width(), h = stored->height();
        QImage out(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(stored->constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                to[x] = from[x] | 0xFF000000u;
            }
        }
        return out;
    }
    // Reached by bitmaps with alpha, bottom-up ones and those not stored with 32 bits.
    QImage raw = Gdi::PictureOf(handle);
    if (alpha) {
        return raw.convertToFormat(QImage::Format_ARGB32);
    }
    // Opaque pixels: premultiplied with alpha 255 are the same bytes as RGB32, so the picture is
    // taken over as it is instead of converted into a second copy.
    const int w = raw.width(), h = raw.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(raw.scanLine(y));
        for (int x = 0; x < w; ++x) {
            line[x] |= 0xFF000000u;
        }
    }
    if (raw.format() == QImage::Format_ARGB32_Premultiplied || raw.format() == QImage::Format_ARGB32) {
        raw.reinterpretAsFormat(QImage::Format_RGB32);
        return raw;
    }
    return raw.convertToFormat(QImage::Format_RGB32);
}

namespace {

// Sets the alpha byte of count pixels to 255, four pixels to an operation: a control's picture is
// made opaque this way after every paint, and one pixel at a time that cost a sixth of a tree
// view's paint.
void SetOpaque(QRgb* pixels, qsizetype count)
{
    using Four = uint32_t __attribute__((vector_size(16)));
    const Four alpha = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    qsizetype i = 0;
    for (; i + 4 <= count; i += 4) {
        Four v;
        // memcpy moves the four pixels because the address need not be a multiple of 16, which
        // direct access through the vector type would require.
        std::memcpy(&v, pixels + i, sizeof v);
        v |= alpha;
        std::memcpy(pixels + i, &v, sizeof v);
    }
    // The one to three pixels left over: with a count of 10, the loop above handles 8 and this one
    // 2.
    for (; i < count; ++i) {
        pixels[i] |= 0xFF000000u;
    }
}

// Whether the bitmap can be painted on again as a fresh width x height TBitmap: 32 bits in
// memory of its own (not a DIB section, whose memory was handed out), top row first.
bool ReusablePaintBitmap(HBITMAP bitmap, int width, int height)
{
    const QImage* image = bitmap ? Gdi::ImageOf(bitmap) : nullptr;
    DIBSECTION ds{};
    return image && image->width() == width && image->height() == height &&
           image->format() == QImage::Format_ARGB32_Premultiplied && Gdi::BitsPerPixel(bitmap) == 32 &&
           !Gdi::IsBottomUp(bitmap) && GetObjectW(bitmap, sizeof ds, &ds) != static_cast<int>(sizeof ds);
}

} // namespace

// Readies bitmap for a paint of the given size, using the memory that FinishPaintBitmap() left in
// spare when it fits exactly. The caller keeps spare between paints and in the end frees it with
// DeletePaintBitmap().
void PreparePaintBitmap(TBitmap* bitmap, int width, int height, HBITMAP& spare)
{
    if (!bitmap) {
        return;
    }
    if (ReusablePaintBitmap(spare, width, height)) {
        // The white TBitmap(width, height) fills a new bitmap with.
        Gdi::ImageOf(spare)->fill(QColor(255, 255, 255));
        // Ownership moves to the bitmap. Clearing spare in the same step prevents the handle from
        // being deleted twice.
        bitmap->SetHandle(std::exchange(spare, nullptr));
        return;
    }
    // A spare of the wrong size or kind is freed, and SetSize() makes new pixels instead.
    DeletePaintBitmap(spare);
    bitmap->SetSize(width, height);
}

// Ends a paint begun with PreparePaintBitmap() and returns the result as premultiplied ARGB32. On
// the fast path the bitmap gives up its handle to spare and is empty afterwards; on the slower
// path it keeps its picture and spare is unchanged.
QImage FinishPaintBitmap(TBitmap* bitmap, HBITMAP& spare)
{
    if (!bitmap || bitmap->Empty()) {
        return QImage();
    }
    const HBITMAP handle = bitmap->Handle();
    QImage* stored = Gdi::ImageOf(handle);
    if (bitmap->AlphaFormat() == afIgnored && stored &&
        ReusablePaintBitmap(handle, stored->width(), stored->height())) {
        // Opaque: the alpha bytes set to 255 where they lie (as ToQImage does in its copy), and
        // the picture shared rather than copied.
        // 32-bit rows have no padding: the pixels are one run.
        SetOpaque(reinterpret_cast<QRgb*>(stored->bits()),
                  stored->sizeInBytes() / static_cast<qsizetype>(sizeof(QRgb)));
        QImage image = *stored;
        // A paint inside this paint (the same control asked for its picture again) kept its own
        // memory already; one spare is enough.
        DeletePaintBitmap(spare);
        spare = bitmap->ReleaseHandle();
        return image;
    }
    QImage image = ToQImage(bitmap);
    if (image.isNull()) {
        return QImage();
    }
    // An opaque picture (RGB32: every alpha byte 255) is already premultiplied.
    if (image.format() == QImage::Format_RGB32) {
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return image;
}

void DeletePaintBitmap(HBITMAP& spare)
{
    if (spare) {
        DeleteObject(spare);
        spare = nullptr;
    }
}

// Replaces the bitmap's picture with a copy of image: 32-bit premultiplied if it has an alpha
// channel, otherwise 24-bit. A null image empties the bitmap.
void AssignQImage(TBitmap* bitmap, const QImage& image)
{
    if (!bitmap) {
        return;
    }
    if (image.isNull()) {
        bitmap->Assign(nullptr);
        return;
    }
    if (image.hasAlphaChannel()) {
        // Resetting the alpha format before the pixels are exchanged means that the later switch
        // to afPremultiplied converts nothing. The new pixels are premultiplied already, and doing
        // it again would darken them.
        bitmap->SetAlphaFormat(afIgnored);
        bitmap->SetHandle(Gdi::BitmapFromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
        bitmap->SetPixelFormat(pf32bit);
        bitmap->SetAlphaFormat(afPremultiplied);
    } else {
        bitmap->SetAlphaFormat(afIgnored);
        bitmap->SetHandle(Gdi::BitmapFromImage(image.convertToFormat(QImage::Format_BGR888)));
    }
}

// Windows bitmap files.

namespace {

// Reads from the current position until the stream returns nothing more or an error, in steps of
// 64 KB, so the stream need not know its length.
std::vector<uint8_t> ReadRest(TStream* stream)
{
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    while (true) {
        int n = stream->Read(chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    return data;
}

} // namespace

// Checks the headers against the data before using them, and builds the new bitmap apart from the
// old one. If something is wrong it throws and the previous picture stays as it was.
void TBitmap::LoadFromStream(TStream* Stream)
{
    if (!Stream) {
        return;
    }
    const std::vector<uint8_t> data = ReadRest(Stream);
    const UnicodeString invalid = u"Bitmap image is not valid";
    // Both headers together take 54 bytes; with fewer, the copies below would read past the end.
    if (data.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || data[0] != 'B' ||
        data[1] != 'M') {
        throw EInvalidGraphic(invalid);
    }
    BITMAPFILEHEADER file;
    // The headers are copied out because data has no suitable alignment for them, the second one
    // starting at byte 14.
    std::memcpy(&file, data.data(), sizeof file);
    BITMAPINFOHEADER header;
    std::memcpy(&header, data.data() + sizeof file, sizeof header);
    const int64_t width = header.biWidth;
    // A negative height marks a file whose top row comes first. Widening before abs() keeps the
    // smallest 32-bit value from overflowing.
    const int64_t height = std::abs(static_cast<int64_t>(header.biHeight));
    const int bpp = header.biBitCount;
    // The limits keep the later arithmetic and the allocation in bounds. The product may reach
    // 2^26 pixels, so 8192 x 8192 is accepted and 8192 x 8193 is not.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > 1024 || width <= 0 || height <= 0 ||
        width > 32767 || height > 32767 || width * height > (1 << 26) ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) ||
        (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS)) {
        throw EInvalidGraphic(invalid);
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16.
    const int64_t stride = ((width * bpp + 31) / 32) * 4;
    // End of the headers, colour masks and colour table. An 8-bit file with biClrUsed 0 has 256
    // entries of 4 bytes, which gives 14 + 40 + 1024 = 1078. A larger biClrUsed is cut to what the
    // bit depth can address.
    const size_t infoEnd =
        sizeof file + header.biSize + (header.biCompression == BI_BITFIELDS && header.biSize == 40 ? 12 : 0) +
        (bpp <= 8 ? 4u * (header.biClrUsed ? std::min<DWORD>(header.biClrUsed, 1u << bpp) : (1u << bpp)) : 0);
    // The pixels must start after the colour table and fit into the data. The offset is compared
    // with the size before the subtraction, which is unsigned and would wrap round otherwise.
    if (infoEnd > data.size() || file.bfOffBits < infoEnd - 0 || file.bfOffBits > data.size() ||
        static_cast<int64_t>(data.size() - file.bfOffBits) < stride * height) {
        throw EInvalidGraphic(invalid);
    }
    TPixelFormat format =
        bpp == 24 ? pf24bit
                  : (bpp == 32 ? pf32bit
                               : (bpp == 16 ? pf16bit : (bpp == 8 ? pf8bit : (bpp == 4 ? pf4bit : pf1bit))));
    HBITMAP fresh = MakeBitmap(static_cast<int>(width), static_cast<int>(height), format);
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(data.data() + sizeof file);
    if (SetDIBits(nullptr, fresh, 0, static_cast<UINT>(height), data.data() + file.bfOffBits, bmi,
                  DIB_RGB_COLORS) <= 0) {
        DeleteObject(fresh);
        throw EInvalidGraphic(invalid);
    }
    // Set directly rather than through SetAlphaFormat(), which would convert the old pixels just
    // before they are thrown away and raise an extra event.
    alphaFormat_ = afIgnored;
    pixelFormat_ = format;
    Replace(fresh);
}

void TBitmap::SaveToStream(TStream* Stream)
{
    if (!Stream) {
        return;
    }
    const int w = GetWidth(), h = GetHeight();
    // Written with 32 bits just if the pixels are stored that way and the format is not pf24bit. A
    // 16-bit bitmap is therefore saved with 24.
    const int bpp = pixelFormat_ == pf24bit || Gdi::BitsPerPixel(Handle()) != 32 ? 24 : 32;
    const int stride = ((w * bpp + 31) / 32) * 4;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A positive height asks GetDIBits for the bottom row first, the usual order in a bitmap file.
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = static_cast<DWORD>(stride * h);
    bmi.bmiHeader.biXPelsPerMeter = 3780;
    bmi.bmiHeader.biYPelsPerMeter = 3780;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * h);
    if (h > 0 && w > 0) {
        GetDIBits(nullptr, Handle(), 0, static_cast<UINT>(h), bits.data(), &bmi, DIB_RGB_COLORS);
    }
    BITMAPFILEHEADER file{};
    // Stored low byte first, this puts the letters B and M in front, which LoadFromStream() looks
    // for.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    // For 5 x 2 pixels at 24 bits, the rows take 2 x 16 bytes and the file 54 + 32 = 86. An empty
    // bitmap is written as the two headers alone.
    file.bfSize = static_cast<DWORD>(file.bfOffBits + bits.size());
    Stream->WriteBuffer(&file, sizeof file);
    Stream->WriteBuffer(&bmi.bmiHeader, sizeof bmi.bmiHeader);
    if (!bits.empty()) {
        Stream->WriteBuffer(bits.data(), static_cast<int>(bits.size()));
    }
}

// ---- TIcon ---------------------------------------------------------------------------------------

TIcon::TIcon() : image_(new TBitmap) {}

TIcon::~TIcon() = default;

void TIcon::Assign(TPersistent* Source)
{
    if (auto* icon = dynamic_cast<TIcon*>(Source)) {
        if (icon != this) {
            image_->Assign(icon->image_.get());
            Changed();
        }
        return;
    }
    TGraphic::Assign(Source);
}

void TIcon::AssignTo(TPersistent* Dest)
{
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        b->Assign(image_.get());
        return;
    }
    TGraphic::AssignTo(Dest);
}

// Keeps one image out of those the icon file holds: the one with the most pixels, or the first of
// them if several are equal. With 16 x 16 and 32 x 32 in the file, the second is kept.
void TIcon::LoadFromStream(TStream* Stream)
{
    std::vector<uint8_t> data = ReadRest(Stream);
    QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    // The maximum makes sure one read is tried even if the reader reports a count of 0. The first
    // image needs no jump, as the reader starts there.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) {
            break;
        }
        QImage img = reader.read();
        if (!img.isNull() && img.width() * img.height() > best.width() * best.height()) {
            best = img;
        }
    }
    if (best.isNull()) {
        throw EInvalidGraphic(u"Icon image is not valid");
    }
    // ARGB32 has an alpha channel, so AssignQImage() takes its 32-bit branch even for an image
    // that came without one.
    AssignQImage(image_.get(), best.convertToFormat(QImage::Format_ARGB32));
    Changed();
}

void TIcon::SaveToStream(TStream* Stream)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    if (!writer.write(ToQImage(image_.get()))) {
        throw EInvalidGraphic(u"Icon image is not valid");
    }
    Stream->WriteBuffer(bytes.constData(), static_cast<int>(bytes.size()));
}

// Returns a new, independent bitmap that the caller must delete.
TBitmap* TIcon::ToBitmap()
{
    auto* b = new TBitmap;
    b->Assign(image_.get());
    return b;
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    ACanvas->StretchDraw(Rect, image_.get());
}
bool TIcon::GetEmpty()
{
    return image_->Empty();
}
int TIcon::GetWidth()
{
    return image_->Width();
}
int TIcon::GetHeight()
{
    return image_->Height();
}
void TIcon::SetWidthValue(int)
{
    // The size of an icon comes from its image, so it changes just by loading or assigning another
    // one.
    throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
}
void TIcon::SetHeightValue(int)
{
    throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
}

// ---- TPicture ------------------------------------------------------------------------------------

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

// Becomes the owner of graphic and deletes the one held before, so pointers obtained earlier from
// Bitmap() or Icon() end here. The event is hooked up after loading or copying is done, so the
// picture reports that work as one change. The callback holds this, which is fine as long as the
// graphic lives no longer than the picture.
void TPicture::Take(TGraphic* graphic)
{
    graphic_.reset(graphic);
    if (graphic_) {
        graphic_->OnChange = [this](TObject*) { Changed(); };
    }
    Changed();
}

// Stores a copy, so the caller still owns Value and later changes to it do not reach the picture.
// Passing the graphic already held does nothing, which also avoids copying it onto itself; nullptr
// clears the picture.
void TPicture::SetGraphic(TGraphic* Value)
{
    if (Value == graphic_.get() && Value) {
        return;
    }
    if (!Value) {
        Take(nullptr);
        return;
    }
    std::unique_ptr<TGraphic> copy(Value->NewGraphic());
    if (!copy) {
        throw EInvalidGraphicOperation(u"Cannot copy a " + Value->ClassName());
    }
    copy->Assign(Value);
    Take(copy.release());
}

// Reading this can change the picture: if the graphic held is not a bitmap, it is deleted and an
// empty bitmap takes its place. Look at Graphic() first when the content matters. Icon() behaves
// in the same way.
TBitmap* TPicture::Bitmap()
{
    auto* b = dynamic_cast<TBitmap*>(graphic_.get());
    if (!b) {
        b = new TBitmap;
        Take(b);
    }
    return b;
}

TIcon* TPicture::Icon()
{
    auto* i = dynamic_cast<TIcon*>(graphic_.get());
    if (!i) {
        i = new TIcon;
        Take(i);
    }
    return i;
}

int TPicture::Width() const
{
    return graphic_ ? graphic_->Width() : 0;
}

int TPicture::Height() const
{
    return graphic_ ? graphic_->Height() : 0;
}

// Chooses the class by the file extension, in upper or lower case. The graphic is loaded before
// Take() is called, so the old picture survives an unknown extension or a failed load.
void TPicture::LoadFromFile(const UnicodeString& FileName)
{
    int dot = FileName.LastDelimiter(u".");
    int slash = FileName.LastDelimiter(u"/");
    UnicodeString ext =
        dot > slash ? FileName.SubString(dot + 1, FileName.Length() - dot).LowerCase() : UnicodeString();
    std::unique_ptr<TGraphic> graphic;
    if (ext == u"bmp" || ext == u"dib") {
        graphic = std::make_unique<TBitmap>();
    } else if (ext == u"png") {
        graphic = std::make_unique<TPngImage>();
    } else if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe" || ext == u"jfif") {
        graphic = std::make_unique<TJPEGImage>();
    } else if (ext == u"ico") {
        graphic = std::make_unique<TIcon>();
    } else {
        throw EInvalidGraphic(u"Unknown picture file extension (." + ext + u")");
    }
    graphic->LoadFromFile(FileName);
    Take(graphic.release());
}

void TPicture::SaveToFile(const UnicodeString& FileName)
{
    if (graphic_) {
        graphic_->SaveToFile(FileName);
    }
}

// Chooses the class by the first bytes instead of a name. The stream must be able to seek, because
// the position is set back so that the graphic can read its data from the start.
void TPicture::LoadFromStream(TStream* Stream)
{
    if (!Stream) {
        return;
    }
    uint8_t head[8] = {};
    int64_t start = Stream->Position();
    int n = Stream->Read(head, sizeof head);
    Stream->SetPosition(start);
    std::unique_ptr<TGraphic> graphic;
    // n guards each test, so a short stream is not matched against bytes that were never read.
    if (n >= 2 && head[0] == 'B' && head[1] == 'M') {
        graphic = std::make_unique<TBitmap>();
    } else if (n >= 8 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') {
        graphic = std::make_unique<TPngImage>();
    } else if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        graphic = std::make_unique<TJPEGImage>();
    } else if (n >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0) {
        graphic = std::make_unique<TIcon>();
    } else {
        throw EInvalidGraphic(u"Unsupported picture format");
    }
    graphic->LoadFromStream(Stream);
    Take(graphic.release());
}

void TPicture::SaveToStream(TStream* Stream)
{
    if (graphic_) {
        graphic_->SaveToStream(Stream);
    }
}

// Accepts another picture, a graphic of some kind or nullptr, and ends in SetGraphic(), so the
// content is copied. A picture without a graphic clears this one.
void TPicture::Assign(TPersistent* Source)
{
    if (!Source) {
        SetGraphic(nullptr);
    } else if (auto* p = dynamic_cast<TPicture*>(Source)) {
        if (p != this) {
            SetGraphic(p->Graphic());
        }
    } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
    } else {
        TPersistent::Assign(Source);
    }
}

void TPicture::AssignTo(TPersistent* Dest)
{
    // Lets the destination graphic convert the content itself through its Assign(). An empty
    // picture has nothing to hand over and goes to the base class.
    if (auto* g = dynamic_cast<TGraphic*>(Dest); g && graphic_) {
        g->Assign(graphic_.get());
        return;
    }
    TPersistent::AssignTo(Dest);
}
