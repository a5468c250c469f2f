#pragma once

// Private to the GDI library: the objects behind GDI handles and DCs, and the handle table.

#include "platform/win/gdi/GdiQt.h"
#include "platform/win/gdi/WinGdi.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Platform::X11 {
class SharedPixels;
}

// Every GDI object; the handle is the object's address, checked against the table before use.
struct HGDIOBJ__
{
    explicit HGDIOBJ__(DWORD t) : type(t) {}
    virtual ~HGDIOBJ__() = default;
    DWORD type;
    bool stock = false;
    // DC states (current and saved) holding the object; a delete waits until this is 0.
    int selected = 0;
    bool deletePending = false;
};

namespace Gdi {

struct Pen : HGDIOBJ__
{
    Pen() : HGDIOBJ__(OBJ_PEN) {}
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
    bool dcPen = false; // DC_PEN: the colour comes from the DC
};

struct Brush : HGDIOBJ__
{
    Brush() : HGDIOBJ__(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    bool dcBrush = false; // DC_BRUSH: the colour comes from the DC
};

struct Font : HGDIOBJ__
{
    Font() : HGDIOBJ__(OBJ_FONT) {}
    LOGFONTW lf{};
    QFont font;
};

// Gives a DIB section's pixel memory back the way it was taken.
struct FreeDibMemory
{
    bool pixelMemory = false;
    void operator()(uchar* p) const;
};

struct Bitmap : HGDIOBJ__
{
    Bitmap() : HGDIOBJ__(OBJ_BITMAP) {}
    // The stored image, for every reader and writer but PaintScope: a painter PaintScope kept
    // open on it is ended first, so a copy, a second painter or a replacement never meets it.
    QImage& Image()
    {
        EndKeptPainter();
        return pixels;
    }
    const QImage& Image() const
    {
        EndKeptPainter();
        return pixels;
    }
    // Ends the kept painter unless a PaintScope is painting with it now.
    void EndKeptPainter() const
    {
        if (keptPainter && paintScopes == 0) {
            keptPainter.reset();
        }
    }
    QImage pixels; // read directly only for its size and format, and by PaintScope
    int bpp = 32;  // bits per pixel reported to callers
    bool bottomUp = false;
    bool dibSection = false;
    LONG dibHeight = 0; // height as given to CreateDIBSection (sign = row order)
    // Pixel memory of a DIB section (the image wraps it): new[]'s, or, for a large 32-bit one made
    // by CreateDIBSection, memory screen reads fill in place from the second on.
    std::unique_ptr<uchar[], FreeDibMemory> memory;
    uchar* outsideMemory = nullptr; // or the caller's memory it wraps (CreateDIBSectionOver)
    HDC selectedInto = nullptr;
    // A bitmap read from the screen more than once keeps its pixels in memory shared with the X
    // server (the image wraps it while it is the image's own), so the reads land there directly.
    int screenReads = 0;
    std::shared_ptr<Platform::X11::SharedPixels> screenPixels;
    // One painter for the drawing calls of one paint (begun by the first PaintScope, saved and
    // restored by each), instead of a painter begun and ended for every call; last, so that it
    // ends before the pixels go.
    mutable std::unique_ptr<QPainter> keptPainter;
    std::thread::id keptPainterThread; // painters stay on the thread that began them
    int paintScopes = 0;
};

struct Region : HGDIOBJ__
{
    Region() : HGDIOBJ__(OBJ_REGION) {}
    QRegion region;
};

struct DCState
{
    Bitmap* bitmap = nullptr;
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT pos{0, 0};
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT brushOrg{0, 0};
    std::optional<QRegion> clip; // device coordinates
};

// The process's table of live handles; every access to it holds Lock().
std::recursive_mutex& Lock();
void Register(void* object);
void Unregister(void* object);
bool IsLive(const void* object);

template <class T> T* Lookup(HGDIOBJ h)
{
    if (!h) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (!IsLive(h)) {
        return nullptr;
    }
    return dynamic_cast<T*>(h);
}

// Copies rows of `bytes` each from `from` (row r at from + r * fromStride) to `to` (row r at
// to + r * toStride, strides negative for rows stored bottom first); a copy too large for the
// caches goes straight to memory rather than through them.
void CopyRows(uchar* to, ptrdiff_t toStride, const uchar* from, ptrdiff_t fromStride, size_t bytes, int rows);

// Selection counting: a pending delete happens when the last holder lets go.
void Retain(HGDIOBJ__* object);
void Release(HGDIOBJ__* object);

Pen* StockPen(int index);
Brush* StockBrush(int index);
Font* StockFont(int index);
Bitmap* NewDefaultBitmap();
// CreateDIBSection; with cleared false the pixel memory is left as it comes, for a caller that
// writes every pixel at once (a copy of a whole bitmap). With screenTarget, a large 32-bit one's
// memory is pixel memory, which screen reads fill in place: for the bitmaps callers make to read
// the screen into, not for copies made in passing.
HBITMAP NewDibSection(const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD offset,
                      bool cleared, bool screenTarget = false);

} // namespace Gdi

struct HDC__
{
    Gdi::DCState state;
    std::vector<Gdi::DCState> saved;
    QPainter* painter = nullptr;          // painter DCs
    Gdi::Bitmap* defaultBitmap = nullptr; // memory DCs: the 1 x 1 bitmap selected at creation
    bool screen = false;
    HWND window = nullptr;               // window DCs: the window drawn on
    bool wholeWindow = false;            // GetWindowDC rather than GetDC
    Gdi::Bitmap* windowBitmap = nullptr; // window DCs: the picture drawn on
};

namespace Gdi {

HDC__* LookupDC(HDC dc);
// Logical to device offset of the DC.
QPoint DeviceOffset(const HDC__* dc);
// The pen and brush of the DC as Qt objects (null styles give Qt::NoPen / Qt::NoBrush).
QPen QtPen(const HDC__* dc);
QBrush QtBrush(const HDC__* dc, const Brush* brush);
QColor ColorOf(COLORREF c);
// The composition mode of the DC's ROP2.
void ApplyRop2(QPainter* p, int rop2);

} // namespace Gdi
