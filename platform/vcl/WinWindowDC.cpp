#include "platform/vcl/WinWindowDC.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"
#include "platform/win/gdi/GdiQt.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <map>

namespace {

// What a window shows of its DCs. User-interface thread only.
struct Surface
{
    QImage picture;       // handed back by the last ReleaseDC
    bool pending = false; // to be shown at the next paint
    bool showing = false; // the window shows it now
    bool rendering = false;
};

class SurfaceFilter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

std::map<QWidget*, Surface>& Surfaces()
{
    static auto* surfaces = new std::map<QWidget*, Surface>; // never destroyed: windows may outlive statics
    return *surfaces;
}

SurfaceFilter* Filter()
{
    static auto* filter = new SurfaceFilter;
    return filter;
}

Surface& SurfaceOf(QWidget* widget)
{
    auto it = Surfaces().find(widget);
    if (it == Surfaces().end()) {
        it = Surfaces().emplace(widget, Surface{}).first;
        widget->installEventFilter(Filter());
        QObject::connect(widget, &QObject::destroyed, Filter(), [widget] { Surfaces().erase(widget); });
    }
    return it->second;
}

bool SurfaceFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint) {
        return false;
    }
    auto it = Surfaces().find(static_cast<QWidget*>(watched));
    if (it == Surfaces().end()) {
        // A control without a window of its own is part of its window's painting: what the
        // window's DCs drew covers it until the window paints itself again (Qt paints a parent
        // before its children, so a repaint of the window clears `showing` first).
        QWidget* parent = static_cast<QWidget*>(watched)->parentWidget();
        auto window = parent ? Surfaces().find(parent) : Surfaces().end();
        return window != Surfaces().end() && window->second.showing && !window->second.rendering;
    }
    if (it->second.rendering) {
        return false;
    }
    Surface& s = it->second;
    if (!s.pending) {
        s.showing = false; // the window paints itself: what the DCs drew is gone
        return false;
    }
    QPainter painter(static_cast<QWidget*>(watched));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, s.picture);
    s.pending = false;
    s.showing = true;
    return true;
}

// The window's widget, or null with the last error set.
QWidget* WidgetOf(HWND window, bool wholeWindow, DWORD& error)
{
    TWinControl* control = FindControl(window);
    if (!control || !control->Widget()) {
        error = ERROR_INVALID_WINDOW_HANDLE;
        return nullptr;
    }
    QWidget* widget = control->Widget();
    // The frame of a top-level window is the window manager's: nothing of ours draws there.
    if (wholeWindow && widget->isWindow() && !(widget->windowFlags() & Qt::FramelessWindowHint)) {
        error = ERROR_NOT_SUPPORTED;
        return nullptr;
    }
    return widget;
}

bool OpenOnUiThread(HWND window, bool wholeWindow, QImage& picture, DWORD& error)
{
    QWidget* widget = WidgetOf(window, wholeWindow, error);
    if (!widget) {
        return false;
    }
    Surface& s = SurfaceOf(widget);
    const QSize size = widget->size().expandedTo(QSize(1, 1));
    if ((s.showing || s.pending) && s.picture.size() == size) {
        picture = s.picture;
        return true;
    }
    picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    s.rendering = true;
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    s.rendering = false;
    return true;
}

void PresentOnUiThread(HWND window, bool wholeWindow, const QImage& picture)
{
    DWORD error = 0;
    QWidget* widget = WidgetOf(window, wholeWindow, error);
    if (!widget) {
        return; // the window went while the picture travelled
    }
    Surface& s = SurfaceOf(widget);
    s.picture = picture;
    s.pending = true;
    // The picture holds the window's controls without a window of their own as they were when
    // the DC was taken: they must not paint over it.
    if (TWinControl* control = FindControl(window)) {
        for (int i = 0; i < control->ControlCount(); ++i) {
            TControl* child = control->Controls(i);
            if (!dynamic_cast<TWinControl*>(child) && child->Widget()) {
                child->Widget()->installEventFilter(Filter());
            }
        }
    }
    if (widget->isVisible()) {
        widget->repaint();
    }
}

bool Open(HWND window, bool wholeWindow, QImage& picture)
{
    bool opened = false;
    DWORD error = 0;
    // The window belongs to the user-interface thread; a worker waits for it there, as a
    // Synchronize does (a user-interface thread waiting for the worker still serves it).
    TThread::Synchronize(nullptr, [&] { opened = OpenOnUiThread(window, wholeWindow, picture, error); });
    if (!opened) {
        SetLastError(error);
    }
    return opened;
}

void Present(HWND window, bool wholeWindow, const QImage& picture)
{
    if (TThread::IsMainThread()) {
        PresentOnUiThread(window, wholeWindow, picture);
        return;
    }
    TThread::Queue(nullptr,
                   [window, wholeWindow, picture] { PresentOnUiThread(window, wholeWindow, picture); });
}

} // namespace

namespace Platform {

void InstallWindowDCs()
{
    static const Gdi::WindowDCProvider provider{&Open, &Present};
    Gdi::SetWindowDCProvider(&provider);
}

} // namespace Platform
