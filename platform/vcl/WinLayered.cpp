// Window shapes (regions), the extended styles that change how a window takes input and focus,
// and layered windows: constant opacity, a colour cut out of the shape, per-pixel alpha pictures.

#include "platform/vcl/WinWindows.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindowsInternal.h"
#include "platform/win/WinKernel.h"
#include "platform/win/gdi/GdiShapes.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

using namespace Platform::WindowState;

namespace {

QRegion ColourKeyShape(QWidget* widget, COLORREF key, const QImage& picture)
{
    if (picture.isNull()) {
        return Platform::ColourKeyRegion(widget, static_cast<TColor>(key & 0xFFFFFF));
    }
    QImage mask =
        picture.convertToFormat(QImage::Format_RGB32)
            .createMaskFromColor(qRgb(GetRValue(key), GetGValue(key), GetBValue(key)), Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(mask));
}

// The shape a window has: its region, cut by its colour key.
void ApplyShape(HWND hwnd)
{
    QWidget* widget = WidgetOf(hwnd);
    State* state = FindState(hwnd);
    if (!widget || !state) {
        return;
    }
    std::optional<QRegion> shape = state->region;
    if (state->colourKey && widget->width() > 0 && widget->height() > 0) {
        QRegion keyed = ColourKeyShape(widget, state->key, state->picture);
        shape = shape ? shape->intersected(keyed) : keyed;
    }
    if (!shape) {
        widget->clearMask();
    } else if (widget->mask() != *shape) {
        widget->setMask(*shape);
    }
}

// The extended style bits set through SetWindowLong that the window's flags lack.
void ReapplyExStyle(QWidget* widget, DWORD style)
{
    QWindow* window = widget->isWindow() ? widget->windowHandle() : nullptr;
    if (!window) {
        return;
    }
    Qt::WindowFlags flags = window->flags();
    Qt::WindowFlags wanted = flags;
    if (style & WS_EX_NOACTIVATE) {
        wanted |= Qt::WindowDoesNotAcceptFocus;
    }
    if ((style & WS_EX_TRANSPARENT) && (style & WS_EX_LAYERED)) {
        wanted |= Qt::WindowTransparentForInput;
    }
    if (style & WS_EX_TOOLWINDOW) {
        wanted = (wanted & ~Qt::WindowType_Mask) | Qt::Tool;
    }
    if (wanted != flags) {
        window->setFlags(wanted);
    }
}

// Paints a layered window's picture, and recomputes the colour-key shape after each paint (the
// contents may have changed), once per turn of the event loop.
class LayeredFilter final : public QObject
{
public:
    LayeredFilter(QWidget* widget, HWND hwnd) : QObject(widget), hwnd_(hwnd)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(object);
        State* state = FindState(hwnd_);
        if (!state) {
            return false;
        }
        if (event->type() == QEvent::Paint && !state->picture.isNull()) {
            QPainter painter(widget);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, state->picture);
            ScheduleShape();
            return true;
        }
        if (event->type() == QEvent::Show) {
            // A form's first showing makes its window flags anew from its own properties.
            ReapplyExStyle(widget, state->exStyle);
        }
        if (event->type() == QEvent::Paint || event->type() == QEvent::Resize ||
            event->type() == QEvent::Show) {
            ScheduleShape();
        }
        return false;
    }

private:
    void ScheduleShape()
    {
        State* state = FindState(hwnd_);
        if (pending_ || !state || !state->colourKey) {
            return;
        }
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            ApplyShape(hwnd_);
        });
    }

    HWND hwnd_;
    bool pending_ = false;
};

void EnsureFilter(HWND hwnd, State& state)
{
    if (!state.layeredFilter) {
        if (QWidget* widget = WidgetOf(hwnd)) {
            state.layeredFilter = new LayeredFilter(widget, hwnd);
        }
    }
}

