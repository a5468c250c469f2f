#include "platform/vcl/Controls.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WindowTable.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <unordered_map>

using namespace Platform;

namespace {

std::unordered_map<HWND, TWinControl*>& HandleMap()
{
    static auto* map = new std::unordered_map<HWND, TWinControl*>;
    return *map;
}

Qt::CursorShape CursorShape(TCursor cursor)
{
    switch (cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

TMouseButton ButtonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

} // namespace

namespace Platform {

Qt::CursorShape QtCursorShape(TCursor cursor)
{
    return CursorShape(cursor);
}

void GuardEvent(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Exception& e) {
        Application->HandleException(nullptr, &e);
    } catch (const std::exception& e) {
        Exception wrapped{UnicodeString(e.what())};
        Application->HandleException(nullptr, &wrapped);
    }
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (modifiers & Qt::ShiftModifier) {
        s << ssShift;
    }
    if (modifiers & Qt::ControlModifier) {
        s << ssCtrl;
    }
    if (modifiers & Qt::AltModifier) {
        s << ssAlt;
    }
    if (buttons & Qt::LeftButton) {
        s << ssLeft;
    }
    if (buttons & Qt::RightButton) {
        s << ssRight;
    }
    if (buttons & Qt::MiddleButton) {
        s << ssMiddle;
    }
    return s;
}

WORD VirtualKeyFromQt(const QKeyEvent* event)
{
    int k = event->key();
    bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) {
        return static_cast<WORD>(VK_NUMPAD0 + (k - Qt::Key_0));
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) {
        return static_cast<WORD>(k);
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) {
        return static_cast<WORD>(VK_F1 + (k - Qt::Key_F1));
    }
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Plus:
        return keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Equal:
        return 0xBB;
    case Qt::Key_Comma:
        return 0xBC;
    case Qt::Key_Period:
        return 0xBE;
    case Qt::Key_Semicolon:
        return 0xBA;
    default:
        return 0;
    }
}

bool ControlAccess::ClicksOnMouseUp(TControl* control)
{
    return !control->widget_->inherits("QAbstractButton");
}

void ControlAccess::MousePress(TControl* control, QMouseEvent* event)
{
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        control->mousePressed_ = true;
    }
    GuardEvent([&] { control->MouseDown(ButtonOf(event->button()), shift, p.x(), p.y()); });
}

void ControlAccess::MouseRelease(TControl* control, QMouseEvent* event)
{
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    QPoint p = event->position().toPoint();
    bool click = event->button() == Qt::LeftButton && control->mousePressed_ &&
                 control->widget_->rect().contains(p) && ClicksOnMouseUp(control);
    if (event->button() == Qt::LeftButton) {
        control->mousePressed_ = false;
    }
    QPointer<QWidget> alive = control->widget_;
    GuardEvent([&] {
        if (click) {
            control->Click();
        }
        if (alive) {
            control->MouseUp(ButtonOf(event->button()), shift, p.x(), p.y());
        }
    });
}

void ControlAccess::MouseDoubleClick(TControl* control, QMouseEvent* event)
{
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons()) << ssDouble;
    QPoint p = event->position().toPoint();
    GuardEvent([&] {
        control->DblClick();
        control->MouseDown(ButtonOf(event->button()), shift, p.x(), p.y());
    });
}

void ControlAccess::MouseMove(TControl* control, QMouseEvent* event)
{
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    QPoint p = event->position().toPoint();
    GuardEvent([&] { control->MouseMove(shift, p.x(), p.y()); });
}

bool ControlAccess::Wheel(TControl* control, QWheelEvent* event)
{
    if (!control->OnMouseWheel) {
        return false;
    }
    bool handled = false;
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    QPoint p = event->position().toPoint();
    GuardEvent([&] {
        control->OnMouseWheel(control, shift, event->angleDelta().y(), TPoint(p.x(), p.y()), handled);
    });
    return handled;
}

