/*
 * Makes, looks up and frees the pens, brushes, fonts, regions and default bitmaps behind GDI
 * handles, and turns a DC's pen, brush and raster mode into Qt's. A handle is the object's own
 * address, valid while it sits in one process-wide table guarded by one recursive lock. Creation
 * functions fill in an object and register it last; deletion goes the other way, out of the table
 * first and then freed. An object still selected into a DC state is only marked by DeleteObject,
 * and the matching Release frees it. Stock objects and system colour brushes go through MakeStock,
 * are shared by their callers and are never freed.
 */
#include "platform/win/gdi/GdiObjects.h"

#include <QPainterPath>

#include <cstring>
#include <unordered_set>

namespace Gdi {

// The mutex must be recursive: DeleteObject, for one, holds it while calling IsLive and
// Unregister, which take it again. It is allocated once and never destroyed, so it still works for
// objects released by static destructors at exit.
std::recursive_mutex& Lock()
{
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

namespace {

std::unordered_set<const void*>& Table()
{
    static auto* table = new std::unordered_set<const void*>;
    return *table;
}

// Taking the address out of the table before the delete matters, because the allocator may hand
// the same address to a new object. The virtual destructor lets a base pointer free the derived
// type.
void FreeObject(HGDIOBJ__* object)
{
    Unregister(object);
    delete object;
}

// Sets the flag before registering, so the object is never live in the table without it.
// DeleteObject and Release both test it to leave the object alone.
template <class T> T* MakeStock(T* object)
{
    object->stock = true;
    Register(object);
    return object;
}

} // namespace

void Register(void* object)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Table().insert(object);
}

void Unregister(void* object)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Table().erase(object);
}

bool IsLive(const void* object)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return Table().count(object) != 0;
}

// Counts one more DC state holding the object; each call needs one matching Release. Null is
// accepted, so an empty slot in a state needs no check by the caller.
void Retain(HGDIOBJ__* object)
{
    if (object) {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        ++object->selected;
    }
}

// The caller must not touch the object afterwards, since this may free it. For example, a pen held
// by a current and a saved state has selected 2; DeleteObject marks it, the first Release leaves
// 1, and the second reaches 0 and frees it. Without the mark, reaching 0 frees nothing.
void Release(HGDIOBJ__* object)
{
    if (!object) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (--object->selected <= 0 && object->deletePending && !object->stock) {
        FreeObject(object);
    }
}

// The four pens are made together on the first call, whatever the index, and kept for the life of
// the process. An index that is not a pen gives null, which GetStockObject relies on to try the
// next kind.
Pen* StockPen(int index)
{
    auto make = [](int style, COLORREF color, bool dc) {
        auto* p = new Pen;
        p->style = style;
        p->color = color;
        p->dcPen = dc;
        return MakeStock(p);
    };
    static Pen* white = make(PS_SOLID, 0xFFFFFF, false);
    static Pen* black = make(PS_SOLID, 0, false);
    static Pen* none = make(PS_NULL, 0, false);
    static Pen* dc = make(PS_SOLID, 0, true);
    switch (index) {
    case WHITE_PEN:
        return white;
    case BLACK_PEN:
        return black;
    case NULL_PEN:
        return none;
    case DC_PEN:
        return dc;
    default:
        return nullptr;
    }
}

Brush* StockBrush(int index)
{
    auto make = [](UINT style, COLORREF color, bool dc) {
        auto* b = new Brush;
        b->style = style;
        b->color = color;
        b->dcBrush = dc;
        return MakeStock(b);
    };
    // The index is used directly as the position, so the order must follow the stock constants
    // from WHITE_BRUSH (0) to NULL_BRUSH (5).
    static Brush* brushes[] = {make(BS_SOLID, 0xFFFFFF, false), make(BS_SOLID, 0xC0C0C0, false),
                               make(BS_SOLID, 0x808080, false), make(BS_SOLID, 0x404040, false),
                               make(BS_SOLID, 0x000000, false), make(BS_NULL, 0, false)};
    static Brush* dc = make(BS_SOLID, 0xFFFFFF, true);
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) {
        return brushes[index];
    }
    return index == DC_BRUSH ? dc : nullptr;
}

