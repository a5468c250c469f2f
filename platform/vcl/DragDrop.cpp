#include "platform/vcl/DragDrop.h"
#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/DragDropInternal.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WindowTable.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

// The running drag: one per process, on the user-interface thread. While it runs, an event
// filter on the application takes the mouse and Escape from the controls, as the class
// library's drag takes the capture.

namespace Platform {

// The floating picture of a drag image list.
class DragImageWindow : public QWidget
{
public:
    DragImageWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void SetPicture(const QImage& picture)
    {
        picture_ = picture;
        resize(picture.size());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
};

namespace {

constexpr int kDefaultDragThreshold = 5;
// The class library starts an automatic drag at the press.
constexpr bool kAutoDragImmediate = true;

class DragInputFilter;

struct DragState
{
    // The control being dragged, from BeginDrag until its DoEndDrag has run.
    TControl* control = nullptr;
    // The running drag's object; null once the drag is ending.
    TDragObject* object = nullptr;
    // The object of a drag that is ending (drop and end events still to run).
    TDragObject* finishing = nullptr;
    // The drag made the object (the targets then see the control as Source).
    bool internalObject = false;
    bool freeObject = false;
    // Past the threshold.
    bool active = false;
    int threshold = kDefaultDragThreshold;
    TPoint startPos;
    TDragImageList* images = nullptr;
    bool cursorShown = false;
    DragInputFilter* filter = nullptr;
    // The pointer's place in the last mouse message a control received.
    bool pointerNoted = false;
    TPoint pointer;
};

DragState& State()
{
    static auto* state = new DragState; // lives as long as the process
    return *state;
}

void DragTo(const TPoint& pos);
void DragDone(bool drop);

// Takes the mouse and Escape from every widget while the drag runs.
class DragInputFilter : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each input event passes the filter twice, for its window and for its widget: the
        // window's pass keeps Qt's own state (implicit grabs, button states) right.
        if (!watched->isWidgetType()) {
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            NoteInputState(e->modifiers(), e->buttons());
            QPoint p = e->globalPosition().toPoint();
            GuardEvent([&] { DragTo(TPoint(p.x(), p.y())); });
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            NoteInputState(e->modifiers(), e->buttons());
            if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
                QPoint p = e->globalPosition().toPoint();
                GuardEvent([&] {
                    // A release away from the last move drops where it happened.
                    TDragObject* object = GetDragObject();
                    if (object && !(object->DragPos() == TPoint(p.x(), p.y()))) {
                        DragTo(TPoint(p.x(), p.y()));
                    }
                    DragDone(true);
                });
            }
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                GuardEvent([] { DragDone(false); });
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

TPoint CursorPos()
{
    DragState& s = State();
    if (s.pointerNoted) {
        return s.pointer;
    }
    QPoint p = QCursor::pos();
    return TPoint(p.x(), p.y());
}

// The control (of any form of the program) whose widget is w or holds w.
TControl* FindInControl(TControl* control, QWidget* w)
{
    if (control->Widget() == w) {
        return control;
    }
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        for (int i = 0; i < wc->ControlCount(); ++i) {
            TControl* child = wc->Controls(i);
            if (child->Widget() && child->Widget()->isAncestorOf(w)) {
                return FindInControl(child, w);
            }
            if (child->Widget() == w) {
                return child;
            }
        }
    }
    return control;
}

TControl* ControlOfWidget(QWidget* w)
{
    if (!w) {
        return nullptr;
    }
    QWidget* window = w->window();
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        if (form && form->Widget() == window) {
            return FindInControl(form, w);
        }
    }
    return nullptr;
}

bool IsDragImage(QWidget* w)
{
    return dynamic_cast<DragImageWindow*>(w) != nullptr;
}

// The enabled control under the screen point, or null over none of ours.
TControl* FindDragTarget(const TPoint& pos)
{
    QPoint p(pos.x, pos.y);
    QWidget* w = QApplication::widgetAt(p);
    if (!w || IsDragImage(w->window())) {
        w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && !IsDragImage(top) && top->geometry().contains(p)) {
                QWidget* child = top->childAt(top->mapFromGlobal(p));
                w = child ? child : top;
                if (top->isActiveWindow()) {
                    break;
                }
            }
        }
    }
    TControl* control = ControlOfWidget(w);
    while (control && !control->Enabled()) {
        control = control->Parent();
    }
    return control;
}

HWND WindowHandleOf(TControl* control)
{
    auto* wc = dynamic_cast<TWinControl*>(control);
    if (!wc) {
        wc = control ? control->Parent() : nullptr;
    }
    return wc ? wc->Handle() : nullptr;
}