void ControlAccess::Enter(TControl* control)
{
    if (control->OnMouseEnter) {
        GuardEvent([&] { control->OnMouseEnter(control); });
    }
}

void ControlAccess::Leave(TControl* control)
{
    if (control->OnMouseLeave) {
        GuardEvent([&] { control->OnMouseLeave(control); });
    }
}

bool ControlAccess::KeyPress(TControl* control, QKeyEvent* event)
{
    auto* wc = dynamic_cast<TWinControl*>(control);
    if (!wc) {
        return false;
    }
    WORD key = VirtualKeyFromQt(event);
    TShiftState shift = ShiftFromQt(event->modifiers());
    TCustomForm* form = GetParentForm(wc);
    bool taken = false;
    GuardEvent([&] {
        // Dialog keys first: Enter and Escape go to the form's default and cancel buttons unless
        // the focused control keeps them.
        if ((key == VK_RETURN || key == VK_ESCAPE) && form && !wc->WantsKey(key) &&
            form->DialogKey(key, shift)) {
            taken = true;
            return;
        }
        if (key != 0) {
            if (form && form != wc && form->KeyPreview()) {
                form->KeyDown(key, shift);
                if (key == 0) {
                    taken = true;
                    return;
                }
            }
            wc->KeyDown(key, shift);
            if (key == 0) {
                taken = true;
                return;
            }
        }
        QString text = event->text();
        if (!text.isEmpty()) {
            char16_t ch = text.at(0).unicode();
            if (form && form != wc && form->KeyPreview()) {
                form->KeyPress(ch);
                if (ch == 0) {
                    taken = true;
                    return;
                }
            }
            wc->KeyPress(ch);
            if (ch == 0) {
                taken = true;
            }
        }
    });
    return taken;
}

bool ControlAccess::KeyRelease(TControl* control, QKeyEvent* event)
{
    auto* wc = dynamic_cast<TWinControl*>(control);
    if (!wc) {
        return false;
    }
    WORD key = VirtualKeyFromQt(event);
    TShiftState shift = ShiftFromQt(event->modifiers());
    TCustomForm* form = GetParentForm(wc);
    bool taken = false;
    GuardEvent([&] {
        if (form && form != wc && form->KeyPreview()) {
            form->KeyUp(key, shift);
            if (key == 0) {
                taken = true;
                return;
            }
        }
        wc->KeyUp(key, shift);
        taken = key == 0;
    });
    return taken;
}

void ControlAccess::FocusIn(TControl* control)
{
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        GuardEvent([&] { wc->DoEnter(); });
    }
}

void ControlAccess::FocusOut(TControl* control)
{
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        GuardEvent([&] { wc->DoExit(); });
    }
}

void ControlAccess::WindowResized(TControl* control, QWidget* widget)
{
    if (control->placingWidget_) {
        return;
    }
    QSize s = widget->size();
    if (s.width() != control->width_ || s.height() != control->height_) {
        control->width_ = s.width();
        control->height_ = s.height();
        GuardEvent([&] { control->BoundsChanged(true); });
    }
}

void ControlAccess::WindowMoved(TControl* control, QWidget* widget)
{
    if (control->placingWidget_) {
        return;
    }
    control->left_ = widget->x();
    control->top_ = widget->y();
}

bool ControlAccess::CloseRequest(TControl* control, QCloseEvent* event)
{
    auto* form = dynamic_cast<TCustomForm*>(control);
    if (!form) {
        return false;
    }
    // The window's close button asks the form, which decides (OnCloseQuery, OnClose).
    event->ignore();
    GuardEvent([&] { form->Close(); });
    return true;
}

void ControlAccess::Activated(TControl* control, QWidget*)
{
    if (auto* form = dynamic_cast<TCustomForm*>(control)) {
        Screen->FormActivated(form);
    }
}