Font* StockFont(int index)
{
    auto make = [](const char16_t* face, LONG height, bool fixed) {
        auto* f = new Font;
        f->lf.lfHeight = height;
        f->lf.lfWeight = FW_NORMAL;
        f->lf.lfCharSet = DEFAULT_CHARSET;
        f->lf.lfPitchAndFamily = fixed ? FIXED_PITCH : VARIABLE_PITCH;
        size_t n = std::char_traits<char16_t>::length(face);
        // The terminator is not copied; the zero-initialised lf supplies it. A face must therefore
        // stay shorter than LF_FACESIZE.
        std::memcpy(f->lf.lfFaceName, face, n * sizeof(char16_t));
        f->font = ToQFont(f->lf);
        return MakeStock(f);
    };
    // Fonts need the application object; made on first use.
    switch (index) {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: {
        static Font* gui = make(u"MS Shell Dlg", -11, false);
        return gui;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: {
        static Font* fixed = make(u"Courier New", -13, true);
        return fixed;
    }
    default:
        return nullptr;
    }
}

// Reports 1 bit per pixel to callers, but stores its single opaque black pixel in the 32-bit
// format, so drawing code can treat it like a 32-bit bitmap.
Bitmap* NewDefaultBitmap()
{
    auto* b = new Bitmap;
    b->bpp = 1;
    b->Image() = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    b->Image().fill(0xFF000000u);
    Register(b);
    return b;
}

// A COLORREF keeps red in its low byte, so 0x0000FF gives QColor(255, 0, 0); passing the number to
// Qt as an RGB value would swap red and blue.
QColor ColorOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// R2_BLACK and R2_WHITE take the default branch: QtPen has already replaced the pen's colour with
// black or white, so painting it plainly gives the result.
void ApplyRop2(QPainter* p, int rop2)
{
    switch (rop2) {
    case R2_XORPEN:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case R2_NOT:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case R2_NOTXORPEN:
        p->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        break;
    default:
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
}

QPen QtPen(const HDC__* dc)
{
    const Pen* pen = dc->state.pen;
    if (!pen || pen->style == PS_NULL) {
        return QPen(Qt::NoPen);
    }
    QColor color = ColorOf(pen->dcPen ? dc->state.dcPenColor : pen->color);
    if (dc->state.rop2 == R2_NOT || dc->state.rop2 == R2_WHITE) {
        color = Qt::white;
    } else if (dc->state.rop2 == R2_BLACK) {
        color = Qt::black;
    }
    // Widths 0 and 1 both draw one device pixel, whatever the painter's scale.
    bool cosmetic = pen->width <= 1;
    QPen q(color, cosmetic ? 1 : pen->width);
    q.setCosmetic(cosmetic);
    if (cosmetic) {
        // Flat caps leave out the last point of a 1-pixel line, as GDI does.
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
        switch (pen->style) {
        case PS_DASH:
            // Qt counts dash lengths in pen widths; the pen is 1 wide here, so these are pixels:
            // 18 drawn, 6 left out.
            q.setDashPattern({18, 6});
            break;
        case PS_DOT:
            q.setDashPattern({3, 3});
            break;
        case PS_DASHDOT:
            q.setDashPattern({9, 6, 3, 6});
            break;
        case PS_DASHDOTDOT:
            q.setDashPattern({9, 3, 3, 3, 3, 3});
            break;
        default:
            break;
        }
    } else {
        // Wide pens are solid with round ends and joins.
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
    }
    return q;
}

// The DC supplies only the colour of a DC_BRUSH. With a null dc, the brush's own colour is used
// instead.
QBrush QtBrush(const HDC__* dc, const Brush* brush)
{
    if (!brush || brush->style == BS_NULL) {
        return QBrush(Qt::NoBrush);
    }
    QColor color = ColorOf(brush->dcBrush && dc ? dc->state.dcBrushColor : brush->color);
    if (brush->style == BS_HATCHED) {
        static const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The table follows the HS_ constants 0 to 5. CreateHatchBrush stores its number
        // unchecked, so the range test here keeps the index inside the table; a hatch of 9 draws
        // as horizontal lines.
        return QBrush(color, styles[brush->hatch >= 0 && brush->hatch <= 5 ? brush->hatch : 0]);
    }
    return QBrush(color);
}

} // namespace Gdi

using namespace Gdi;

// Tries pens, then brushes, then fonts. Each lookup returns null for an index of another kind, and
// an index none of them knows ends as null from StockFont.
HGDIOBJ GetStockObject(int i)
{
    if (HGDIOBJ p = StockPen(i)) {
        return p;
    }
    if (HGDIOBJ b = StockBrush(i)) {
        return b;
    }
    return StockFont(i);
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    auto* p = new Pen;
    // The mask drops the end cap, join and type bits that may share the argument, leaving only the
    // line style for the comparisons below.
    p->style = iStyle & PS_STYLE_MASK;
    if (p->style > PS_INSIDEFRAME) {
        p->style = PS_SOLID;
    }
    p->width = cWidth < 0 ? 0 : cWidth;
    // Only 1-pixel pens are styled; a wide dashed pen draws solid.
    if (p->width > 1 && p->style >= PS_DASH && p->style <= PS_DASHDOTDOT) {
        p->style = PS_SOLID;
    }
    // Only the three colour bytes are kept, so flag bits in the high byte of a COLORREF do not
    // come back through GetObjectW.
    p->color = color & 0xFFFFFF;
    Register(p);
    return p;
}

// Only the x of lopnWidth counts as the width; y is ignored.
HPEN CreatePenIndirect(const LOGPEN* plpen)
{
    return plpen ? CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor)
                 : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto* b = new Brush;
    b->color = color & 0xFFFFFF;
    Register(b);
    return b;
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color)
{
    auto* b = new Brush;
    b->style = BS_HATCHED;
    b->hatch = iHatch;
    b->color = color & 0xFFFFFF;
    Register(b);
    return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush)
{
    if (!plbrush) {
        return nullptr;
    }
    if (plbrush->lbStyle == BS_NULL) {
        auto* b = new Brush;
        b->style = BS_NULL;
        Register(b);
        return b;
    }
    if (plbrush->lbStyle == BS_HATCHED) {
        return CreateHatchBrush(static_cast<int>(plbrush->lbHatch), plbrush->lbColor);
    }
    return CreateSolidBrush(plbrush->lbColor);
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf)
{
    if (!lplf) {
        return nullptr;
    }
    auto* f = new Font;
    f->lf = *lplf;
    // A caller may fill all LF_FACESIZE characters; ending the copy here, before ToQFont reads it,
    // keeps the name terminated.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    f->font = ToQFont(f->lf);
    Register(f);
    return f;
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                  DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName)
{
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = bItalic ? 1 : 0;
    lf.lfUnderline = bUnderline ? 1 : 0;
    lf.lfStrikeOut = bStrikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName) {
        // Copies at most LF_FACESIZE - 1 characters; a longer name is cut and the zeroed structure
        // ends it. A null name leaves the face empty.
        for (int i = 0; i < LF_FACESIZE - 1 && pszFaceName[i]; ++i) {
            lf.lfFaceName[i] = pszFaceName[i];
        }
    }
    return CreateFontIndirectW(&lf);
}

