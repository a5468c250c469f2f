/*
 * Creates, saves, restores and frees device contexts, and keeps the drawing state that GDI calls
 * read and write. A DC draws either on a caller's QPainter or on a bitmap selected into it;
 * PaintScope turns both cases into a painter set up with the DC's clip and origin. Handles go
 * through LookupDC, so a dead one gives a failure value. Current and saved states hold references
 * on their pen, brush, font and bitmap, and a bitmap's selectedInto names the DC that has it. A
 * window DC paints into a picture from the registered provider, and ReleaseDC hands that picture
 * back.
 */
#include "platform/win/gdi/GdiObjects.h"

#include "platform/win/WinError.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"

#include <QGuiApplication>
#include <QScreen>

namespace Gdi {

namespace {

// Takes one reference per object slot of a state. It must match ReleaseState slot for slot; a slot
// handled in only one of them would unbalance that object's count.
void RetainState(const DCState& s)
{
    Retain(s.bitmap);
    Retain(s.pen);
    Retain(s.brush);
    Retain(s.font);
}

void ReleaseState(const DCState& s)
{
    Release(s.bitmap);
    Release(s.pen);
    Release(s.brush);
    Release(s.font);
}

// Builds a DC with stock pen, brush and font and registers it so that LookupDC accepts the handle.
// Without a painter it becomes a memory DC and gets a default bitmap of its own, which DeleteDC
// gives up again.
HDC NewDC(QPainter* painter)
{
    auto* dc = new HDC__;
    dc->painter = painter;
    dc->state.pen = StockPen(BLACK_PEN);
    dc->state.brush = StockBrush(WHITE_BRUSH);
    dc->state.font = StockFont(DEFAULT_GUI_FONT);
    if (!painter) {
        dc->defaultBitmap = NewDefaultBitmap();
        dc->state.bitmap = dc->defaultBitmap;
        dc->defaultBitmap->selectedInto = dc;
    }
    // The slots above are filled by plain assignment, so their references are taken here in one
    // go; DeleteDC drops them.
    RetainState(dc->state);
    Register(dc);
    return dc;
}

QSize ScreenSize()
{
    // A bare QCoreApplication has no screens to ask, so the cast must succeed first. Without a GUI
    // application or a primary screen, the fixed size below keeps GetDeviceCaps answering.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            return s->geometry().size();
        }
    }
    return QSize(1920, 1080);
}

// The DC's surface size in device pixels.
QSize SurfaceSize(const HDC__* dc)
{
    if (dc->painter) {
        QPaintDevice* d = dc->painter->device();
        return d ? QSize(d->width(), d->height()) : QSize();
    }
    return dc->state.bitmap ? dc->state.bitmap->pixels.size() : QSize();
}

} // namespace

// Returns the DC for a live handle and null otherwise. The lock covers the test only and no
// reference is taken, so functions that change object references, such as SaveDC and SelectObject,
// hold Lock() around all their steps. The mutex is recursive, which lets them call this while
// holding it.
HDC__* LookupDC(HDC dc)
{
    if (!dc) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return IsLive(dc) ? dc : nullptr;
}

// The shift from logical to device coordinates. With viewport origin (10, 10) and window origin
// (3, 0) it is (7, 10), so logical (3, 0) lands on device (10, 10).
QPoint DeviceOffset(const HDC__* dc)
{
    return QPoint(dc->state.viewportOrg.x - dc->state.windowOrg.x,
                  dc->state.viewportOrg.y - dc->state.windowOrg.y);
}

// The DC borrows the painter: DeleteDC frees the DC and leaves the painter alone. A null painter
// is refused here because NewDC would take it as a request for a memory DC.
HDC CreatePainterDC(QPainter* painter)
{
    return painter ? NewDC(painter) : nullptr;
}

void DeletePainterDC(HDC dc)
{
    DeleteDC(dc);
}

QPainter* PainterOf(HDC dc)
{
    HDC__* d = LookupDC(dc);
    return d ? d->painter : nullptr;
}