bool ControlAccess::Paint(TControl* control, QWidget* widget, QPaintEvent*)
{
    auto* graphic = dynamic_cast<TGraphicControl*>(control);
    auto* custom = dynamic_cast<TCustomControl*>(control);
    TCanvas* canvas = graphic ? graphic->canvas_.get() : custom ? custom->canvas_.get() : nullptr;
    if (!canvas) {
        return false;
    }
    QPainter painter(widget);
    if (custom && control->color_ != clNone) {
        painter.fillRect(widget->rect(), ToQColor(control->color_));
    }
    AttachCanvas(canvas, &painter);
    canvas->Font()->Assign(control->Font());
    GuardEvent([&] {
        if (graphic) {
            graphic->Paint();
        } else {
            custom->Paint();
        }
    });
    DetachCanvas(canvas);
    return true;
}

} // namespace Platform

// ---------------------------------------------------------------------------------------------

void TSizeConstraints::SetMinWidth(int Value)
{
    minWidth_ = std::max(0, Value);
    Changed();
}
void TSizeConstraints::SetMaxWidth(int Value)
{
    maxWidth_ = std::max(0, Value);
    Changed();
}
void TSizeConstraints::SetMinHeight(int Value)
{
    minHeight_ = std::max(0, Value);
    Changed();
}
void TSizeConstraints::SetMaxHeight(int Value)
{
    maxHeight_ = std::max(0, Value);
    Changed();
}

void TSizeConstraints::Apply(int& Width, int& Height) const
{
    if (maxWidth_ > 0 && Width > maxWidth_) {
        Width = maxWidth_;
    }
    if (minWidth_ > 0 && Width < minWidth_) {
        Width = minWidth_;
    }
    if (maxHeight_ > 0 && Height > maxHeight_) {
        Height = maxHeight_;
    }
    if (minHeight_ > 0 && Height < minHeight_) {
        Height = minHeight_;
    }
}