// A window that shows per-pixel alpha needs a visual with an alpha channel, chosen when its X
// window is made: an existing window without one is made again.
void EnsureAlphaVisual(QWidget* widget)
{
    if (widget->testAttribute(Qt::WA_TranslucentBackground) && widget->windowHandle() &&
        widget->windowHandle()->format().alphaBufferSize() > 0) {
        return;
    }
    widget->setAttribute(Qt::WA_TranslucentBackground, true);
    QWindow* window = widget->windowHandle();
    if (!window || !window->handle()) {
        return;
    }
    bool shown = widget->isVisible();
    bool had = widget->testAttribute(Qt::WA_ShowWithoutActivating);
    widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    widget->hide();
    window->destroy();
    QSurfaceFormat format = window->format();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    if (shown) {
        widget->show();
    }
    widget->setAttribute(Qt::WA_ShowWithoutActivating, had);
}

bool Layered(HWND hwnd)
{
    return (ExStyleOf(hwnd) & WS_EX_LAYERED) != 0;
}

} // namespace

namespace Platform::WindowState {

DWORD ExStyleOf(HWND hwnd)
{
    QWidget* widget = WidgetOf(hwnd);
    if (!widget) {
        return 0;
    }
    State* state = FindState(hwnd);
    DWORD style = state ? state->exStyle : 0;
    // A form drawn with constant opacity or a colour key is a layered window, as the class
    // library makes it; with WS_EX_TRANSPARENT the mouse then goes through it.
    if (auto* form = dynamic_cast<TCustomForm*>(FindControl(hwnd))) {
        if (form->AlphaBlend() || form->TransparentColor()) {
            style |= WS_EX_LAYERED;
        }
    }
    QWidget* window = widget->isWindow() ? widget : nullptr;
    if (window) {
        Qt::WindowFlags flags =
            window->windowHandle() ? window->windowHandle()->flags() : window->windowFlags();
        if (flags & Qt::WindowStaysOnTopHint) {
            style |= WS_EX_TOPMOST;
        }
        if ((flags & Qt::WindowType_Mask) == Qt::Tool) {
            style |= WS_EX_TOOLWINDOW;
        }
        if (flags & Qt::WindowDoesNotAcceptFocus) {
            style |= WS_EX_NOACTIVATE;
        }
        if (flags & Qt::WindowTransparentForInput) {
            style |= WS_EX_TRANSPARENT;
        }
    }
    return style;
}

void ApplyExStyle(HWND hwnd, DWORD oldStyle, DWORD newStyle)
{
    QWidget* widget = WidgetOf(hwnd);
    if (!widget) {
        return;
    }
    DWORD changed = oldStyle ^ newStyle;
    EnsureFilter(hwnd, StateOf(hwnd));
    if (widget->isWindow()) {
        auto setFlag = [&](Qt::WindowType flag, bool on) {
            if (QWindow* window = widget->windowHandle()) {
                // On the X window itself: the widget would unmap and map it again.
                window->setFlag(flag, on);
            } else {
                widget->setWindowFlag(flag, on);
            }
        };
        if (changed & WS_EX_NOACTIVATE) {
            setFlag(Qt::WindowDoesNotAcceptFocus, newStyle & WS_EX_NOACTIVATE);
            widget->setAttribute(Qt::WA_ShowWithoutActivating, newStyle & WS_EX_NOACTIVATE);
        }
        if (changed & (WS_EX_TRANSPARENT | WS_EX_LAYERED)) {
            // Input passes through a layered window that is also transparent.
            setFlag(Qt::WindowTransparentForInput,
                    (newStyle & WS_EX_TRANSPARENT) && (newStyle & WS_EX_LAYERED));
        }
        if (changed & WS_EX_TOOLWINDOW) {
            Qt::WindowFlags flags =
                widget->windowHandle() ? widget->windowHandle()->flags() : widget->windowFlags();
            flags &= ~Qt::WindowType_Mask;
            flags |= (newStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
            if (QWindow* window = widget->windowHandle()) {
                window->setFlags(flags);
            } else {
                widget->setWindowFlags(flags);
            }
        }
    }
    if ((changed & WS_EX_LAYERED) && !(newStyle & WS_EX_LAYERED)) {
        // No longer layered: opaque, no colour key, no picture.
        if (State* state = FindState(hwnd)) {
            state->colourKey = false;
            state->picture = QImage();
        }
        widget->setWindowOpacity(1.0);
        ApplyShape(hwnd);
        widget->update();
    }
}

QImage LayeredPicture(HWND hwnd)
{
    State* state = FindState(hwnd);
    return state ? state->picture : QImage();
}

} // namespace Platform::WindowState

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw)
{
    if (!WidgetOf(hWnd)) {
        SetLastError(IsRemote(hWnd)          ? ERROR_ACCESS_DENIED
                     : FindClassWindow(hWnd) ? ERROR_NOT_SUPPORTED
                                             : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::optional<QRegion> shape;
    if (hRgn) {
        QRegion region;
        if (!Gdi::RegionOf(hRgn, region)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        shape = region;
    }
    State& state = StateOf(hWnd);
    state.region = shape;
    if (hRgn) {
        // The window owns the region now.
        DeleteObject(hRgn);
    }
    ApplyShape(hWnd);
    if (bRedraw) {
        WidgetOf(hWnd)->update();
    }
    return 1;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn)
{
    State* state = FindState(hWnd);
    if (!state || !state->region || !Gdi::SetRegion(hRgn, *state->region)) {
        return 0; // ERROR
    }
    if (state->region->isEmpty()) {
        return NULLREGION;
    }
    return state->region->rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    QWidget* widget = WidgetOf(hwnd);
    if (!widget) {
        SetLastError(IsRemote(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!Layered(hwnd) || !widget->isWindow()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    State& state = StateOf(hwnd);
    widget->setWindowOpacity(dwFlags & LWA_ALPHA ? bAlpha / 255.0 : 1.0);
    state.colourKey = (dwFlags & LWA_COLORKEY) != 0;
    state.key = crKey;
    EnsureFilter(hwnd, state);
    ApplyShape(hwnd);
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hWnd, HDC, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc,
                         COLORREF crKey, BLENDFUNCTION* pblend, DWORD dwFlags)
{
    QWidget* widget = WidgetOf(hWnd);
    if (!widget) {
        SetLastError(IsRemote(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!Layered(hWnd) || !widget->isWindow() || ((dwFlags & ULW_ALPHA) && !pblend)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TWinControl* control = FindControl(hWnd);
    if (pptDst || psize) {
        int left = pptDst ? pptDst->x : control->Left();
        int top = pptDst ? pptDst->y : control->Top();
        int width = psize ? psize->cx : control->Width();
        int height = psize ? psize->cy : control->Height();
        control->SetBounds(left, top, width, height);
        widget->setGeometry(left, top, width, height);
    }
    State& state = StateOf(hWnd);
    if (hdcSrc) {
        QImage source = Gdi::SelectedImage(hdcSrc);
        if (source.isNull()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        QPoint from = pptSrc ? QPoint(pptSrc->x, pptSrc->y) : QPoint(0, 0);
        QSize size = psize ? QSize(psize->cx, psize->cy) : widget->size();
        QImage picture = source.copy(QRect(from, size));
        bool perPixel = (dwFlags & ULW_ALPHA) && (pblend->AlphaFormat & AC_SRC_ALPHA);
        if (perPixel) {
            // The bytes are premultiplied already, as the caller made them.
            // The bytes are read as they are: a 32-bit bitmap's fourth byte is its alpha.
            if (picture.depth() != 32) {
                picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
            picture = QImage(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                             QImage::Format_ARGB32_Premultiplied)
                          .copy();
        } else {
            picture = picture.convertToFormat(QImage::Format_RGB32)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        if ((dwFlags & ULW_ALPHA) && pblend->SourceConstantAlpha != 255) {
            QImage faded(picture.size(), QImage::Format_ARGB32_Premultiplied);
            faded.fill(Qt::transparent);
            QPainter painter(&faded);
            painter.setOpacity(pblend->SourceConstantAlpha / 255.0);
            painter.drawImage(0, 0, picture);
            painter.end();
            picture = faded;
        }
        if (perPixel || (dwFlags & ULW_ALPHA)) {
            EnsureAlphaVisual(widget);
        }
        state.picture = picture;
    }
    state.colourKey = (dwFlags & ULW_COLORKEY) != 0;
    state.key = crKey;
    EnsureFilter(hWnd, state);
    ApplyShape(hWnd);
    widget->update();
    return TRUE;
}