// Prepares a painter for one drawing call. When the DC is dead, its painter is inactive or its
// bitmap has no pixels, painter_ stays unset, and drawing code has to check Painter() before use.
PaintScope::PaintScope(HDC dc)
{
    HDC__* d = LookupDC(dc);
    if (!d) {
        return;
    }
    if (d->painter) {
        if (!d->painter->isActive()) {
            return;
        }
        painter_ = d->painter;
        painter_->save();
        // The caller's own clip must survive, so the DC's clip only narrows it. With no clip on
        // the painter there is nothing to intersect, and the DC's clip is set outright.
        if (d->state.clip) {
            painter_->setClipRegion(*d->state.clip,
                                    painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        }
    } else {
        Bitmap* b = d->state.bitmap;
        if (!b || b->pixels.isNull()) {
            return;
        }
        if (b->paintScopes == 0 && !b->dibSection) {
            // The bitmap's kept painter, begun by the first call of the paint; each scope saves
            // and restores its state, so every call starts from the state of a new painter. A
            // DIB section's memory is written by its owner without a call, so it gets a painter
            // per call as before.
            if (!b->keptPainter || !b->keptPainter->isActive() ||
                b->keptPainterThread != std::this_thread::get_id()) {
                b->keptPainter.reset();
                b->keptPainter = std::make_unique<QPainter>(&b->pixels);
                b->keptPainterThread = std::this_thread::get_id();
                if (!b->keptPainter->isActive()) {
                    b->keptPainter.reset();
                    return;
                }
            }
            painter_ = b->keptPainter.get();
            painter_->save();
            kept_ = b;
            // While this count is above zero, another scope on the same bitmap takes the other
            // branch and does not share the kept painter's state.
            ++b->paintScopes;
        } else {
            own_ = std::make_unique<QPainter>(&b->Image());
            if (!own_->isActive()) {
                own_.reset();
                return;
            }
            painter_ = own_.get();
        }
        // Flips y for a bitmap stored bottom row first: y becomes height - y. At height 100, the
        // logical row from 0 to 1 lands between 99 and 100, the last row in memory. This must come
        // before the clip and the translation, which are both given in top-down coordinates.
        if (b->bottomUp) {
            painter_->setTransform(QTransform(1, 0, 0, -1, 0, b->pixels.height()));
        }
        if (d->state.clip) {
            painter_->setClipRegion(*d->state.clip);
        }
    }
    // The clip is already set at this point because it is kept in device coordinates; after this
    // shift it would move along with the origin.
    painter_->translate(DeviceOffset(d));
    // A caller's painter may arrive with other settings, so the ones drawing relies on are set for
    // each scope. The destructor's restore() undoes them.
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->setOpacity(1.0);
}

// A kept painter is only restored and stays open for the next call, an owned one is ended, and a
// caller's painter gets its earlier state back. own_ is tested before painter_ because painter_ is
// set in that case too.
PaintScope::~PaintScope()
{
    if (kept_) {
        painter_->restore();
        --kept_->paintScopes;
    } else if (own_) {
        own_->end();
    } else if (painter_) {
        painter_->restore();
    }
}

} // namespace Gdi

using namespace Gdi;

HDC CreateCompatibleDC(HDC)
{
    return NewDC(nullptr);
}

BOOL DeleteDC(HDC hdc)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return FALSE;
    }
    // Unregistering comes first, so the handle already fails LookupDC while its parts are being
    // released.
    Unregister(dc);
    // The bitmap may outlive the DC; clearing this link lets it be selected into another one.
    if (dc->state.bitmap) {
        dc->state.bitmap->selectedInto = nullptr;
    }
    ReleaseState(dc->state);
    // Each SaveDC without a matching RestoreDC still holds its own set of references.
    for (const DCState& s : dc->saved) {
        ReleaseState(s);
    }
    if (dc->defaultBitmap) {
        // The flag is set before the pair of calls, so the closing Release sees a default bitmap
        // that is due for deletion. The state's references have to be gone by then.
        dc->defaultBitmap->deletePending = true;
        Retain(dc->defaultBitmap);
        Release(dc->defaultBitmap);
    }
    delete dc;
    return TRUE;
}

namespace Gdi {

// Returns a reference to the static pointer so that SetWindowDCProvider can assign through it.
// Access it with Lock() held.
const WindowDCProvider*& TheWindowDCProvider()
{
    static const WindowDCProvider* provider = nullptr;
    return provider;
}

// Stores the pointer without owning it, so the provider must outlive its registration. After a
// null, GetDC and GetWindowDC fail for ordinary windows.
void SetWindowDCProvider(const WindowDCProvider* provider)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    TheWindowDCProvider() = provider;
}

} // namespace Gdi