void TSizeConstraints::Assign(TPersistent* Source)
{
    if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
        minWidth_ = s->minWidth_;
        maxWidth_ = s->maxWidth_;
        minHeight_ = s->minHeight_;
        maxHeight_ = s->maxHeight_;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TSizeConstraints::Changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

// ---------------------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TControl(AOwner, MakeWidget<QWidget>(this)) {}

TControl::TControl(TComponent* AOwner, QWidget* Widget)
    : TComponent(AOwner), widget_(Widget), constraints_(std::make_unique<TSizeConstraints>()),
      font_(std::make_unique<TFont>()), color_(clBtnFace)
{
    // Widgets are shown by their controls; a fresh top-level widget stays hidden until then.
    widget_->setAttribute(Qt::WA_DontShowOnScreen, false);
    WindowProc = [this](TMessage& Message) { WndProc(Message); };
    constraints_->OnChange = [this](TObject*) { SetBounds(left_, top_, width_, height_); };
    font_->OnChange = [this](TObject*) {
        if (!fontFromParent_) {
            parentFont_ = false;
        }
        FontChanged();
    };
    // The widget draws its own texts (buttons, edits) in the control's font from the start.
    widget_->setFont(ToQFont(*font_));
}

TControl::~TControl()
{
    Destroying();
    WindowProc = nullptr;
    if (parent_) {
        parent_->RemoveControl(this);
        parent_ = nullptr;
    }
    if (widget_) {
        // Qt must not reach this control through the widget any more.
        if (auto* w = dynamic_cast<ControlWidgetBase*>(widget_)) {
            w->Detach();
        }
        QWidget* w = widget_;
        widget_ = nullptr;
        delete w;
    }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    constraints_->Apply(AWidth, AHeight);
    bool moved = ALeft != left_ || ATop != top_;
    bool sized = AWidth != width_ || AHeight != height_;
    if (!moved && !sized) {
        return;
    }
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    ApplyWidgetGeometry();
    if (!anchorMove_) {
        UpdateAnchorRules();
    }
    BoundsChanged(sized);
    // A change of an aligned control moves its siblings.
    if (parent_ && align_ != alNone && !parent_->aligning_) {
        parent_->RealignFor(this);
    }
}

void TControl::SetBoundsQuiet(int ALeft, int ATop, int AWidth, int AHeight)
{
    bool was = anchorMove_;
    anchorMove_ = true;
    SetBounds(ALeft, ATop, AWidth, AHeight);
    anchorMove_ = was;
}

void TControl::ApplyWidgetGeometry()
{
    if (!widget_) {
        return;
    }
    if (widget_->isWindow()) {
        bool was = placingWidget_;
        placingWidget_ = true;
        widget_->move(left_, top_);
        widget_->resize(width_, height_);
        placingWidget_ = was;
    } else {
        widget_->setGeometry(left_, top_, width_, height_);
    }
}

void TControl::BoundsChanged(bool SizeChanged)
{
    if (SizeChanged) {
        Resize();
    }
}

int TControl::ClientWidth() const
{
    return width_;
}

int TControl::ClientHeight() const
{
    return height_;
}

void TControl::SetClientWidth(int Value)
{
    SetWidth(width_ - ClientWidth() + Value);
}

void TControl::SetClientHeight(int Value)
{
    SetHeight(height_ - ClientHeight() + Value);
}

TPoint TControl::ClientToScreen(const TPoint& Point) const
{
    QPoint p = widget_->mapToGlobal(QPoint(Point.x, Point.y));
    return TPoint(p.x(), p.y());
}

TPoint TControl::ScreenToClient(const TPoint& Point) const
{
    QPoint p = widget_->mapFromGlobal(QPoint(Point.x, Point.y));
    return TPoint(p.x(), p.y());
}

void TControl::SetAlign(TAlign Value)
{
    if (Value == align_) {
        return;
    }
    align_ = Value;
    if (parent_) {
        parent_->RealignFor(this);
    }
}

void TControl::SetAnchors(TAnchors Value)
{
    if (Value == anchors_) {
        return;
    }
    anchors_ = Value;
    UpdateAnchorRules();
}

void TControl::UpdateAnchorRules()
{
    if (!parent_) {
        return;
    }
    // What the anchors keep: the width (left and right), the distance to the right edge (right
    // only) or the centre (neither); likewise vertically. Measured against the parent's present
    // client size, which becomes the reference size.
    if (anchors_.Contains(akRight)) {
        anchorRules_.x = anchors_.Contains(akLeft) ? width_ : left_;
    } else {
        anchorRules_.x = left_ + width_ / 2;
    }
    if (anchors_.Contains(akBottom)) {
        anchorRules_.y = anchors_.Contains(akTop) ? height_ : top_;
    } else {
        anchorRules_.y = top_ + height_ / 2;
    }
    originalParentSize_ = TPoint(parent_->ClientWidth(), parent_->ClientHeight());
}

void TControl::ApplyAnchors()
{
    if (!parent_ || align_ != alNone || anchors_ == TAnchors{akLeft, akTop}) {
        return;
    }
    if (originalParentSize_.x == 0 || originalParentSize_.y == 0) {
        // The parent had no size when the rules were taken; take them now.
        UpdateAnchorRules();
        return;
    }
    int newLeft = left_, newTop = top_, newWidth = width_, newHeight = height_;
    int pw = parent_->ClientWidth();
    int ph = parent_->ClientHeight();
    if (anchors_.Contains(akRight)) {
        if (anchors_.Contains(akLeft)) {
            newWidth = pw - (originalParentSize_.x - anchorRules_.x);
        } else {
            newLeft = pw - (originalParentSize_.x - anchorRules_.x);
        }
    } else if (!anchors_.Contains(akLeft)) {
        newLeft = static_cast<int>(static_cast<long long>(anchorRules_.x) * pw / originalParentSize_.x) -
                  newWidth / 2;
    }
    if (anchors_.Contains(akBottom)) {
        if (anchors_.Contains(akTop)) {
            newHeight = ph - (originalParentSize_.y - anchorRules_.y);
        } else {
            newTop = ph - (originalParentSize_.y - anchorRules_.y);
        }
    } else if (!anchors_.Contains(akTop)) {
        newTop = static_cast<int>(static_cast<long long>(anchorRules_.y) * ph / originalParentSize_.y) -
                 newHeight / 2;
    }
    SetBoundsQuiet(newLeft, newTop, newWidth, newHeight);
}

void TControl::SetVisible(bool Value)
{
    if (Value == visible_) {
        return;
    }
    visible_ = Value;
    if (parent_ && widget_) {
        widget_->setVisible(Value);
    } else if (widget_ && !Value) {
        widget_->hide();
    }
    if (parent_) {
        parent_->RealignFor(this);
    }
}

bool TControl::Showing() const
{
    if (!visible_) {
        return false;
    }
    return parent_ ? parent_->Showing() : widget_ && widget_->isVisible();
}

void TControl::SetEnabled(bool Value)
{
    if (Value == enabled_) {
        return;
    }
    enabled_ = Value;
    widget_->setEnabled(Value);
}

void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == parent_) {
        return;
    }
    if (AParent == this) {
        throw EInvalidOperation(u"A control cannot have itself as its parent");
    }
    if (parent_) {
        parent_->RemoveControl(this);
    }
    parent_ = AParent;
    if (parent_) {
        widget_->setParent(parent_->widget_);
        ApplyWidgetGeometry();
        parent_->InsertControl(this);
        if (parentFont_) {
            ParentFontChanged();
        }
        if (parentColor_) {
            ParentColorChanged();
        }
        widget_->setVisible(visible_);
        UpdateAnchorRules();
        parent_->RealignFor(this);
    } else {
        widget_->setParent(nullptr);
        widget_->hide();
    }
}