// TRUE does not mean the object is gone: a stock object stays as it is, and a selected one stays
// live, with a usable handle, until its last Release. Null, unknown and already freed handles give
// FALSE, as the table is asked before anything is read through the pointer.
BOOL DeleteObject(HGDIOBJ ho)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (!ho || !IsLive(ho) || ho->type == OBJ_DC) {
        return FALSE;
    }
    if (ho->stock) {
        return TRUE;
    }
    if (ho->selected > 0) {
        ho->deletePending = true;
        return TRUE;
    }
    Unregister(ho);
    delete ho;
    return TRUE;
}

// The table is checked first, since reading type through an address that is not live would be
// invalid. Other handles are then tried as DCs, where having a painter decides the kind.
DWORD GetObjectType(HGDIOBJ h)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (IsLive(h)) {
        return h->type;
    }
    if (HDC__* dc = LookupDC(reinterpret_cast<HDC>(h))) {
        return dc->painter ? OBJ_DC : OBJ_MEMDC;
    }
    return 0;
}

// Finds the object's real type by dynamic_cast and copies out the matching structure. Regions
// match none of the casts and give 0, as does a handle that is not live.
int GetObjectW(HGDIOBJ h, int c, LPVOID pv)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (!IsLive(h)) {
        return 0;
    }
    // With a null buffer the result is the size needed; otherwise the copy is cut to c bytes and
    // the number copied is returned. A c of 0 or less copies nothing.
    auto copyOut = [&](const void* data, int size) {
        if (!pv) {
            return size;
        }
        int n = c < size ? c : size;
        if (n <= 0) {
            return 0;
        }
        std::memcpy(pv, data, static_cast<size_t>(n));
        return n;
    };
    if (auto* p = dynamic_cast<Pen*>(h)) {
        LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
        return copyOut(&lp, sizeof lp);
    }
    if (auto* b = dynamic_cast<Brush*>(h)) {
        LOGBRUSH lb{b->style, b->color, static_cast<ULONG_PTR>(b->hatch)};
        return copyOut(&lb, sizeof lb);
    }
    if (auto* f = dynamic_cast<Font*>(h)) {
        return copyOut(&f->lf, sizeof f->lf);
    }
    if (auto* b = dynamic_cast<Bitmap*>(h)) {
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = b->Image().width();
        ds.dsBm.bmHeight = b->Image().height();
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(b->bpp);
        // Rows of a plain bitmap are rounded up to 16 bits: 3 pixels at 24 bits are 72 bits, (72 +
        // 15) / 16 = 5 words, so 10 bytes.
        ds.dsBm.bmWidthBytes = ((b->Image().width() * b->bpp + 15) / 16) * 2;
        if (b->dibSection) {
            // DIB rows are rounded up to 32 bits instead: the same 72 bits give (72 + 31) / 32 =
            // 3, so 12 bytes.
            ds.dsBm.bmWidthBytes = ((b->Image().width() * b->bpp + 31) / 32) * 4;
            ds.dsBm.bmBits = b->memory ? b->memory.get() : b->outsideMemory;
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = b->Image().width();
            // Keeps the sign given at creation, which tells the row order, while bmHeight and
            // biSizeImage use the image's positive height.
            ds.dsBmih.biHeight = b->dibHeight;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = static_cast<WORD>(b->bpp);
            ds.dsBmih.biCompression = BI_RGB;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(ds.dsBm.bmWidthBytes * b->Image().height());
            // A buffer too small for the whole DIBSECTION falls through and gets just the leading
            // BITMAP part, with bmBits and the DIB row size already set.
            if (c >= static_cast<int>(sizeof(DIBSECTION)) || !pv) {
                return copyOut(&ds, sizeof ds);
            }
        }
        return copyOut(&ds.dsBm, sizeof ds.dsBm);
    }
    return 0;
}