namespace {

// Makes a memory DC whose bitmap holds the window's current picture. Drawing goes to that copy and
// reaches the window only when ReleaseDC presents it.
HDC OpenWindowDC(HWND hWnd, bool wholeWindow)
{
    const WindowDCProvider* provider = nullptr;
    {
        // Held just long enough to read the pointer, so the provider's Open runs without this
        // function's lock.
        std::lock_guard<std::recursive_mutex> lock(Lock());
        provider = TheWindowDCProvider();
    }
    QImage picture;
    if (!provider) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!provider->Open(hWnd, wholeWindow, picture)) {
        return nullptr;
    }
    HBITMAP bitmap = BitmapFromImage(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    HDC dc = NewDC(nullptr);
    // Replaces the default bitmap that NewDC selected; the default stays with the DC until
    // DeleteDC.
    SelectObject(dc, bitmap);
    std::lock_guard<std::recursive_mutex> lock(Lock());
    dc->window = hWnd;
    dc->wholeWindow = wholeWindow;
    dc->windowBitmap = Lookup<Bitmap>(bitmap);
    return dc;
}

} // namespace

// A null or desktop handle gives a screen DC: a memory DC with its default bitmap, flagged so that
// ReleaseDC just deletes it and presents nothing.
HDC GetDC(HWND hWnd)
{
    if (hWnd && hWnd != GetDesktopWindow()) {
        return OpenWindowDC(hWnd, false);
    }
    HDC dc = NewDC(nullptr);
    dc->screen = true;
    return dc;
}

HDC GetWindowDC(HWND hWnd)
{
    if (!hWnd || hWnd == GetDesktopWindow()) {
        return GetDC(nullptr);
    }
    return OpenWindowDC(hWnd, true);
}

// Ends a GetDC or GetWindowDC. A screen DC is released whatever hWnd says, but a window DC needs
// the same hWnd it was opened with; otherwise the call returns 0 and the DC stays alive.
int ReleaseDC(HWND hWnd, HDC hdc)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return 0;
    }
    if (dc->screen) {
        DeleteDC(hdc);
        return 1;
    }
    if (!dc->window || dc->window != hWnd) {
        return 0;
    }
    // Everything needed later is read before DeleteDC frees the DC. The bitmap is deleted after
    // the DC, when it is no longer selected anywhere, and the picture is taken before both.
    HBITMAP bitmap = static_cast<HBITMAP>(static_cast<HGDIOBJ>(dc->windowBitmap));
    const bool wholeWindow = dc->wholeWindow;
    QImage picture = PictureOf(bitmap);
    DeleteDC(hdc);
    DeleteObject(bitmap);
    const WindowDCProvider* provider = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        provider = TheWindowDCProvider();
    }
    if (provider) {
        provider->Present(hWnd, wholeWindow, picture);
    }
    return 1;
}

// Answers for the primary screen whatever DC is passed, even a dead one. Unlisted indexes give 0.
int GetDeviceCaps(HDC hdc, int index)
{
    (void)hdc;
    QSize screen = ScreenSize();
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // Pixels to millimetres at 96 dpi, rounded to nearest: a width of 1920 gives 508, and a
        // height of 1080 gives 285.75, so 286.
        return static_cast<int>(screen.width() * 25.4 / 96 + 0.5);
    case VERTSIZE:
        return static_cast<int>(screen.height() * 25.4 / 96 + 0.5);
    case HORZRES:
    case DESKTOPHORZRES:
        return screen.width();
    case VERTRES:
    case DESKTOPVERTRES:
        return screen.height();
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return 0;
    case VREFRESH:
        return 60;
    case SHADEBLENDCAPS:
        return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    default:
        return 0;
    }
}

// Pushes a copy of the state and returns the new depth, counted from 1, which RestoreDC accepts as
// a level. The copy and the current state each need their own references, hence the extra
// RetainState.
int SaveDC(HDC hdc)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return 0;
    }
    dc->saved.push_back(dc->state);
    RetainState(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    HDC__* dc = LookupDC(hdc);
    if (!dc || nSavedDC == 0) {
        return FALSE;
    }
    int count = static_cast<int>(dc->saved.size());
    // A negative level counts back from the newest entry. With three saved states, -1 means level
    // 3 and -2 means level 2; level 2 also drops entry 3.
    int level = nSavedDC < 0 ? count + 1 + nSavedDC : nSavedDC;
    if (level < 1 || level > count) {
        return FALSE;
    }
    // Unlinked before the references go, since releasing may free the bitmap.
    if (dc->state.bitmap) {
        dc->state.bitmap->selectedInto = nullptr;
    }
    ReleaseState(dc->state);
    dc->state = dc->saved[static_cast<size_t>(level - 1)];
    // The restored state's references move from the saved entry to the current state.
    for (int i = count - 1; i >= level; --i) {
        ReleaseState(dc->saved[static_cast<size_t>(i)]);
    }
    // Removes the restored entry as well as the newer ones, so a level can be restored only once.
    dc->saved.resize(static_cast<size_t>(level - 1));
    if (dc->state.bitmap) {
        dc->state.bitmap->selectedInto = dc;
    }
    return TRUE;
}