void TControl::SetText(const UnicodeString& Value)
{
    if (Value == text_) {
        return;
    }
    text_ = Value;
    TextChanged();
}

void TControl::SetHint(const UnicodeString& Value)
{
    hint_ = Value;
    // Hints show the part before "|", as the class library does.
    int bar = Value.Pos(u"|");
    UnicodeString shortHint = bar > 0 ? Value.SubString(1, bar - 1) : Value;
    widget_->setToolTip(showHint_ ? QString::fromUtf16(shortHint.c_str(), shortHint.Length()) : QString());
}

void TControl::SetShowHint(bool Value)
{
    showHint_ = Value;
    SetHint(hint_);
}

void TControl::SetFont(TFont* Value)
{
    if (Value) {
        font_->Assign(Value);
    }
}

void TControl::SetParentFont(bool Value)
{
    parentFont_ = Value;
    if (Value) {
        ParentFontChanged();
    }
}

void TControl::ParentFontChanged()
{
    if (!parentFont_ || !parent_) {
        return;
    }
    fontFromParent_ = true;
    font_->Assign(parent_->Font());
    fontFromParent_ = false;
    parentFont_ = true;
}

void TControl::FontChanged()
{
    widget_->setFont(ToQFont(*font_));
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::WindowText, ToQColor(font_->Color()));
    palette.setColor(QPalette::Text, ToQColor(font_->Color()));
    palette.setColor(QPalette::ButtonText, ToQColor(font_->Color()));
    widget_->setPalette(palette);
    widget_->update();
}

void TControl::SetColor(TColor Value)
{
    if (Value == color_) {
        return;
    }
    color_ = Value;
    parentColor_ = false;
    ColorChanged();
}

void TControl::SetParentColor(bool Value)
{
    parentColor_ = Value;
    if (Value) {
        ParentColorChanged();
    }
}

void TControl::ParentColorChanged()
{
    if (parentColor_ && parent_) {
        color_ = parent_->Color();
        ColorChanged();
    }
}

