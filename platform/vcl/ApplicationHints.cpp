// The application's hints: which control's hint shows, when it appears and when it goes.
//
// One tracker per process, made with the first control that gets a hint (or the first call of the
// application's hint members). It watches the mouse on the program's windows with an event
// filter on Qt's application object, looks up the control under the mouse that shows a hint,
// and runs the pause, hide and reshow timers. Controls are held under free notification, so a
// control freed while its hint waits or shows leaves nothing behind.

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintTracking.h"
#include "platform/vcl/HintWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <map>
#include <memory>

namespace {

class HintTracker;

class HintEventFilter : public QObject
{
public:
    explicit HintEventFilter(HintTracker* tracker) : tracker_(tracker) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HintTracker* tracker_;
};

class HintTracker : public TComponent
{
public:
    static HintTracker& Instance()
    {
        static HintTracker* tracker = [] {
            Platform::EnsureApplication();
            return new HintTracker; // lives as long as the process
        }();
        return *tracker;
    }

    bool showHint = true;
    int hintPause = 500;
    int hintHidePause = 2500;
    int hintShortPause = 50;
    TColor hintColor = clInfoBk;
    THintWindowClass windowClass = HintWindowClassOf<THintWindow>();

    void Watch(TControl* control)
    {
        QWidget* w = control->Widget();
        if (!w) {
            return;
        }
        if (!control->Hint().IsEmpty()) {
            if (controls_.emplace(w, control).second) {
                control->FreeNotification(this);
            }
        }
        if (control == hintControl_ && (!control->ShowHint() || control->Hint().IsEmpty())) {
            CancelHint();
        }
    }

    void MouseMoved(QWindow* window, const QPoint& global)
    {
        lastMouse_ = global;
        TControl* control = showHint ? HintControlAt(TopWidget(window), global) : nullptr;
        if (control && control == hintControl_ && cursorRect_.Contains(TPoint(global.x(), global.y()))) {
            return; // still over the same hint
        }
        bool wasShowing = WindowShowing();
        HideWindow();
        StopTimers();
        SetHintControl(control);
        if (control) {
            cursorRect_ = ScreenClientRect(control);
            showTimer_.start(wasShowing ? hintShortPause : hintPause);
        }
    }

    void ActivateHint(const TPoint& cursorPos)
    {
        lastMouse_ = QPoint(cursorPos.x, cursorPos.y);
        StopTimers();
        TControl* control = showHint ? HintControlAt(TopWidgetAt(lastMouse_), lastMouse_) : nullptr;
        SetHintControl(control);
        if (!control) {
            HideWindow();
            return;
        }
        THintInfo info;
        info.HintControl = control;
        info.HintWindowClass = windowClass;
        // Below the cursor, as tall as the arrow.
        info.HintPos = TPoint(cursorPos.x, cursorPos.y + 20);
        info.HintMaxWidth = Screen->Width();
        info.HintColor = hintColor;
        info.CursorRect = control->ClientRect();
        info.CursorPos = control->ScreenToClient(cursorPos);
        info.HideTimeout = hintHidePause;
        info.HintStr = GetShortHint(control->Hint());
        bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
        if (hintControl_ != control) {
            return; // the control went away while it answered
        }
        if (canShow && Application->OnShowHint) {
            Application->OnShowHint(info.HintStr, canShow, info);
        }
        if (hintControl_ != control) {
            return;
        }
        TPoint topLeft = control->ClientToScreen(TPoint(info.CursorRect.left, info.CursorRect.top));
        cursorRect_ = TRect(topLeft.x, topLeft.y, topLeft.x + info.CursorRect.Width(),
                            topLeft.y + info.CursorRect.Height());
        if (!canShow || info.HintStr.IsEmpty()) {
            HideWindow();
            return;
        }
        THintWindow* window = WindowOf(info.HintWindowClass);
        if (!window) {
            return;
        }
        window->SetColor(info.HintColor);
        TRect r = window->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
        r.Offset(info.HintPos.x, info.HintPos.y);
        window->ActivateHintData(r, info.HintStr, info.HintData);
        if (info.HideTimeout > 0) {
            hideTimer_.start(info.HideTimeout);
        }
        if (info.ReshowTimeout > 0) {
            reshowTimer_.start(info.ReshowTimeout);
        }
    }

    void CancelHint()
    {
        if (hintControl_) {
            HideHint();
            SetHintControl(nullptr);
        }
        StopTimers();
    }

    void HideHint()
    {
        StopTimers();
        HideWindow();
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation != opRemove) {
            return;
        }
        if (AComponent == window_) {
            window_ = nullptr;
        }
        if (AComponent == hintControl_) {
            hintControl_ = nullptr;
            StopTimers();
            HideWindow();
        }
        std::erase_if(controls_, [&](const auto& entry) { return entry.second == AComponent; });
    }

private:
    HintTracker() : TComponent(nullptr), filter_(this)
    {
        qApp->installEventFilter(&filter_);
        for (QTimer* t : {&showTimer_, &hideTimer_, &reshowTimer_}) {
            t->setSingleShot(true);
            // A coarse timer may fire a little early; a hint never comes before its pause.
            t->setTimerType(Qt::PreciseTimer);
        }
        QObject::connect(&showTimer_, &QTimer::timeout, [this] {
            Platform::GuardEvent([&] { ActivateHint(TPoint(lastMouse_.x(), lastMouse_.y())); });
        });
        QObject::connect(&hideTimer_, &QTimer::timeout,
                         [this] { Platform::GuardEvent([&] { HideHint(); }); });
        QObject::connect(&reshowTimer_, &QTimer::timeout, [this] {
            Platform::GuardEvent([&] { ActivateHint(TPoint(lastMouse_.x(), lastMouse_.y())); });
        });
    }

