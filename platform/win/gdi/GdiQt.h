#pragma once

// Platform-internal seam between GDI and Qt, for the class library and GDI+ (never for the
// system's own code): device contexts over a QPainter, bitmaps over a QImage, and fonts.
//
// Pixel model: a 32-bit bitmap is a QImage in Format_ARGB32_Premultiplied whose bytes are the
// BGRA bytes GDI callers see; a 24-bit one is Format_BGR888, a 16-bit one Format_RGB555. A
// bottom-up DIB section stores its rows bottom first (IsBottomUp), so its QImage shows the
// picture upside down; PictureOf gives it the right way up.

#include "platform/win/gdi/WinGdi.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <memory>

namespace Gdi {

struct Bitmap;

// A DC that draws with the caller's painter (which must outlive the DC); the painter's current
// transform and clip are the DC's device space. DeletePainterDC = DeleteDC.
PLATFORM_API HDC CreatePainterDC(QPainter* painter);
PLATFORM_API void DeletePainterDC(HDC dc);
// The painter of a painter DC; null for memory DCs.
PLATFORM_API QPainter* PainterOf(HDC dc);

// The bitmap's stored image (null for an invalid handle). The image must keep its size and
// format and must not be replaced while the bitmap exists: DIB sections hand out its memory.
PLATFORM_API QImage* ImageOf(HBITMAP bitmap);
PLATFORM_API bool IsBottomUp(HBITMAP bitmap);
PLATFORM_API int BitsPerPixel(HBITMAP bitmap);
// A new top-down bitmap holding a copy of the image: 24-bit for Format_BGR888/RGB888, 16-bit for
// Format_RGB555, 32-bit (premultiplied) otherwise.
PLATFORM_API HBITMAP BitmapFromImage(const QImage& image);
// A copy of the bitmap's picture, top row first, in Format_ARGB32_Premultiplied with the stored
// bytes (24 and 16-bit pictures get alpha 255).
PLATFORM_API QImage PictureOf(HBITMAP bitmap);

// The Qt font of a GDI font and of a LOGFONTW, with GDI's rules (no kerning, hinted advances,
// negative heights in pixels of the em, positive ones of the cell).
PLATFORM_API QFont FontOf(HFONT font);
PLATFORM_API QFont ToQFont(const LOGFONTW& lf);
// GDI's metrics of a font: ascent and descent from the font's Windows metrics when it has them.
PLATFORM_API TEXTMETRICW MetricsOf(const QFont& font);
PLATFORM_API int TextWidth(const QFont& font, const std::u16string& text);

// Notes a run of text about to be drawn with the painter in box (the painter's logical
// coordinates) for the observer of GdiTextRecord.h; nothing without one. The run's background is
// read from the painter's device before the text is drawn.
PLATFORM_API void NoteTextRun(QPainter* painter, const QRect& box, const QColor& colour, const QString& text);
// While it lives, a run drawn into a see-through back buffer (a picture the size of the window,
// drawn over the window in one step afterwards) reads its background from the window's painter.
class PLATFORM_API TextBackdropScope
{
public:
    explicit TextBackdropScope(QPainter* window);
    ~TextBackdropScope();
    TextBackdropScope(const TextBackdropScope&) = delete;
    TextBackdropScope& operator=(const TextBackdropScope&) = delete;

private:
    QPainter* previous_;
};

// Window DCs (GetDC with a window, GetWindowDC) come from the class library, which owns the
// windows: Open gives the window's present picture (the client area for GetDC, the whole window
// for GetWindowDC) and false when the handle names no window that can be drawn on (the last error
// set); Present hands the picture drawn on the DC back at ReleaseDC, for the window to show. Both
// are called on the thread that called GetDC or ReleaseDC.
struct WindowDCProvider
{
    bool (*Open)(HWND window, bool wholeWindow, QImage& picture);
    void (*Present)(HWND window, bool wholeWindow, const QImage& picture);
};
PLATFORM_API void SetWindowDCProvider(const WindowDCProvider* provider);

inline QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Paints on a DC: the painter of a painter DC (saved and restored) or a painter on the selected
// bitmap, with the DC's clip region and logical origin applied. Painter() is null when the DC
// has nothing to paint on. One scope per operation; never two scopes on one bitmap at once. The
// painter on a bitmap (not a DIB section) stays open from one scope to the next and is ended
// when the bitmap's image is next read or replaced (ImageOf, PictureOf, any other call that
// reads its pixels) or the bitmap is deleted; each scope starts from a new painter's state.
class PLATFORM_API PaintScope
{
public:
    explicit PaintScope(HDC dc);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    QPainter* Painter() const { return painter_; }

private:
    QPainter* painter_ = nullptr;
    std::unique_ptr<QPainter> own_;
    Bitmap* kept_ = nullptr; // the bitmap whose kept painter this scope paints with
};

} // namespace Gdi

namespace Platform {

// Adds Wine's Tahoma (regular and bold) to Qt's font database, maps "Arial" to Liberation Sans
// and the dialog font names to Tahoma, and makes the application's font (which every painter
// reads, on any thread). Needs the application object and runs on its thread only: without one,
// or called from another thread, it does nothing and a later call does the work. Safe from any
// thread, runs once.
PLATFORM_API void EnsureFonts();

} // namespace Platform