void TControl::ColorChanged()
{
    widget_->update();
}

void TControl::SetCursor(TCursor Value)
{
    cursor_ = Value;
    // Scrolling widgets (the rich edit) show their own cursor over their viewport.
    auto* scroll = qobject_cast<QAbstractScrollArea*>(widget_);
    for (QWidget* w : {widget_, scroll ? scroll->viewport() : nullptr}) {
        if (!w) {
            continue;
        }
        if (Value == crDefault) {
            w->unsetCursor();
        } else {
            w->setCursor(QCursor(CursorShape(Value)));
        }
    }
}

void TControl::Invalidate()
{
    widget_->update();
}

void TControl::Repaint()
{
    widget_->repaint();
}

void TControl::Update()
{
    widget_->repaint();
}

void TControl::BringToFront()
{
    if (!widget_->isWindow()) {
        widget_->raise();
    } else if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        // The offscreen platform has no stacking of windows to change.
        widget_->raise();
        widget_->activateWindow();
    }
}

void TControl::SendToBack()
{
    widget_->lower();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage message{Msg, WParam, LParam, 0};
    if (WindowProc) {
        WindowProc(message);
    }
    return message.Result;
}

void TControl::WndProc(TMessage& Message)
{
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message)
{
    DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETTEXT:
        SetText(UnicodeString(reinterpret_cast<const char16_t*>(Message.LParam)));
        Message.Result = TRUE;
        break;
    case WM_GETTEXTLENGTH:
        Message.Result = Text().Length();
        break;
    case WM_GETTEXT: {
        UnicodeString t = Text();
        auto* buffer = reinterpret_cast<char16_t*>(Message.LParam);
        int size = static_cast<int>(Message.WParam);
        if (buffer && size > 0) {
            int n = std::min(size - 1, t.Length());
            std::copy(t.c_str(), t.c_str() + n, buffer);
            buffer[n] = 0;
            Message.Result = n;
        }
        break;
    }
    default:
        Message.Result = 0;
        break;
    }
}

void TControl::Click()
{
    if (OnClick) {
        OnClick(this);
    }
}

void TControl::DblClick()
{
    if (OnDblClick) {
        OnDblClick(this);
    }
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, X, Y);
    }
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove) {
        OnMouseMove(this, Shift, X, Y);
    }
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp) {
        OnMouseUp(this, Button, Shift, X, Y);
    }
}

void TControl::Resize()
{
    if (OnResize) {
        OnResize(this);
    }
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
}

// ---------------------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TWinControl(AOwner, MakeWidget<QWidget>(this)) {}

TWinControl::TWinControl(TComponent* AOwner, QWidget* Widget) : TControl(AOwner, Widget) {}

TWinControl::~TWinControl()
{
    Destroying();
    // The children go first, while this control is still whole.
    while (!controls_.empty()) {
        TControl* child = controls_.back();
        delete child;
        if (!controls_.empty() && controls_.back() == child) {
            controls_.pop_back();
        }
    }
    if (handle_) {
        HandleMap().erase(handle_);
        ReleaseWindow(handle_);
        handle_ = nullptr;
    }
}

HWND TWinControl::Handle()
{
    if (!handle_) {
        bool topLevel = dynamic_cast<TCustomForm*>(this) != nullptr;
        handle_ = AllocateWindow(
            [this](TMessage& Message) {
                if (WindowProc) {
                    GuardEvent([&] { WindowProc(Message); });
                }
            },
            topLevel ? WindowKind::TopLevel : WindowKind::Child);
        if (handle_) {
            HandleMap()[handle_] = this;
        }
    }
    return handle_;
}

TControl* TWinControl::Controls(int Index) const
{
    if (Index < 0 || Index >= ControlCount()) {
        throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    }
    return controls_[static_cast<size_t>(Index)];
}