void ShowCursor(TCursor cursor)
{
    DragState& s = State();
    QCursor shape(QtCursorShape(cursor));
    if (s.cursorShown) {
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        s.cursorShown = true;
    }
}

// Ends the drag's hold on the input: the filter, the cursor and the picture go.
void ReleaseInput()
{
    DragState& s = State();
    if (s.filter) {
        // The filter may be the caller (a release or Escape it is handling).
        qApp->removeEventFilter(s.filter);
        s.filter->deleteLater();
        s.filter = nullptr;
    }
    if (s.cursorShown) {
        QGuiApplication::restoreOverrideCursor();
        s.cursorShown = false;
    }
    if (s.images) {
        s.images->EndDrag();
        s.images = nullptr;
    }
}

} // namespace

struct DragAccess
{
    static TObject* SourceFor(TDragObject* object)
    {
        DragState& s = State();
        if (s.internalObject) {
            if (auto* co = dynamic_cast<TBaseDragControlObject*>(object)) {
                return co->Control();
            }
        }
        return object;
    }

    // DragOver of the current target; false without one.
    static bool DoDragOver(TDragState state)
    {
        DragState& s = State();
        TDragObject* object = s.object;
        auto* target = object ? dynamic_cast<TControl*>(object->dragTarget_) : nullptr;
        if (!target) {
            return false;
        }
        TPoint p = target->ScreenToClient(object->dragPos_);
        bool accept = true;
        target->DragOver(SourceFor(object), p.x, p.y, state, accept);
        return accept;
    }

    static void DragTo(const TPoint& pos)
    {
        DragState& s = State();
        if (!s.object) {
            return;
        }
        if (!s.active && std::abs(s.startPos.x - pos.x) < s.threshold &&
            std::abs(s.startPos.y - pos.y) < s.threshold) {
            return;
        }
        s.active = true;
        TControl* target = FindDragTarget(pos);
        if (target != s.object->dragTarget_) {
            DoDragOver(dsDragLeave);
            if (!s.object) {
                return;
            }
            s.object->dragTarget_ = target;
            s.object->dragHandle_ = WindowHandleOf(target);
            s.object->dragPos_ = pos;
            DoDragOver(dsDragEnter);
            if (!s.object) {
                return;
            }
        }
        s.object->dragPos_ = pos;
        // The target may have been freed by its own handlers.
        target = dynamic_cast<TControl*>(s.object->dragTarget_);
        if (target) {
            s.object->dragTargetPos_ = target->ScreenToClient(pos);
        }
        bool accepted = DoDragOver(dsDragMove);
        if (!s.object) {
            return;
        }
        TCursor cursor = s.object->GetDragCursor(accepted, pos.x, pos.y);
        target = dynamic_cast<TControl*>(s.object->dragTarget_);
        if (s.images) {
            if (!target || target->ControlStyle().Contains(csDisplayDragImage)) {
                s.images->SetDragCursor(cursor);
                if (!s.images->Dragging()) {
                    s.images->BeginDrag(nullptr, pos.x, pos.y);
                } else {
                    s.images->DragMove(pos.x, pos.y);
                }
            } else {
                s.images->EndDrag();
            }
        }
        ShowCursor(cursor);
    }

    static void DragDone(bool drop)
    {
        DragState& s = State();
        TDragObject* object = s.object;
        if (!object) {
            return;
        }
        object->cancelling_ = true;
        object->dropped_ = drop;
        ReleaseInput();
        // The target is asked once more, as the pointer leaves it; its answer decides the drop.
        bool accepted = s.active && DoDragOver(dsDragLeave) && drop;
        object = s.object;
        if (!object) {
            return; // the drag object went away in the target's handler
        }
        auto* target = dynamic_cast<TControl*>(object->dragTarget_);
        TPoint targetPos;
        if (accepted && target) {
            targetPos = target->ScreenToClient(object->dragPos_);
        } else {
            accepted = false;
            object->dragTarget_ = nullptr;
            target = nullptr;
        }
        s.object = nullptr;
        s.active = false;
        s.finishing = object;
        if (accepted) {
            target->DragDrop(SourceFor(object), targetPos.x, targetPos.y);
        }
        // The drop's handler may have freed the target or the drag object.
        if (target && s.finishing && s.finishing->dragTarget_ != target) {
            target = nullptr;
        }
        if (s.finishing) {
            s.finishing->Finished(target, targetPos.x, targetPos.y, accepted);
        }
        TDragObject* done = s.finishing;
        bool freeIt = s.freeObject;
        s.finishing = nullptr;
        s.control = nullptr;
        s.freeObject = false;
        s.internalObject = false;
        if (done && freeIt) {
            delete done;
        }
    }

