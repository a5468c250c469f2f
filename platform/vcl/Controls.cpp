#include "platform/vcl/Controls.h"

#include "platform/vcl/AccessibleNames.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/CursorTable.h"      // cursors
#include "platform/vcl/DragDropInternal.h" // drag and drop
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/HintTracking.h" // hints
#include "platform/vcl/Menus.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindowsInternal.h" // window messages of made and freed windows
#include "platform/vcl/WindowTable.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>

#include <QWindow>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <typeinfo>
#include <unordered_map>
#include <vector>

using namespace Platform;

namespace {

std::unordered_map<HWND, TWinControl*>& HandleMap()
{
    static auto* map = new std::unordered_map<HWND, TWinControl*>;
    return *map;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TControl(AOwner, MakeWidget<QWidget>(this)) {}

TControl::TControl(TComponent* AOwner, QWidget* Widget)
    : TComponent(AOwner), widget_(Widget), constraints_(std::make_unique<TSizeConstraints>()),
      font_(std::make_unique<TFont>()), color_(clBtnFace)
{
    VCL_CHECK_UI_THREAD();
    // Widgets are shown by their controls; a fresh top-level widget stays hidden until then.
    widget_->setAttribute(Qt::WA_DontShowOnScreen, false);
    // Windows reports every move over a window, pressed buttons or not.
    widget_->setMouseTracking(true);
    // Buttons click through their own signal, not through the control's mouse release.
    if (!ControlAccess::ClicksOnMouseUp(this)) {
        controlStyle_ >> csClickEvents;
    }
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
    // Neither the capture nor the pointer's state may keep pointing here.
    ForgetControl(this);
    Platform::ForgetDragControl(this); // drag and drop: nor the drag's source or target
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

void TControl::SetVisible(bool Value)
{
    if (Value == visible_) {
        return;
    }
    VCL_CHECK_UI_THREAD();
    visible_ = Value;
    if (Value && parent_ && IsWindowed()) {
        // The window is made before it shows (CreateParams may make it a pop-up).
        static_cast<TWinControl*>(this)->HandleNeeded();
    }
    if (parent_ && widget_) {
        widget_->setVisible(Value);
    } else if (widget_ && !Value) {
        widget_->hide();
    }
    if (parent_) {
        parent_->RealignFor(this);
    }
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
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
    Perform(CM_ENABLEDCHANGED, 0, 0);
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
    Platform::UpdateAccessibleName(this);
    Perform(CM_TEXTCHANGED, 0, 0);
}

// ---- Hints: the application's hint tracking shows them (ApplicationHints.cpp) ----
void TControl::SetHint(const UnicodeString& Value)
{
    hint_ = Value;
    Platform::HintChanged(this);
    Platform::UpdateAccessibleName(this);
}

bool TControl::ShowHint() const
{
    return parentShowHint_ && parent_ ? parent_->ShowHint() : showHint_;
}

void TControl::SetShowHint(bool Value)
{
    showHint_ = Value;
    parentShowHint_ = false;
    Platform::HintChanged(this);
}

void TControl::SetParentShowHint(bool Value)
{
    parentShowHint_ = Value;
    Platform::HintChanged(this);
}
// ---- end of hints ----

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
        if (w) {
            ApplyCursor(w, Value); // cursors: through the screen's cursor table
        }
    }
}

void TControl::Invalidate()
{
    VCL_CHECK_UI_THREAD();
    widget_->update();
}

void TControl::InvalidateArea(const TRect& Rect)
{
    VCL_CHECK_UI_THREAD();
    widget_->update(QRect(Rect.left, Rect.top, Rect.Width(), Rect.Height()));
}

void TControl::SetControlStyle(TControlStyle Value)
{
    controlStyle_ = Value;
    // An opaque control paints every pixel itself: Qt paints nothing under it first.
    widget_->setAttribute(Qt::WA_OpaquePaintEvent, Value.Contains(csOpaque));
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
        // The offscreen platform has no stacking of windows to change. A window shown without
        // activating (SetWindowPos with SWP_NOACTIVATE, WS_EX_NOACTIVATE) leaves the focus alone.
        widget_->raise();
        if (!widget_->testAttribute(Qt::WA_ShowWithoutActivating)) {
            widget_->activateWindow();
        }
    }
}

void TControl::SendToBack()
{
    widget_->lower();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    VCL_CHECK_UI_THREAD();
    TMessage message{Msg, WParam, LParam, 0};
    if (WindowProc) {
        WindowProc(message);
    }
    return message.Result;
}