    bool WindowShowing() const { return window_ && window_->IsHintShowing(); }

    void HideWindow()
    {
        if (window_) {
            window_->ReleaseHandle();
        }
    }

    void StopTimers()
    {
        showTimer_.stop();
        hideTimer_.stop();
        reshowTimer_.stop();
    }

    void SetHintControl(TControl* control)
    {
        if (control == hintControl_) {
            return;
        }
        // Watched controls stay under notification; others are held only while they hint.
        if (hintControl_ && !IsWatched(hintControl_)) {
            hintControl_->RemoveFreeNotification(this);
        }
        hintControl_ = control;
        if (control) {
            control->FreeNotification(this);
        }
    }

    bool IsWatched(TControl* control) const
    {
        for (const auto& entry : controls_) {
            if (entry.second == control) {
                return true;
            }
        }
        return false;
    }

    // The hint window of the class, made anew when the class changed.
    THintWindow* WindowOf(THintWindowClass cls)
    {
        if (!cls) {
            cls = HintWindowClassOf<THintWindow>();
        }
        if (window_ && cls != windowMadeBy_) {
            THintWindow* old = window_;
            window_ = nullptr;
            delete old;
        }
        if (!window_) {
            window_ = cls(this);
            windowMadeBy_ = cls;
            if (window_) {
                window_->FreeNotification(this);
            }
        }
        return window_;
    }

    static QWidget* TopWidget(QWindow* window)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == window) {
                return w;
            }
        }
        return nullptr;
    }

    // The shown top-level window under a screen point, hint windows left out.
    static QWidget* TopWidgetAt(const QPoint& global)
    {
        QWidget* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowType() != Qt::ToolTip && w->frameGeometry().contains(global)) {
                if (!found || w->isActiveWindow()) {
                    found = w;
                }
            }
        }
        return found;
    }

    // The innermost control under the point whose hint is to show, walking out to its parents
    // as the class library does.
    TControl* HintControlAt(QWidget* top, const QPoint& global) const
    {
        if (!top) {
            return nullptr;
        }
        QWidget* w = top->childAt(top->mapFromGlobal(global));
        for (w = w ? w : top; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            auto it = controls_.find(w);
            if (it != controls_.end() && it->second->ShowHint() && !it->second->Hint().IsEmpty()) {
                return it->second;
            }
        }
        return nullptr;
    }

    static TRect ScreenClientRect(TControl* control)
    {
        TPoint p = control->ClientToScreen(TPoint(0, 0));
        return TRect(p.x, p.y, p.x + control->ClientWidth(), p.y + control->ClientHeight());
    }

    HintEventFilter filter_;
    QTimer showTimer_, hideTimer_, reshowTimer_;
    std::map<QWidget*, TControl*> controls_;
    TControl* hintControl_ = nullptr;
    TRect cursorRect_;
    QPoint lastMouse_;
    THintWindow* window_ = nullptr;
    THintWindowClass windowMadeBy_ = nullptr;
};

bool HintEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Qt hands every input event to the top-level window first; watching there sees the mouse
    // over all widgets, whether they track it or not.
    if (!watched->isWindowType()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->buttons() == Qt::NoButton) {
            tracker_->MouseMoved(static_cast<QWindow*>(watched), e->globalPosition().toPoint());
        } else {
            tracker_->CancelHint();
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::Leave:
        tracker_->CancelHint();
        break;
    default:
        break;
    }
    return false;
}

} // namespace

void Platform::HintChanged(TControl* Control)
{
    HintTracker::Instance().Watch(Control);
}

bool TApplication::ShowHint() const
{
    return HintTracker::Instance().showHint;
}

void TApplication::SetShowHint(bool Value)
{
    HintTracker& t = HintTracker::Instance();
    t.showHint = Value;
    if (!Value) {
        t.CancelHint();
    }
}

int TApplication::HintPause() const
{
    return HintTracker::Instance().hintPause;
}

void TApplication::SetHintPause(int Value)
{
    HintTracker::Instance().hintPause = Value;
}

int TApplication::HintHidePause() const
{
    return HintTracker::Instance().hintHidePause;
}

void TApplication::SetHintHidePause(int Value)
{
    HintTracker::Instance().hintHidePause = Value;
}

int TApplication::HintShortPause() const
{
    return HintTracker::Instance().hintShortPause;
}

void TApplication::SetHintShortPause(int Value)
{
    HintTracker::Instance().hintShortPause = Value;
}

TColor TApplication::HintColor() const
{
    return HintTracker::Instance().hintColor;
}

void TApplication::SetHintColor(TColor Value)
{
    HintTracker::Instance().hintColor = Value;
}

THintWindowClass TApplication::HintWindowClass() const
{
    return HintTracker::Instance().windowClass;
}

void TApplication::SetHintWindowClass(THintWindowClass Value)
{
    HintTracker::Instance().windowClass = Value;
}

void TApplication::ActivateHint(const TPoint& CursorPos)
{
    HintTracker::Instance().ActivateHint(CursorPos);
}

void TApplication::CancelHint()
{
    HintTracker::Instance().CancelHint();
}

void TApplication::HideHint()
{
    HintTracker::Instance().HideHint();
}