    static void Begin(TControl* control, bool immediate, int threshold)
    {
        DragState& s = State();
        s.control = control;
        TDragObject* object = nullptr;
        control->DoStartDrag(object);
        if (s.control != control) {
            return; // the source went away, or its handler ended the drag
        }
        s.internalObject = false;
        if (!object) {
            object = new TDragControlObjectEx(control);
            s.internalObject = true;
        }
        s.freeObject = object->freedByDrag_;
        object->dragTarget_ = nullptr;
        object->dragHandle_ = nullptr;
        object->cancelling_ = false;
        object->dropped_ = false;
        s.startPos = CursorPos();
        object->dragPos_ = s.startPos;
        s.threshold = threshold;
        s.active = immediate;
        s.object = object;
        s.filter = new DragInputFilter;
        qApp->installEventFilter(s.filter);
        s.images = object->GetDragImages();
        if (s.active) {
            DragTo(s.startPos);
        }
    }

    static void Forget(TControl* control)
    {
        DragState& s = State();
        TDragObject* object = s.object ? s.object : s.finishing;
        if (object && object->dragTarget_ == control) {
            object->dragTarget_ = nullptr;
            object->dragHandle_ = nullptr;
        }
        if (s.control != control) {
            return;
        }
        s.control = nullptr;
        if (s.finishing) {
            // Ending: the object's drop and end events no longer reach the freed control.
            if (auto* co = dynamic_cast<TBaseDragControlObject*>(s.finishing);
                co && co->control_ == control) {
                co->control_ = nullptr;
            }
            return;
        }
        // Running: the drag stops. An object of the drag's own is freed here; one the source
        // made stays its maker's, who may already have freed it, so it is not touched.
        ReleaseInput();
        TDragObject* own = s.freeObject ? s.object : nullptr;
        s.object = nullptr;
        s.active = false;
        s.freeObject = false;
        s.internalObject = false;
        delete own;
    }

    static void ObjectFreed(TDragObject* object)
    {
        DragState& s = State();
        if (s.finishing == object) {
            s.finishing = nullptr;
        }
        if (s.object == object) {
            // Freed by its maker while the drag runs: the drag stops, its source stays as it is.
            ReleaseInput();
            s.object = nullptr;
            s.active = false;
            s.control = nullptr;
            s.freeObject = false;
            s.internalObject = false;
        }
    }

    static void EndDragOf(TControl* control, TObject* target, int x, int y)
    {
        control->DoEndDrag(target, x, y);
    }

    static void CanceledOf(TControl* control) { control->DragCanceled(); }

    static TDragImageList* ImagesOf(TControl* control) { return control->GetDragImages(); }

    static void ImagesFreed(TDragImageList* images)
    {
        if (State().images == images) {
            State().images = nullptr;
        }
    }
};

namespace {

void DragTo(const TPoint& pos)
{
    DragAccess::DragTo(pos);
}

void DragDone(bool drop)
{
    DragAccess::DragDone(drop);
}

} // namespace

void ForgetDragControl(TControl* control)
{
    DragAccess::Forget(control);
}

void NoteDragPointer(TControl* control, const TMessage& message)
{
    if (message.Msg < WM_MOUSEMOVE || message.Msg > WM_MBUTTONDBLCLK || !control->Widget()) {
        return;
    }
    DragState& s = State();
    s.pointer = control->ClientToScreen(TPoint(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)));
    s.pointerNoted = true;
}

} // namespace Platform

using Platform::DragAccess;

// --- TControl's drag calls ---