void TControl::WndProc(TMessage& Message)
{
    // --- Drag and drop: the pointer's place for BeginDrag; a press on a control of automatic
    // drag mode drags it (DragDrop.cpp) ---
    Platform::NoteDragPointer(this, Message);
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && dragMode_ == dmAutomatic &&
        !Dragging()) {
        BeginAutoDrag();
        return;
    }
    // --- end of drag and drop ---
    Dispatch(Message);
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
    // The control's own OnClick comes first; without one the action runs (updated first, and
    // not at all while it is disabled).
    if (OnClick) {
        OnClick(this);
    } else if (actionLink_) {
        actionLink_->Execute(this);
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
    if (Operation == opRemove && AComponent == static_cast<TComponent*>(popupMenu_)) {
        popupMenu_ = nullptr;
    }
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
        ControlWindowDestroying(handle_);
        ForgetWindow(handle_);
        HandleMap().erase(handle_);
        ReleaseWindow(handle_);
        handle_ = nullptr;
    }
}

HWND TWinControl::Handle()
{
    if (!handle_ && !creatingWnd_) {
        creatingWnd_ = true;
        try {
            CreateWnd();
        } catch (...) {
            creatingWnd_ = false;
            throw;
        }
        creatingWnd_ = false;
    }
    return handle_;
}

void TWinControl::CreateParams(TCreateParams& Params)
{
    Params = TCreateParams{};
    Params.Caption = text_.c_str();
    bool form = dynamic_cast<TCustomForm*>(this) != nullptr;
    Params.Style = form ? WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN : WS_CHILD | WS_CLIPSIBLINGS;
    if (visible_) {
        Params.Style |= WS_VISIBLE;
    }
    if (!enabled_) {
        Params.Style |= WS_DISABLED;
    }
    if (tabStop_) {
        Params.Style |= WS_TABSTOP;
    }
    Params.X = left_;
    Params.Y = top_;
    Params.Width = width_;
    Params.Height = height_;
    if (parent_ && parent_->handle_) {
        Params.WndParent = parent_->handle_;
    }
    if (controlStyle_.Contains(csDoubleClicks)) {
        Params.WindowClass.style |= CS_DBLCLKS;
    }
    const char* name = typeid(*this).name();
    for (size_t i = 0; i + 1 < std::size(Params.WinClassName) && name[i]; ++i) {
        Params.WinClassName[i] = static_cast<char16_t>(name[i]);
    }
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    bool made = false;
    if (!handle_) {
        bool topLevel = dynamic_cast<TCustomForm*>(this) != nullptr;
        handle_ = AllocateWindow(
            [this](TMessage& Message) {
                if (WindowProc) {
                    GuardEvent([&] { WindowProc(Message); });
                }
            },
            topLevel ? WindowKind::Form : WindowKind::Child);
        if (handle_) {
            HandleMap()[handle_] = this;
            made = true;
        }
    }
    ApplyCreateParams(params);
    if (made) {
        ControlWindowCreated(handle_);
    }
}

void TWinControl::ApplyCreateParams(const TCreateParams& Params)
{
    bool form = dynamic_cast<TCustomForm*>(this) != nullptr;
    if (!form && (Params.Style & WS_POPUP) && !(Params.Style & WS_CHILD) && !widget_->isWindow()) {
        // A pop-up: a frameless window of its own over its parent's form; Left and Top are then
        // screen coordinates, as for any window without a parent window.
        Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
        if (Params.ExStyle & WS_EX_TOPMOST) {
            flags |= Qt::WindowStaysOnTopHint;
        }
        if (Params.ExStyle & WS_EX_NOACTIVATE) {
            flags |= Qt::WindowDoesNotAcceptFocus;
        }
        QWidget* owner = parent_ ? parent_->widget_->window() : nullptr;
        bool shown = visible_ && parent_ && parent_->Showing();
        widget_->setParent(owner, flags);
        ApplyWidgetGeometry();
        widget_->setVisible(shown);
        return;
    }
    if (form && Params.WndParent) {
        // The owner window: the form stays above it.
        TWinControl* owner = FindControl(Params.WndParent);
        QWindow* own = widget_->windowHandle();
        if (owner && owner != this && own && owner->widget_->window()->windowHandle()) {
            own->setTransientParent(owner->widget_->window()->windowHandle());
        }
    }
}

