#pragma once

// Waiting in tests for something the event loop delivers (a posted message, a queued call, a
// timer, a window shown), without a fixed sleep.

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace TestSupport {

// Runs the application's event loop (Application->ProcessMessages, which also runs the calls
// threads queued) until done() holds or the time is up; whether done() held. Call it on the
// thread that owns the application object. The time is a hang guard, not a measure: the default
// leaves a busy machine (every core taken by other work) room to get there.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 30000);

// Runs the event loop until a timer of the given interval, started now on this thread, has fired,
// then a few passes more for the work those timers posted; false only when that took longer than
// the hang guard. Qt fires due timers in the order they fall due, so every timer of this thread
// that falls due sooner has fired by then however slow the machine is: a check that something did
// NOT happen after a pause holds only once the pause's timer has had its turn, which a fixed-time
// PumpUntil([] { return false; }, N) does not promise on a busy machine.
bool PumpPast(int milliseconds, int hangGuardMilliseconds = 60000);

// Whether the widget is shown and the window that shows it (its own, or its top level's for a
// child widget) exposed on the display (false for null).
bool Exposed(QWidget* w);

// Waits (running the event loop) until the widget's window is exposed, then paints it at once and
// makes a round trip to the display server, so the server holds the picture when this returns;
// false when the window was not exposed within the time.
bool PaintedOnDisplay(QWidget* w, int milliseconds = 60000);

// A round trip to the display server: every request the program made so far has been handled.
void SyncWithDisplay();

// Whether no mouse button is down as far as the program has been told.
bool MouseButtonsUp();

// Records, while it lives, when mouse presses and releases reached the program's windows (once
// each, at the window, before any control handled them), on the class library's clock (`Now()`,
// in days): what a control that takes the time of a press sees at the earliest, and how many
// releases the program has been handed.
class MouseArrivals
{
public:
    MouseArrivals();
    ~MouseArrivals();
    MouseArrivals(const MouseArrivals&) = delete;
    MouseArrivals& operator=(const MouseArrivals&) = delete;
    std::vector<double> presses;
    std::vector<double> releases;

private:
    struct Filter;
    std::unique_ptr<Filter> filter_;
};

// Waits until a press at the screen point (x, y) would reach the widget's window (inside it and
// inside its shape), then until the X server has done what the program asked of it so far; whether
// the point came inside. A colour-keyed window takes its shape from its painting a turn of the event
// loop later: a press from another client (xdotool) that came first would go to the window beneath.
bool PressReaches(QWidget* w, int x, int y, int milliseconds = 10000);

// Puts a window (a form's widget, before it is shown) on Qt's screen number index, for tests on a
// display of several X screens, whose screens all start at 0, 0 so that a place names none; false
// when there is no such screen.
bool PlaceOnScreen(QWidget* w, int index);

} // namespace TestSupport