void TControl::BeginDrag(bool Immediate, int Threshold)
{
    VCL_CHECK_UI_THREAD();
    if (Platform::State().control) {
        return; // one drag at a time
    }
    // The press that led here has done its part: the control sees its release now (the capture
    // goes, MouseUp runs), since the drag takes the real one. A press that became a drag is no
    // click: the control's OnClick or action must not run for it (an action without a handler
    // would even disable itself, and the control with it).
    controlState_ >> csClicked;
    if (controlState_.Contains(csLButtonDown)) {
        TPoint p = ScreenToClient(Platform::CursorPos());
        Perform(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    if (Threshold < 0) {
        Threshold = Platform::kDefaultDragThreshold;
    }
    DragAccess::Begin(this, Immediate, Threshold);
}

void TControl::BeginAutoDrag()
{
    BeginDrag(Platform::kAutoDragImmediate, -1);
}

void TControl::EndDrag(bool Drop)
{
    if (Dragging()) {
        DragAccess::DragDone(Drop);
    }
}

bool TControl::Dragging() const
{
    return Platform::State().control == this;
}

void TControl::DoStartDrag(TDragObject*& DragObject)
{
    if (OnStartDrag) {
        OnStartDrag(this, DragObject);
    }
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    Accept = false;
    if (OnDragOver) {
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TControl::DragDrop(TObject* Source, int X, int Y)
{
    if (OnDragDrop) {
        OnDragDrop(this, Source, X, Y);
    }
}

void TControl::DoEndDrag(TObject* Target, int X, int Y)
{
    if (OnEndDrag) {
        OnEndDrag(this, Target, X, Y);
    }
}

TDragImageList* TControl::GetDragImages()
{
    return nullptr;
}

TDragObject* GetDragObject()
{
    return Platform::State().object;
}

void CancelDrag()
{
    DragAccess::DragDone(false);
}

// --- Drag objects ---

TDragObject::TDragObject() = default;

TDragObject::~TDragObject()
{
    DragAccess::ObjectFreed(this);
}

void TDragObject::Assign(TDragObject* Source)
{
    if (!Source) {
        return;
    }
    dragTarget_ = Source->dragTarget_;
    dragHandle_ = Source->dragHandle_;
    dragPos_ = Source->dragPos_;
    dragTargetPos_ = Source->dragTargetPos_;
    dropped_ = Source->dropped_;
    cancelling_ = Source->cancelling_;
}

TCursor TDragObject::GetDragCursor(bool Accepted, int /*X*/, int /*Y*/)
{
    return Accepted ? crDrag : crNoDrop;
}

void TDragObject::ShowDragImage()
{
    if (TDragImageList* images = GetDragImages()) {
        images->ShowDragImage();
    }
}

void TDragObject::HideDragImage()
{
    if (TDragImageList* images = GetDragImages()) {
        images->HideDragImage();
    }
}

void TBaseDragControlObject::Assign(TDragObject* Source)
{
    TDragObject::Assign(Source);
    if (auto* other = dynamic_cast<TBaseDragControlObject*>(Source)) {
        control_ = other->control_;
    }
}

void TBaseDragControlObject::Finished(TObject* Target, int X, int Y, bool Accepted)
{
    if (!control_) {
        return;
    }
    if (!Accepted) {
        DragAccess::CanceledOf(control_);
        if (!control_) {
            return; // freed by its handler
        }
        Target = nullptr;
    }
    EndDrag(Target, X, Y);
}

void TBaseDragControlObject::EndDrag(TObject* Target, int X, int Y)
{
    if (control_) {
        DragAccess::EndDragOf(control_, Target, X, Y);
    }
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int /*X*/, int /*Y*/)
{
    return Accepted && Control() ? Control()->DragCursor() : crNoDrop;
}

TDragImageList* TDragControlObject::GetDragImages()
{
    return Control() ? DragAccess::ImagesOf(Control()) : nullptr;
}

// --- The drag image list ---

TDragImageList::TDragImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}

TDragImageList::~TDragImageList()
{
    DragAccess::ImagesFreed(this);
}

bool TDragImageList::SetDragImage(int Index, int HotSpotX, int HotSpotY)
{
    if (Index < 0 || Index >= Count()) {
        return false;
    }
    dragIndex_ = Index;
    hotSpot_ = TPoint(HotSpotX, HotSpotY);
    return true;
}

bool TDragImageList::BeginDrag(HWND /*Window*/, int X, int Y)
{
    if (dragIndex_ < 0 || dragIndex_ >= Count()) {
        return false;
    }
    Platform::EnsureApplication();
    TBitmap picture;
    GetBitmap(dragIndex_, &picture);
    QImage image = ToQImage(&picture);
    if (!window_) {
        window_ = std::make_unique<Platform::DragImageWindow>();
    }
    window_->SetPicture(image);
    dragging_ = true;
    Place(X, Y);
    if (shown_) {
        window_->show();
    }
    return true;
}

bool TDragImageList::DragMove(int X, int Y)
{
    if (!dragging_) {
        return false;
    }
    Place(X, Y);
    return true;
}

bool TDragImageList::EndDrag()
{
    if (!dragging_) {
        return false;
    }
    dragging_ = false;
    window_.reset();
    return true;
}

void TDragImageList::ShowDragImage()
{
    shown_ = true;
    if (window_ && dragging_) {
        window_->show();
    }
}

void TDragImageList::HideDragImage()
{
    shown_ = false;
    if (window_) {
        window_->hide();
    }
}

QWidget* TDragImageList::DragImageWidget() const
{
    return dragging_ ? window_.get() : nullptr;
}

void TDragImageList::Place(int X, int Y)
{
    if (window_) {
        window_->move(X - hotSpot_.x, Y - hotSpot_.y);
    }
}