namespace {

// Shared by the origin setters; member picks the origin to change. The previous value is written
// to old, if given, before the change, and relative adds to it instead of replacing it.
BOOL SetOrigin(HDC hdc, POINT DCState::*member, int x, int y, LPPOINT old, bool relative)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return FALSE;
    }
    POINT& p = dc->state.*member;
    if (old) {
        *old = p;
    }
    p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
    return TRUE;
}

// Swaps one state field and returns its previous value, as the GDI setters do, or failure for a
// dead DC. Callers name T outright, so the value and the failure constant convert to the field's
// type instead of having to agree in deduction.
template <class T> T SetField(HDC hdc, T DCState::*member, T value, T failure)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return failure;
    }
    T old = dc->state.*member;
    dc->state.*member = value;
    return old;
}

template <class T> T GetField(HDC hdc, T DCState::*member, T failure)
{
    HDC__* dc = LookupDC(hdc);
    return dc ? dc->state.*member : failure;
}

} // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetOrigin(hdc, &DCState::viewportOrg, x, y, lppt, false);
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetOrigin(hdc, &DCState::viewportOrg, x, y, lppt, true);
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !lppoint) {
        return FALSE;
    }
    *lppoint = dc->state.viewportOrg;
    return TRUE;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetOrigin(hdc, &DCState::windowOrg, x, y, lppt, false);
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !lppoint) {
        return FALSE;
    }
    *lppoint = dc->state.windowOrg;
    return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetOrigin(hdc, &DCState::brushOrg, x, y, lppt, false);
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, so the returned
    // old colour cannot be mistaken for a failure: 0xFF112233 is kept as 0x112233.
    return SetField<COLORREF>(hdc, &DCState::textColor, color & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc)
{
    return GetField<COLORREF>(hdc, &DCState::textColor, CLR_INVALID);
}
COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    return SetField<COLORREF>(hdc, &DCState::bkColor, color & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC hdc)
{
    return GetField<COLORREF>(hdc, &DCState::bkColor, CLR_INVALID);
}
int SetBkMode(HDC hdc, int mode)
{
    // An unknown mode leaves the state alone and returns 0, the same answer as for a dead DC;
    // neither valid mode is 0.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        return 0;
    }
    return SetField<int>(hdc, &DCState::bkMode, mode, 0);
}
int GetBkMode(HDC hdc)
{
    return GetField<int>(hdc, &DCState::bkMode, 0);
}
UINT SetTextAlign(HDC hdc, UINT align)
{
    // Zero is a valid alignment (left and top), so failure is all bits set.
    return SetField<UINT>(hdc, &DCState::textAlign, align, 0xFFFFFFFFu);
}
UINT GetTextAlign(HDC hdc)
{
    return GetField<UINT>(hdc, &DCState::textAlign, 0xFFFFFFFFu);
}
int SetROP2(HDC hdc, int rop2)
{
    return SetField<int>(hdc, &DCState::rop2, rop2, 0);
}
int GetROP2(HDC hdc)
{
    return GetField<int>(hdc, &DCState::rop2, 0);
}
int SetStretchBltMode(HDC hdc, int mode)
{
    return SetField<int>(hdc, &DCState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC hdc)
{
    return GetField<int>(hdc, &DCState::stretchMode, 0);
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF color)
{
    return SetField<COLORREF>(hdc, &DCState::dcBrushColor, color & 0xFFFFFF, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color)
{
    return SetField<COLORREF>(hdc, &DCState::dcPenColor, color & 0xFFFFFF, CLR_INVALID);
}

// Puts an object into its slot and returns the one it replaces, or null if nothing was selected.
// The lock spans the whole exchange so that reference counts and selectedInto change together.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    HDC__* dc = LookupDC(hdc);
    if (!dc || !h || !IsLive(h)) {
        return nullptr;
    }
    auto swap = [](auto*& slot, auto* object) -> HGDIOBJ {
        auto* old = slot;
        if (old == object) {
            return old;
        }
        // The new object is retained before the old one is released, so the slot never points at
        // an object the DC holds no reference to.
        Retain(object);
        slot = object;
        // A deleted object that waited for this deselection goes now; its handle is only a value.
        Release(old);
        return old;
    };
    switch (h->type) {
    case OBJ_PEN:
        return swap(dc->state.pen, static_cast<Pen*>(h));
    case OBJ_BRUSH:
        return swap(dc->state.brush, static_cast<Brush*>(h));
    case OBJ_FONT:
        return swap(dc->state.font, static_cast<Font*>(h));
    case OBJ_BITMAP: {
        auto* b = static_cast<Bitmap*>(h);
        if (dc->painter || (b->selectedInto && b->selectedInto != dc)) {
            return nullptr; // a bitmap is selected into one memory DC at a time
        }
        // Must happen before the swap, whose Release may free the old bitmap. Selecting the same
        // bitmap again clears the link and sets it once more below.
        if (dc->state.bitmap) {
            dc->state.bitmap->selectedInto = nullptr;
        }
        HGDIOBJ old = swap(dc->state.bitmap, b);
        b->selectedInto = dc;
        return old;
    }
    case OBJ_REGION: {
        int kind = SelectClipRgn(hdc, h);
        // For a region the result is the clip kind as a number in a handle's type. It is not an
        // object and must not be selected back.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(kind));
    }
    default:
        return nullptr;
    }
}

// Hands out the selected object without adding a reference.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return nullptr;
    }
    switch (type) {
    case OBJ_PEN:
        return dc->state.pen;
    case OBJ_BRUSH:
        return dc->state.brush;
    case OBJ_FONT:
        return dc->state.font;
    case OBJ_BITMAP:
        return dc->state.bitmap;
    default:
        return nullptr;
    }
}