void TWinControl::ScrollBy(int DeltaX, int DeltaY)
{
    VCL_CHECK_UI_THREAD();
    if (DeltaX == 0 && DeltaY == 0) {
        return;
    }
    for (TControl* c : controls_) {
        c->left_ += DeltaX;
        c->top_ += DeltaY;
        c->ApplyWidgetGeometry();
    }
    widget_->update();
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

namespace Platform {

namespace {

QString AccessibleText(const UnicodeString& text)
{
    return QString::fromUtf16(text.c_str(), text.Length());
}

const char* const kRoleProperty = "orbelleAccessibleRole";

// The role a control's class stands for, by a word of the class's name (the skins' and our own
// controls are named after what they are: TspSkinButton, TJEXDirectoryComboBox, ...); the first
// word found wins. -1: none.
int RoleOfClass(const char* name)
{
    static const struct
    {
        const char* word;
        QAccessible::Role role;
    } kRoles[] = {
        {"RadioButton", QAccessible::RadioButton}, {"CheckRadio", QAccessible::CheckBox},
        {"CheckBox", QAccessible::CheckBox},       {"Button", QAccessible::Button},
        {"Label", QAccessible::StaticText},        {"Edit", QAccessible::EditableText},
        {"TrackBar", QAccessible::Slider},         {"Slider", QAccessible::Slider},
        {"ScrollBar", QAccessible::ScrollBar},     {"ProgressBar", QAccessible::ProgressBar},
        {"Gauge", QAccessible::ProgressBar},       {"ComboBox", QAccessible::ComboBox},
        {"ListView", QAccessible::List},           {"ListBox", QAccessible::List},
        {"ItemView", QAccessible::List},           {"TreeView", QAccessible::Tree},
        {"StatusBar", QAccessible::StatusBar},     {"TabControl", QAccessible::PageTabList},
        {"PageControl", QAccessible::PageTabList}, {"Splitter", QAccessible::Splitter},
        {"Panel", QAccessible::Grouping},          {"GroupBox", QAccessible::Grouping},
        {"Frame", QAccessible::Grouping},
    };
    for (const auto& entry : kRoles) {
        if (std::strstr(name, entry.word)) {
            return entry.role;
        }
    }
    return -1;
}

AccessibleItemList* ItemsOf(const QWidget* widget)
{
    auto* base = widget ? dynamic_cast<const ControlWidgetBase*>(widget) : nullptr;
    return base ? dynamic_cast<AccessibleItemList*>(base->BoundControl()) : nullptr;
}

// Where a control's client coordinates begin: a scroll area's viewport, else the widget itself.
QWidget* ClientWidget(QWidget* widget)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    return area ? area->viewport() : widget;
}

// One item of a control offering AccessibleItemList, read from the control each time; invalid
// once the control or the item is gone.
class ItemAccessible : public QAccessibleInterface
{
public:
    ItemAccessible(QWidget* list, int index) : list_(list), index_(index) {}

    bool isValid() const override
    {
        const AccessibleItemList* items = ItemsOf(list_.data());
        return items && index_ < items->AccessibleItemCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(list_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid()) {
            return {};
        }
        const AccessibleItem item = ItemsOf(list_.data())->AccessibleItemAt(index_);
        return t == QAccessible::Name          ? AccessibleText(item.name)
               : t == QAccessible::Description ? AccessibleText(item.description)
                                               : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const TRect b = ItemsOf(list_.data())->AccessibleItemAt(index_).bounds;
        if (b.Width() <= 0 || b.Height() <= 0) {
            return {};
        }
        return QRect(ClientWidget(list_.data())->mapToGlobal(QPoint(b.left, b.top)),
                     QSize(b.Width(), b.Height()));
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const AccessibleItem item = ItemsOf(list_.data())->AccessibleItemAt(index_);
        QWidget* client = ClientWidget(list_.data());
        const QRect place(item.bounds.left, item.bounds.top, item.bounds.Width(), item.bounds.Height());
        state.invisible = !list_->isVisible() || !place.isValid() || !client->rect().intersects(place);
        state.offscreen = state.invisible;
        state.selected = item.selected;
        state.focused = item.focused && list_->hasFocus();
        return state;
    }

private:
    QPointer<QWidget> list_;
    int index_;
};

// A plain widget that a control draws itself (or a list or tree view's scroll area): the role of
// the control's class, read when asked, so a role the control's name or caption set later still
// counts. A control offering AccessibleItemList is a list whose items come before the widget's
// children; whether it offers them is asked each time too, since the interface may be made while
// the control is still being built. A widget with no name of its own (an inner widget no control
// stands behind, a scroll bar a control made for itself) takes the name of the nearest named
// widget around it.
class ControlAccessibleWidget : public QAccessibleWidget
{
public:
    explicit ControlAccessibleWidget(QWidget* widget) : QAccessibleWidget(widget) {}
    ~ControlAccessibleWidget() override
    {
        for (QAccessible::Id id : items_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    QAccessible::Role role() const override
    {
        if (ItemsOf(widget())) {
            return QAccessible::List;
        }
        const QVariant role = widget()->property(kRoleProperty);
        if (role.isValid()) {
            return static_cast<QAccessible::Role>(role.toInt());
        }
        // A control never named (a scroll bar a control makes for itself) has its class's role.
        auto* base = dynamic_cast<ControlWidgetBase*>(widget());
        const int classRole =
            base && base->BoundControl() ? RoleOfClass(typeid(*base->BoundControl()).name()) : -1;
        return classRole >= 0 ? static_cast<QAccessible::Role>(classRole) : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) {
            for (const QWidget* around = widget()->parentWidget(); around && text.isEmpty();
                 around = around->parentWidget()) {
                text = around->accessibleName();
            }
        }
        return text;
    }
    int childCount() const override { return ItemCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const int items = ItemCount();
        if (index < 0) {
            return nullptr;
        }
        return index < items ? Item(index) : QAccessibleWidget::child(index - items);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int items = ItemCount();
        for (int i = 0; i < items && i < static_cast<int>(items_.size()); ++i) {
            if (QAccessible::accessibleInterface(items_[i]) == child) {
                return i;
            }
        }
        const int inner = QAccessibleWidget::indexOfChild(child);
        return inner < 0 ? -1 : inner + items;
    }

private:
    int ItemCount() const
    {
        const AccessibleItemList* items = ItemsOf(widget());
        return items ? items->AccessibleItemCount() : 0;
    }
    // The item's interface, made on first request and kept (registered with the toolkit, so it
    // has an identity) until this interface goes; an item index beyond the count reads invalid.
    QAccessibleInterface* Item(int index) const
    {
        while (static_cast<int>(items_.size()) <= index) {
            items_.push_back(QAccessible::registerAccessibleInterface(
                new ItemAccessible(widget(), static_cast<int>(items_.size()))));
        }
        return QAccessible::accessibleInterface(items_[index]);
    }

    mutable std::vector<QAccessible::Id> items_;
};

// Qt's own interfaces of its standard widgets (a button, an edit) stay; the list and tree views'
// scroll areas are controls' widgets throughout.
QAccessibleInterface* ControlAccessible(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || std::strcmp(widget->metaObject()->className(), className.toLatin1().constData()) != 0) {
        return nullptr;
    }
    if (className == QLatin1String("QWidget") ||
        (className == QLatin1String("QAbstractScrollArea") && dynamic_cast<ControlWidgetBase*>(widget))) {
        return new ControlAccessibleWidget(widget);
    }
    return nullptr;
}

} // namespace

void InstallControlAccessibility()
{
    static const bool installed = (QAccessible::installFactory(ControlAccessible), true);
    (void)installed;
}

void AccessibleItemsChanged(TControl* control)
{
    QWidget* widget = control ? control->Widget() : nullptr;
    if (!widget || !QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent event(widget, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void UpdateAccessibleName(TControl* control)
{
    QWidget* widget = control ? control->Widget() : nullptr;
    if (!widget) {
        return;
    }
    const bool textIsContent = qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                               qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                               qobject_cast<QComboBox*>(widget);
    QString caption;
    if (!textIsContent) {
        // "&Open" reads "Open"; "&&" stands for one '&'.
        const QString text = AccessibleText(control->Caption());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'&' && i + 1 < text.size()) {
                ++i;
            }
            caption += text[i];
        }
        caption = caption.trimmed();
    }
    const QString hint = AccessibleText(control->Hint()).section(u'|', 0, 0).trimmed();
    const QString name = !caption.isEmpty() ? caption
                         : !hint.isEmpty()  ? hint
                                            : AccessibleText(control->Name());
    // Taken again on each change: a base class's constructor may have named the control first.
    const int role = RoleOfClass(typeid(*control).name());
    widget->setProperty(kRoleProperty, role >= 0 ? QVariant(role) : QVariant());
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(hint != name ? hint : QString());
    // A control's own editor (the edit field inside a skinned spin edit) is read by the
    // control's name; a child that is a control of its own names itself.
    for (QLineEdit* inner : widget->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        if (inner->accessibleName().isEmpty()) {
            inner->setAccessibleName(name);
        }
    }
    // A scroll area's own scroll bars are read by the control's name as well.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->horizontalScrollBar()->setAccessibleName(name);
        area->verticalScrollBar()->setAccessibleName(name);
    }
}

} // namespace Platform
