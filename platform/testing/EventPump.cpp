#include "platform/testing/EventPump.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <thread>

namespace TestSupport {

bool PumpUntil(const std::function<bool()>& done, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Application->ProcessMessages();
        // Lets another thread or process that the condition waits for run between passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool PumpPast(int milliseconds, int hangGuardMilliseconds)
{
    // A timer of its own (not QTimer::singleShot's shared one) that the pump can stop if the hang
    // guard ends the wait first.
    QTimer sentinel;
    sentinel.setSingleShot(true);
    sentinel.setTimerType(Qt::PreciseTimer);
    bool fired = false;
    QObject::connect(&sentinel, &QTimer::timeout, [&] { fired = true; });
    sentinel.start(milliseconds);
    const bool passed = PumpUntil([&] { return fired; }, milliseconds + hangGuardMilliseconds);
    // Zero-time timers and posted events that the due timers' handlers started.
    for (int i = 0; i < 3; ++i) {
        Application->ProcessMessages();
    }
    return passed;
}

bool Exposed(QWidget* w)
{
    // A child widget has no window of its own: the window that shows it is its top level's.
    return w && w->isVisible() && w->window()->windowHandle() && w->window()->windowHandle()->isExposed();
}

bool PaintedOnDisplay(QWidget* w, int milliseconds)
{
    if (!PumpUntil([&] { return Exposed(w); }, milliseconds)) {
        return false;
    }
    w->repaint();
    SyncWithDisplay();
    return true;
}

void SyncWithDisplay()
{
    QGuiApplication::sync();
}

bool MouseButtonsUp()
{
    return QGuiApplication::mouseButtons() == Qt::NoButton;
}

struct MouseArrivals::Filter : QObject
{
    explicit Filter(MouseArrivals& arrivals) : arrivals_(arrivals) { qApp->installEventFilter(this); }
    ~Filter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched->isWindowType()) {
            if (e->type() == QEvent::MouseButtonPress) {
                arrivals_.presses.push_back(static_cast<double>(Now()));
            } else if (e->type() == QEvent::MouseButtonRelease) {
                arrivals_.releases.push_back(static_cast<double>(Now()));
            }
        }
        return false;
    }
    MouseArrivals& arrivals_;
};

MouseArrivals::MouseArrivals() : filter_(std::make_unique<Filter>(*this)) {}

MouseArrivals::~MouseArrivals() = default;

bool PressReaches(QWidget* w, int x, int y, int milliseconds)
{
    if (!w) {
        return false;
    }
    const QPoint at = w->mapFromGlobal(QPoint(x, y));
    const bool inside =
        PumpUntil([&] { return w->rect().contains(at) && (w->mask().isEmpty() || w->mask().contains(at)); },
                  milliseconds);
    QGuiApplication::sync();
    return inside;
}

bool PlaceOnScreen(QWidget* w, int index)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!w || index < 0 || index >= screens.size()) {
        return false;
    }
    w->setScreen(screens.at(index));
    return true;
}

} // namespace TestSupport