// ---- Clipping ------------------------------------------------------------------------------------

namespace {

// No clip at all counts as a simple region, since the whole surface is one rectangle.
int ClipKind(const HDC__* dc)
{
    if (!dc->state.clip) {
        return SIMPLEREGION;
    }
    if (dc->state.clip->isEmpty()) {
        return NULLREGION;
    }
    return dc->state.clip->rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The clip as a concrete region, giving IntersectClipRect and ExcludeClipRect something to cut
// from when none is set.
QRegion CurrentClip(const HDC__* dc)
{
    if (dc->state.clip) {
        return *dc->state.clip;
    }
    QSize s = SurfaceSize(dc);
    if (dc->painter) {
        // A painter DC's surface is as large as the painter wants; keep its clip to the painter.
        return QRegion(QRect(-32768, -32768, 65536, 65536));
    }
    return QRegion(QRect(QPoint(0, 0), s));
}

// Corners may come in either order. (30, 5, 10, 25) with offset (2, 0) becomes x 12, y 5, width
// 20, height 20.
QRect LogicalToDevice(const HDC__* dc, int left, int top, int right, int bottom)
{
    QPoint o = DeviceOffset(dc);
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    return QRect(left + o.x(), top + o.y(), right - left, bottom - top);
}

} // namespace

// Copies the region into the state, so the caller may change or delete its handle afterwards.
// Coordinates are taken as device ones, with no origin applied; a null handle removes the clip.
int SelectClipRgn(HDC hdc, HRGN hrgn)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return ERROR;
    }
    if (!hrgn) {
        dc->state.clip.reset();
        return SIMPLEREGION;
    }
    auto* r = Lookup<Region>(hrgn);
    if (!r) {
        return ERROR;
    }
    dc->state.clip = r->region;
    return ClipKind(dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return ERROR;
    }
    dc->state.clip = CurrentClip(dc).intersected(LogicalToDevice(dc, left, top, right, bottom));
    return ClipKind(dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return ERROR;
    }
    dc->state.clip = CurrentClip(dc).subtracted(LogicalToDevice(dc, left, top, right, bottom));
    return ClipKind(dc);
}

int GetClipBox(HDC hdc, LPRECT lprect)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !lprect) {
        return ERROR;
    }
    QRect b = CurrentClip(dc).boundingRect();
    // CurrentClip stands in a huge rectangle for an unclipped painter DC; callers get the device's
    // real size instead.
    if (!dc->state.clip && dc->painter) {
        QSize s = SurfaceSize(dc);
        b = QRect(QPoint(0, 0), s);
    }
    // Back to logical coordinates: an unclipped 200 x 100 surface with viewport origin (10, 10)
    // gives left -10, top -10, right 190, bottom 90. The edges are built from width and height
    // because QRect::right() is one less than GDI's exclusive right.
    b.translate(-DeviceOffset(dc));
    *lprect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return ClipKind(dc);
}