bool TWinControl::ContainsControl(TControl* Control) const
{
    for (TControl* c = Control; c; c = c->Parent()) {
        if (c == this) {
            return true;
        }
    }
    return false;
}

void TWinControl::InsertControl(TControl* Control)
{
    if (Control->IsWindowed()) {
        controls_.push_back(Control);
        Control->widget_->raise();
    } else {
        // Graphic controls lie under the windowed ones, as they paint on the parent's surface.
        auto firstWindowed =
            std::find_if(controls_.begin(), controls_.end(), [](TControl* c) { return c->IsWindowed(); });
        controls_.insert(firstWindowed, Control);
        for (TControl* c : controls_) {
            if (c->IsWindowed()) {
                c->widget_->raise();
            }
        }
    }
}

void TWinControl::RemoveControl(TControl* Control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), Control), controls_.end());
    if (!(ComponentState() & csDestroying)) {
        Realign();
    }
}

void TWinControl::SetFocus()
{
    if (!CanFocus()) {
        throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
    }
    widget_->setFocus(Qt::OtherFocusReason);
    if (TCustomForm* form = GetParentForm(this)) {
        form->SetActiveControl(this);
    }
}

bool TWinControl::Focused() const
{
    return widget_->hasFocus();
}

bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled()) {
            return false;
        }
    }
    return true;
}

int TWinControl::TabOrder() const
{
    if (!Parent()) {
        return -1;
    }
    int order = 0;
    for (TControl* c : Parent()->controls_) {
        if (c == this) {
            return tabOrder_ >= 0 ? tabOrder_ : order;
        }
        if (c->IsWindowed()) {
            ++order;
        }
    }
    return -1;
}

void TWinControl::SetTabOrder(int Value)
{
    tabOrder_ = Value;
    if (!Parent()) {
        return;
    }
    // Chain the windowed siblings in tab order for Qt's Tab key handling.
    std::vector<TWinControl*> siblings;
    for (TControl* c : Parent()->controls_) {
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            siblings.push_back(w);
        }
    }
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (size_t i = 1; i < siblings.size(); ++i) {
        QWidget::setTabOrder(siblings[i - 1]->widget_, siblings[i]->widget_);
    }
}

void TWinControl::SetTabStop(bool Value)
{
    tabStop_ = Value;
    widget_->setFocusPolicy(
        Value ? Qt::StrongFocus
              : (widget_->focusPolicy() == Qt::StrongFocus ? Qt::ClickFocus : widget_->focusPolicy()));
}

void TWinControl::EnableAlign()
{
    if (alignDisabled_ > 0 && --alignDisabled_ == 0 && realignPending_) {
        Realign();
    }
}

void TWinControl::RealignFor(TControl* Control)
{
    if (alignDisabled_ > 0 || aligning_) {
        realignPending_ = true;
        return;
    }
    realignPending_ = false;
    TRect rect = AdjustedClientRect();
    aligning_ = true;
    alignTrigger_ = Control;
    try {
        AlignControls(rect);
    } catch (...) {
        aligning_ = false;
        alignTrigger_ = nullptr;
        throw;
    }
    aligning_ = false;
    alignTrigger_ = nullptr;
}