// ---- Regions -------------------------------------------------------------------------------------

namespace {

HRGN NewRegion(const QRegion& r)
{
    auto* g = new Region;
    g->region = r;
    Register(g);
    return g;
}

// The empty test must come first: an empty region has no rectangles and would otherwise count as
// complex.
int RegionKind(const QRegion& r)
{
    if (r.isEmpty()) {
        return NULLREGION;
    }
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Accepts corners in either order and treats the right and bottom edges as outside: x from 10 to 4
// becomes left 4, width 6, covering 4 to 9. Equal coordinates give an empty rectangle.
QRect NormalRect(int x1, int y1, int x2, int y2)
{
    if (x2 < x1) {
        std::swap(x1, x2);
    }
    if (y2 < y1) {
        std::swap(y1, y2);
    }
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

} // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return NewRegion(QRegion(NormalRect(x1, y1, x2, y2)));
}

HRGN CreateRectRgnIndirect(const RECT* r)
{
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return NewRegion(QRegion(NormalRect(x1, y1, x2, y2), QRegion::Ellipse));
}

// The destination may also be one of the sources, because each operation builds a new region
// before assigning it. The destination must already be a live region; none is created here.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    auto* dst = Lookup<Region>(hrgnDst);
    auto* a = Lookup<Region>(hrgnSrc1);
    auto* b = Lookup<Region>(hrgnSrc2);
    // RGN_COPY reads only the first source, so only that mode may leave the second null.
    if (!dst || !a || (iMode != RGN_COPY && !b)) {
        return ERROR;
    }
    switch (iMode) {
    case RGN_AND:
        dst->region = a->region.intersected(b->region);
        break;
    case RGN_OR:
        dst->region = a->region.united(b->region);
        break;
    case RGN_XOR:
        dst->region = a->region.xored(b->region);
        break;
    case RGN_DIFF:
        dst->region = a->region.subtracted(b->region);
        break;
    case RGN_COPY:
        dst->region = a->region;
        break;
    default:
        return ERROR;
    }
    return RegionKind(dst->region);
}

int OffsetRgn(HRGN hrgn, int x, int y)
{
    auto* r = Lookup<Region>(hrgn);
    if (!r) {
        return ERROR;
    }
    r->region.translate(x, y);
    return RegionKind(r->region);
}

BOOL PtInRegion(HRGN hrgn, int x, int y)
{
    auto* r = Lookup<Region>(hrgn);
    return r && r->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    auto* r = Lookup<Region>(hrgn);
    if (!r || !lprc) {
        return ERROR;
    }
    QRect b = r->region.boundingRect();
    *lprc = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return RegionKind(r->region);
}

// ---- System colours ------------------------------------------------------------------------------

DWORD GetSysColor(int nIndex)
{
    static const COLORREF colors[] = {
        RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
        RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
        RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
        RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
        RGB(240, 240, 240)};
    if (nIndex < 0 || nIndex >= static_cast<int>(sizeof colors / sizeof colors[0])) {
        // The 0 for an index out of range is also the colour black, so callers cannot tell the two
        // apart; GetSysColorBrush returns null for such an index.
        return 0;
    }
    return colors[nIndex];
}

// Makes each brush on first request and returns the same one afterwards. It is marked as stock, so
// a caller passing it to DeleteObject does not destroy it for the others.
HBRUSH GetSysColorBrush(int nIndex)
{
    // The 31 here and in the range test must match the number of entries in GetSysColor's table; a
    // larger number alone would give black brushes for the extra indexes.
    static Brush* brushes[31] = {};
    if (nIndex < 0 || nIndex >= 31) {
        return nullptr;
    }
    // Held over both the test and the store, so two threads asking for the same colour cannot each
    // make a brush.
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (!brushes[nIndex]) {
        auto* b = new Brush;
        b->color = GetSysColor(nIndex);
        brushes[nIndex] = MakeStock(b);
    }
    return brushes[nIndex];
}
