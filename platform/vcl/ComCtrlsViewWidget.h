#pragma once

// The widget behind the list and tree views (platform-internal): a scroll area whose viewport
// the control paints itself, row by row, so its custom-draw events see every item.

#include "platform/vcl/ComCtrlsListView.h"
#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/GraphicsQt.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>

#include <functional>

namespace Platform {

class ViewWidget : public ControlWidget<QAbstractScrollArea>
{
public:
    using PaintHandler = std::function<void(QPainter& painter, const QRect& area)>;

    ViewWidget(TControl* control, PaintHandler paint)
        : ControlWidget<QAbstractScrollArea>(control), paint_(std::move(paint))
    {
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAutoFillBackground(false);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void SetPainter(PaintHandler paint) { paint_ = std::move(paint); }
    void SetScrolled(std::function<void()> scrolled) { scrolled_ = std::move(scrolled); }

protected:
    // The control's Invalidate and Repaint reach the scroll area, not the viewport the rows are
    // drawn on: a paint of the area itself repaints the viewport too.
    //
    // Controls placed on the view (a combo box inside a list) are put on the viewport, so their
    // positions count from the client area as the class library's do, not from the outer frame.
    // That happens once control has returned to the event loop: reparenting inside the
    // ChildAdded notice would cut into Qt's own reparenting of the same widget.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            viewport()->update();
        } else if (event->type() == QEvent::ChildAdded) {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
            if (child && dynamic_cast<ControlWidgetBase*>(child)) {
                QPointer<QWidget> guarded(child);
                QMetaObject::invokeMethod(
                    viewport(), [this, guarded] { AdoptChild(guarded.data()); }, Qt::QueuedConnection);
            }
        }
        return ControlWidget<QAbstractScrollArea>::event(event);
    }
    void AdoptChild(QWidget* child)
    {
        if (!child || child->parentWidget() != this) {
            return;
        }
        bool hidden = child->isHidden();
        QRect geometry = child->geometry();
        child->setParent(viewport());
        child->setGeometry(geometry);
        child->setVisible(!hidden);
    }
    // Only the viewport's paint events arrive here; the frame is the scroll area's own.
    void paintEvent(QPaintEvent* event) override
    {
        if (!paint_ || !Control()) {
            return;
        }
        QPainter painter(viewport());
        GuardEvent([&] { paint_(painter, event->rect()); });
    }
    void scrollContentsBy(int, int) override
    {
        if (scrolled_) {
            scrolled_();
        }
        viewport()->update();
    }

private:
    PaintHandler paint_;
    std::function<void()> scrolled_;
};

// A view widget, made after the application object exists.
inline ViewWidget* MakeViewWidget(TControl* control, ViewWidget::PaintHandler paint)
{
    EnsureApplication();
    return new ViewWidget(control, std::move(paint));
}

// One paint of a view's viewport (whole is its rectangle): the background, the view's canvas on
// painter, OnCustomDraw and the cdPrePaint stage; when those left the default drawing on,
// paintContent draws the rows and the cdPostPaint stage follows.
template <typename View>
void PaintView(View* view, QPainter& painter, const QRect& area, const QRect& whole,
               const std::function<void()>& paintContent)
{
    TCanvas* canvas = view->Canvas();
    painter.fillRect(area, ToQColor(view->Color()));
    AttachCanvas(canvas, &painter);
    canvas->Font()->Assign(view->Font());
    canvas->Brush()->SetColor(view->Color());
    TRect client(0, 0, whole.width(), whole.height());
    bool defaultDraw = true;
    GuardEvent([&] {
        if (view->OnCustomDraw) {
            view->OnCustomDraw(view, client, defaultDraw);
        }
        if (defaultDraw && view->OnAdvancedCustomDraw) {
            view->OnAdvancedCustomDraw(view, client, cdPrePaint, defaultDraw);
        }
    });
    if (defaultDraw) {
        paintContent();
        GuardEvent([&] {
            if (view->OnAdvancedCustomDraw) {
                canvas->Font()->Assign(view->Font());
                canvas->Brush()->SetColor(view->Color());
                view->OnAdvancedCustomDraw(view, client, cdPostPaint, defaultDraw);
            }
        });
    }
    DetachCanvas(canvas);
}

// The hit-test flags of a point outside the view's client area; empty for a point inside it.
template <typename View> THitTests HitTestsOutside(const View* view, int X, int Y)
{
    THitTests result;
    if (Y < 0) {
        result << htAbove;
    } else if (Y >= view->ClientHeight()) {
        result << htBelow;
    }
    if (X < 0) {
        result << htToLeft;
    } else if (X >= view->ClientWidth()) {
        result << htToRight;
    }
    return result;
}

// Points field at value, moving watcher's free notification from the old component to the new.
template <typename T> void SetWatched(TComponent* watcher, T*& field, T* value)
{
    if (field) {
        field->RemoveFreeNotification(watcher);
    }
    field = value;
    if (value) {
        value->FreeNotification(watcher);
    }
}

} // namespace Platform