void TWinControl::AlignControls(TRect& Rect)
{
    auto place = [&](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : controls_) {
            if (c->align_ == align && c->visible_) {
                list.push_back(c);
            }
        }
        // Controls of one kind stack in the order of their present position.
        auto key = [align](TControl* c) {
            switch (align) {
            case alTop:
                return c->top_;
            case alBottom:
                return -(c->top_ + c->height_);
            case alLeft:
                return c->left_;
            case alRight:
                return -(c->left_ + c->width_);
            default:
                return 0;
            }
        };
        // On a tie the control that just changed goes first, as the class library does.
        std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) {
            int ka = key(a), kb = key(b);
            return ka < kb || (ka == kb && a == alignTrigger_ && b != alignTrigger_);
        });
        for (TControl* c : list) {
            int w = Rect.Width(), h = Rect.Height();
            switch (align) {
            case alTop:
                c->SetBoundsQuiet(Rect.left, Rect.top, w, c->height_);
                Rect.top += c->height_;
                break;
            case alBottom:
                c->SetBoundsQuiet(Rect.left, Rect.bottom - c->height_, w, c->height_);
                // The control may have kept another height (constraints): stack by its own.
                c->SetBoundsQuiet(Rect.left, Rect.bottom - c->height_, c->width_, c->height_);
                Rect.bottom -= c->height_;
                break;
            case alLeft:
                c->SetBoundsQuiet(Rect.left, Rect.top, c->width_, h);
                Rect.left += c->width_;
                break;
            case alRight:
                c->SetBoundsQuiet(Rect.right - c->width_, Rect.top, c->width_, h);
                c->SetBoundsQuiet(Rect.right - c->width_, Rect.top, c->width_, c->height_);
                Rect.right -= c->width_;
                break;
            case alClient:
                c->SetBoundsQuiet(Rect.left, Rect.top, w, h);
                break;
            case alCustom: {
                int l = c->left_, t = c->top_, cw = c->width_, ch = c->height_;
                CustomAlignPosition(c, l, t, cw, ch);
                c->SetBoundsQuiet(l, t, cw, ch);
                break;
            }
            default:
                break;
            }
        }
    };
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
    place(alCustom);
    for (TControl* c : std::vector<TControl*>(controls_)) {
        if (c->align_ == alNone) {
            c->ApplyAnchors();
        }
    }
}

void TWinControl::BoundsChanged(bool SizeChanged)
{
    if (SizeChanged) {
        Realign();
    }
    TControl::BoundsChanged(SizeChanged);
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    for (TControl* c : controls_) {
        c->ParentFontChanged();
    }
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    for (TControl* c : controls_) {
        c->ParentColorChanged();
    }
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift)
{
    if (OnKeyDown) {
        OnKeyDown(this, Key, Shift);
    }
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift)
{
    if (OnKeyUp) {
        OnKeyUp(this, Key, Shift);
    }
}

void TWinControl::KeyPress(char16_t& Key)
{
    if (OnKeyPress) {
        OnKeyPress(this, Key);
    }
}

void TWinControl::DoEnter()
{
    if (TCustomForm* form = GetParentForm(this)) {
        if (form != this) {
            form->SetActiveControl(this);
        }
    }
    if (OnEnter) {
        OnEnter(this);
    }
}

void TWinControl::DoExit()
{
    if (OnExit) {
        OnExit(this);
    }
}

void TWinControl::Dispatch(TMessage& Message)
{
    TControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TGraphicControl(AOwner, MakeWidget<QWidget>(this)) {}

TGraphicControl::TGraphicControl(TComponent* AOwner, QWidget* Widget)
    : TControl(AOwner, Widget), canvas_(std::make_unique<TCanvas>())
{
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    widget_->setFocusPolicy(Qt::NoFocus);
}

TGraphicControl::~TGraphicControl() = default;

TCustomControl::TCustomControl(TComponent* AOwner) : TCustomControl(AOwner, MakeWidget<QWidget>(this)) {}

TCustomControl::TCustomControl(TComponent* AOwner, QWidget* Widget)
    : TWinControl(AOwner, Widget), canvas_(std::make_unique<TCanvas>())
{
}

TCustomControl::~TCustomControl() = default;

TCustomForm* GetParentForm(TControl* Control)
{
    TControl* c = Control;
    while (c && c->Parent()) {
        c = c->Parent();
    }
    return dynamic_cast<TCustomForm*>(c);
}

TWinControl* FindControl(HWND Handle)
{
    auto it = HandleMap().find(Handle);
    return it == HandleMap().end() ? nullptr : it->second;
}
