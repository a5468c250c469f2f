#include "platform/skin/TspDynamicSkinForm.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinCtrlData.h"
#include "platform/skin/SkinProperties.h"
#include "platform/skin/TspResourceStrData.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The title bar's height without a usable "form" entry.
constexpr int kPlainCaptionHeight = 24;
// How far from the window's edges a press resizes it.
constexpr int kGrip = 4;
// The least size resizing leaves.
constexpr int kMinWidth = 120;
constexpr int kMinHeight = 40;

constexpr const char16_t* kCloseButton = u"closebutton";
constexpr const char16_t* kMaxButton = u"maxbutton";
constexpr const char16_t* kMinButton = u"minbutton";
constexpr const char16_t* kTrayButton = u"traybutton";
constexpr const char16_t* kMenuButton = u"menubutton";

// The "form" entry when its picture holds its area and its client starts below a title bar.
const TspDataSkinForm* UsableFormEntry(TspSkinData* Data, const QImage** Picture)
{
    auto* entry = Data ? dynamic_cast<TspDataSkinForm*>(Data->GetControlByName(u"form")) : nullptr;
    const QImage* picture = entry ? Data->PictureImage(entry->PictureIndex) : nullptr;
    if (!picture) {
        return nullptr;
    }
    const TRect& r = entry->SkinRect;
    if (r.IsEmpty() || r.left < 0 || r.top < 0 || r.right > picture->width() ||
        r.bottom > picture->height() || entry->ClRect.top <= 0 || entry->ClRect.top >= r.Height()) {
        return nullptr;
    }
    if (Picture) {
        *Picture = picture;
    }
    return entry;
}

QPoint GlobalPos(const QMouseEvent* e)
{
    return e->globalPosition().toPoint();
}

// Gives the plain controls under parent the skin's colours in place of the system's: a ground of
// the system's face or window colour becomes the skin's, a text of the system's text colours the
// skin's text colour, and the widgets Qt draws itself (buttons, boxes, edits) take them into
// their palette; so no control keeps a light ground under the skin's light text. Controls with
// colours of their own keep them, and the skin's own controls draw from their entries.
void ApplySkinColors(TWinControl* parent, const TspSkinColors& colors, const TspSkinColors* previous)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* control = parent->Controls(i);
        if (dynamic_cast<TspSkinDataClient*>(control)) {
            // A skin control draws from its own entry; the plain controls inside it are recoloured.
            if (auto* win = dynamic_cast<TWinControl*>(control)) {
                ApplySkinColors(win, colors, previous);
            }
            continue;
        }
        const TColor ground = control->Color();
        if (ground == clBtnFace || (previous && ground == previous->cBtnFace)) {
            control->SetColor(colors.cBtnFace);
        } else if (ground == clWindow || (previous && ground == previous->cWindow)) {
            control->SetColor(colors.cWindow);
        }
        const TColor text = control->Font()->Color();
        if (text == clWindowText || text == clBtnText ||
            (previous && (text == previous->cWindowText || text == previous->cBtnText))) {
            control->Font()->SetColor(control->Color() == colors.cWindow ? colors.cWindowText
                                                                         : colors.cBtnText);
        }
        auto* win = dynamic_cast<TWinControl*>(control);
        if (!win) {
            continue;
        }
        if (QWidget* widget = win->Widget(); widget && widget->inherits("QAbstractButton")) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Button, ToQColor(colors.cBtnFace));
            palette.setColor(QPalette::Window, ToQColor(control->Color()));
            palette.setColor(QPalette::Base, ToQColor(colors.cWindow));
            widget->setPalette(palette);
        } else if (widget && (widget->inherits("QComboBox") || widget->inherits("QLineEdit"))) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Button, ToQColor(colors.cBtnFace));
            palette.setColor(QPalette::Base, ToQColor(colors.cWindow));
            palette.setColor(QPalette::Window, ToQColor(colors.cBtnFace));
            widget->setPalette(palette);
        }
        ApplySkinColors(win, colors, previous);
    }
}

} // namespace

// The title bar: a child widget over the window's top rows, painted from the skin.
class SkinCaptionWidget : public QWidget
{
public:
    SkinCaptionWidget(TspDynamicSkinForm* Owner, QWidget* Window) : QWidget(Window), owner_(Owner)
    {
        setMouseTracking(true);
        setObjectName(QStringLiteral("orbelleSkinCaption"));
    }
    void Forget() { owner_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override
    {
        hot_ = UnicodeString();
        update();
    }

private:
    UnicodeString ButtonAt(const QPoint& P) const;

    TspDynamicSkinForm* owner_;
    UnicodeString hot_, pressed_;
    bool moving_ = false;
    QPoint pressGlobal_;
    TRect startBounds_;
};

// What the skinner keeps of the window: the title bar, a listener that hears of skin changes, the
// application-wide filter that resizes by the edges and hands keys to OnShortCut, and whether the
// skinner is still alive (an event it runs may free the form and with it the skinner).
struct TspDynamicSkinForm::Frame : public QObject
{
    // Bound to the container like a skinned control, to hear of skin changes.
    class Listener : public TGraphicControl, public TspSkinDataClient
    {
    public:
        explicit Listener(TspDynamicSkinForm* Owner) : TGraphicControl(nullptr), owner_(Owner) {}
        void ChangeSkinData() override { owner_->UpdateSkin(); }

    private:
        TspDynamicSkinForm* owner_;
    };

    explicit Frame(TspDynamicSkinForm* Owner) : owner(Owner), listener(std::make_unique<Listener>(Owner))
    {
        if (qApp) {
            qApp->installEventFilter(this);
        }
    }
    ~Frame() override
    {
        if (qApp) {
            qApp->removeEventFilter(this);
        }
        if (caption) {
            caption->Forget();
            delete caption.data();
        }
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool FilterResize(QWidget* Widget, QEvent* Event);
    Qt::Edges EdgesAt(const QPoint& P) const;

    // Gives the form's controls the skin's colours (again: controls made after the skin was set
    // get them when the window shows, and a new skin replaces the colours of the one before).
    void ApplyColors(TWinControl* Form, const TspSkinColors& Colors)
    {
        ApplySkinColors(Form, Colors, applied ? &appliedColors : nullptr);
        appliedColors = Colors;
        applied = true;
    }

    TspDynamicSkinForm* owner;
    std::unique_ptr<Listener> listener;
    TspSkinColors appliedColors;
    bool applied = false;
    QPointer<QWidget> window;
    QPointer<SkinCaptionWidget> caption;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    Qt::Edges resizing;
    // The widget given a resize cursor over an edge, and the last key handed to OnShortCut (a key
    // passes the filter again for each parent it propagates to).
    QPointer<QWidget> cursorWidget;
    const QEvent* lastKey = nullptr;
    QPointer<QWidget> lastReceiver;
    QPoint pressGlobal;
    TRect startBounds;
};

TspDynamicSkinForm::TspDynamicSkinForm(TComponent* AOwner)
    : TComponent(AOwner), frame_(std::make_unique<Frame>(this))
{
    Platform::PublishSkinProperties();
    skinMenu_ = new TspSkinPopupMenu(this);
    if (TCustomForm* form = Form()) {
        frame_->window = form->Widget();
    }
}

TspDynamicSkinForm::~TspDynamicSkinForm()
{
    if (skinData_) {
        skinData_->RemoveClient(frame_->listener.get());
        skinData_->RemoveFreeNotification(this);
    }
    frame_.reset();
}

TCustomForm* TspDynamicSkinForm::Form() const
{
    return dynamic_cast<TCustomForm*>(Owner());
}

void TspDynamicSkinForm::SetSkinData(TspSkinData* Value)
{
    if (skinData_) {
        skinData_->RemoveClient(frame_->listener.get());
        skinData_->RemoveFreeNotification(this);
    }
    skinData_ = Value;
    if (skinData_) {
        skinData_->FreeNotification(this);
        skinData_->AddClient(frame_->listener.get());
    }
    skinMenu_->SetSkinData(Value);
    UpdateSkin();
}

void TspDynamicSkinForm::UpdateSkin()
{
    TCustomForm* form = Form();
    if (!form) {
        return;
    }
    if (skinData_ && !skinData_->Empty()) {
        form->SetColor(skinData_->SkinColors().cWindow);
        form->Font()->SetColor(skinData_->SkinColors().cBtnText);
        frame_->ApplyColors(form, skinData_->SkinColors());
    }
    ApplyFrame();
}

void TspDynamicSkinForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == skinData_) {
        skinData_ = nullptr;
        ApplyFrame();
    }
    if (Operation == opRemove && AComponent == skinMenu_) {
        skinMenu_ = nullptr;
    }
}

bool TspDynamicSkinForm::FrameShown() const
{
    TCustomForm* form = Form();
    return form && !form->Parent() && form->Widget()->isWindow() && SkinnedFrame();
}

void TspDynamicSkinForm::SetSupportNCArea(bool Value)
{
    supportNCArea_ = Value;
    ApplyFrame();
}

void TspDynamicSkinForm::SetShowTrayButton(bool Value)
{
    showTrayButton_ = Value;
    if (frame_->caption) {
        frame_->caption->update();
    }
}

int TspDynamicSkinForm::CaptionHeight() const
{
    if (!FrameShown()) {
        return 0;
    }
    const TspDataSkinForm* entry = UsableFormEntry(skinData_, nullptr);
    return entry ? entry->ClRect.top : kPlainCaptionHeight;
}

TRect TspDynamicSkinForm::CaptionButtonRect(const UnicodeString& IDName) const
{
    const int height = CaptionHeight();
    TCustomForm* form = Form();
    if (height <= 0 || !form || !ShowCaptionButtons) {
        return TRect();
    }
    const TspDataSkinForm* entry = UsableFormEntry(skinData_, nullptr);
    const int size = entry && entry->ButtonSize > 0 ? std::min(entry->ButtonSize, height) : height;
    const int top = (height - size) / 2;
    if (IDName == kMenuButton) {
        return ShowSystemMenu ? TRect(0, top, size, top + size) : TRect();
    }
    // From the right: close, maximise, minimise, the tray button.
    std::vector<UnicodeString> right{kCloseButton};
    if (MaximizeButton && Sizeable) {
        right.push_back(kMaxButton);
    }
    if (MinimizeButton) {
        right.push_back(kMinButton);
    }
    if (showTrayButton_) {
        right.push_back(kTrayButton);
    }
    const int width = form->Widget()->width();
    for (size_t i = 0; i < right.size(); ++i) {
        if (right[i] == IDName) {
            const int r = width - static_cast<int>(i) * size;
            return TRect(r - size, top, r, top + size);
        }
    }
    return TRect();
}

void TspDynamicSkinForm::ApplyFrame()
{
    TCustomForm* form = Form();
    if (!form) {
        return;
    }
    QWidget* window = form->Widget();
    frame_->window = window;
    const bool shown = FrameShown();
    form->SetOwnFrame(shown);
    const int height = CaptionHeight();
    if (shown) {
        if (!frame_->caption) {
            frame_->caption = new SkinCaptionWidget(this, window);
        }
        frame_->caption->setGeometry(0, 0, window->width(), height);
        frame_->caption->show();
        frame_->caption->raise();
        frame_->caption->update();
    } else if (frame_->caption) {
        frame_->caption->hide();
    }
    // Outside the client area the title bar makes the window taller, so the client keeps its size.
    const int top = shown && supportNCArea_ ? height : 0;
    const int grow = top - form->NonClientTop();
    if (grow != 0) {
        form->SetNonClientTop(top);
        form->SetHeight(form->Height() + grow);
    }
}

void TspDynamicSkinForm::SetWindowState(TWindowState Value)
{
    TCustomForm* form = Form();
    const TWindowState previous = windowState_;
    if (!form) {
        windowState_ = Value;
        return;
    }
    if (Value == wsMinimized) {
        if (previous != wsMinimized) {
            stateBeforeMinimize_ = previous;
        }
        windowState_ = wsMinimized;
        form->SetWindowState(wsMinimized);
        return;
    }
    if (Value == wsMaximized) {
        if (previous == wsNormal) {
            restoreRect_ = form->BoundsRect();
        }
        windowState_ = wsMaximized;
        if (FrameShown()) {
            // A frameless window is maximised here: it fills the work area.
            if (previous == wsMinimized) {
                form->SetWindowState(wsNormal);
            }
            form->SetBoundsRect(Screen->WorkAreaRect());
        } else {
            form->SetWindowState(wsMaximized);
        }
        return;
    }
    windowState_ = wsNormal;
    form->SetWindowState(wsNormal);
    const bool fromMaximized =
        previous == wsMaximized || (previous == wsMinimized && stateBeforeMinimize_ == wsMaximized);
    if (fromMaximized && !restoreRect_.IsEmpty()) {
        form->SetBoundsRect(restoreRect_);
    }
}

void TspDynamicSkinForm::BuildSkinMenu()
{
    if (!skinMenu_) {
        return;
    }
    TMenuItem* items = skinMenu_->Items();
    items->Clear();
    auto text = [this](const char16_t* key) {
        if (skinData_) {
            return skinData_->GetResourceStr(key);
        }
        const TStringList& defaults = TspResourceStrData::DefaultStrings();
        const int index = defaults.IndexOfName(key);
        return index < 0 ? UnicodeString() : defaults.ValueFromIndex(index);
    };
    std::weak_ptr<int> alive = frame_->alive;
    auto add = [&](const char16_t* key, bool enabled, std::function<void()> action) {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(text(key));
        item->SetEnabled(enabled);
        item->OnClick = [alive, action](TObject*) {
            if (!alive.expired()) {
                action();
            }
        };
        items->Add(item);
    };
    if (MinimizeButton || (MaximizeButton && Sizeable)) {
        add(u"MI_RESTORECAPTION", windowState_ != wsNormal,
            [this] { SetWindowState(windowState_ == wsMinimized ? stateBeforeMinimize_ : wsNormal); });
    }
    if (MinimizeButton) {
        add(u"MI_MINCAPTION", windowState_ != wsMinimized, [this] { SetWindowState(wsMinimized); });
    }
    if (MaximizeButton && Sizeable) {
        add(u"MI_MAXCAPTION", windowState_ != wsMaximized, [this] { SetWindowState(wsMaximized); });
    }
    if (showTrayButton_) {
        add(u"MI_MINTOTRAYCAPTION", true, [this] {
            if (OnMouseUpEvent) {
                OnMouseUpEvent(kTrayButton, 0, 0, this, mbLeft);
            }
        });
    }
    auto* line = new TMenuItem(nullptr);
    line->SetCaption(u"-");
    items->Add(line);
    add(u"MI_CLOSECAPTION", true, [this] {
        if (TCustomForm* form = Form()) {
            form->Close();
        }
    });
}

void TspDynamicSkinForm::PopupSystemMenu(int X, int Y)
{
    if (!ShowSystemMenu || !skinMenu_) {
        return;
    }
    BuildSkinMenu();
    std::weak_ptr<int> alive = frame_->alive;
    if (OnSkinMenuOpen) {
        OnSkinMenuOpen(this);
        if (alive.expired()) {
            return;
        }
    }
    skinMenu_->Popup(X, Y);
}

void TspDynamicSkinForm::CaptionButtonUp(const UnicodeString& IDName, int X, int Y, TMouseButton Button)
{
    std::weak_ptr<int> alive = frame_->alive;
    if (OnMouseUpEvent) {
        OnMouseUpEvent(IDName, X, Y, this, Button);
        if (alive.expired()) {
            return;
        }
    }
    TCustomForm* form = Form();
    if (Button != mbLeft || !form) {
        return;
    }
    if (IDName == kCloseButton) {
        form->Close();
    } else if (IDName == kMaxButton) {
        SetWindowState(windowState_ == wsMaximized ? wsNormal : wsMaximized);
    } else if (IDName == kMinButton) {
        SetWindowState(wsMinimized);
    } else if (IDName == kMenuButton) {
        const TRect r = CaptionButtonRect(kMenuButton);
        const QPoint at = form->Widget()->mapToGlobal(QPoint(r.left, r.bottom));
        PopupSystemMenu(at.x(), at.y());
    }
}

// ---- The title bar ----

UnicodeString SkinCaptionWidget::ButtonAt(const QPoint& P) const
{
    if (!owner_) {
        return UnicodeString();
    }
    for (const char16_t* id : {kCloseButton, kMaxButton, kMinButton, kTrayButton, kMenuButton}) {
        const TRect r = owner_->CaptionButtonRect(id);
        if (!r.IsEmpty() && P.x() >= r.left && P.x() < r.right && P.y() >= r.top && P.y() < r.bottom) {
            return id;
        }
    }
    return UnicodeString();
}

void SkinCaptionWidget::paintEvent(QPaintEvent*)
{
    if (!owner_) {
        return;
    }
    QPainter painter(this);
    TCanvas canvas;
    AttachCanvas(&canvas, &painter);
    TspSkinData* data = owner_->SkinData();
    const TspSkinColors colors = data ? data->SkinColors() : TspSkinColors();
    const QImage* picture = nullptr;
    const TspDataSkinForm* entry = UsableFormEntry(data, &picture);
    const bool active = window()->isActiveWindow();
    TColor textColor = colors.cBtnText;
    if (entry) {
        // The whole frame picture over the window's size; the bar shows its top rows.
        spDrawNinePart(&canvas, TRect(0, 0, width(), std::max(height() + 1, window()->height())), *picture,
                       entry->SkinRect, entry->LTPoint, entry->RTPoint, entry->LBPoint, entry->RBPoint,
                       entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile);
        textColor = active ? entry->CaptionFontColor : entry->InactiveCaptionFontColor;
    } else {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(colors.cBtnFace);
        canvas.FillRect(TRect(0, 0, width(), height()));
        canvas.Pen()->SetColor(colors.cBtnShadow);
        canvas.MoveTo(0, height() - 1);
        canvas.LineTo(width(), height() - 1);
    }
    int textLeft = 6, textRight = width() - 4;
    for (const char16_t* id : {kCloseButton, kMaxButton, kMinButton, kTrayButton, kMenuButton}) {
        const TRect r = owner_->CaptionButtonRect(id);
        if (r.IsEmpty()) {
            continue;
        }
        if (id == kMenuButton) {
            textLeft = r.right + 4;
        } else {
            textRight = std::min(textRight, r.left - 4);
        }
        if (id == hot_ || id == pressed_) {
            canvas.Brush()->SetStyle(bsSolid);
            canvas.Brush()->SetColor(id == pressed_ ? colors.cHighLight : colors.cBtnShadow);
            canvas.FillRect(r);
        }
        // The glyphs, drawn in the caption's colour.
        canvas.Pen()->SetColor(textColor);
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, g = std::max(3, r.Width() / 6);
        if (id == kCloseButton) {
            canvas.MoveTo(cx - g, cy - g);
            canvas.LineTo(cx + g + 1, cy + g + 1);
            canvas.MoveTo(cx + g, cy - g);
            canvas.LineTo(cx - g - 1, cy + g + 1);
        } else if (id == kMaxButton) {
            canvas.Brush()->SetStyle(bsClear);
            canvas.Rectangle(cx - g, cy - g, cx + g + 1, cy + g + 1);
            if (owner_->WindowState() == wsMaximized) {
                canvas.MoveTo(cx - g + 2, cy - g - 2);
                canvas.LineTo(cx + g + 3, cy - g - 2);
                canvas.LineTo(cx + g + 3, cy + g - 1);
            }
        } else if (id == kMinButton) {
            canvas.MoveTo(cx - g, cy + g);
            canvas.LineTo(cx + g + 1, cy + g);
        } else if (id == kTrayButton) {
            canvas.Brush()->SetStyle(bsSolid);
            canvas.Brush()->SetColor(textColor);
            canvas.FillRect(TRect(cx - g, cy + g - 1, cx + g + 1, cy + g + 1));
            canvas.MoveTo(cx - g + 1, cy - g);
            canvas.LineTo(cx + g, cy + g - 3);
        } else {
            canvas.Brush()->SetStyle(bsSolid);
            canvas.Brush()->SetColor(textColor);
            canvas.FillRect(TRect(cx - g, cy - 1, cx + g + 1, cy + 1));
        }
    }
    if (TCustomForm* form = dynamic_cast<TCustomForm*>(owner_->Owner())) {
        canvas.Font()->Assign(form->Font());
        canvas.Font()->SetColor(textColor);
        canvas.Brush()->SetStyle(bsClear);
        TRect text(textLeft, 0, std::max(textLeft, textRight), height());
        canvas.TextRect(text, form->Caption(),
                        TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine, tfEndEllipsis});
    }
    DetachCanvas(&canvas);
}

void SkinCaptionWidget::mousePressEvent(QMouseEvent* e)
{
    if (!owner_) {
        return;
    }
    pressed_ = ButtonAt(e->position().toPoint());
    if (pressed_.IsEmpty() && e->button() == Qt::LeftButton && owner_->WindowState() == wsNormal) {
        if (auto* form = dynamic_cast<TCustomForm*>(owner_->Owner())) {
            moving_ = true;
            pressGlobal_ = GlobalPos(e);
            startBounds_ = form->BoundsRect();
        }
    }
    update();
}

void SkinCaptionWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (!owner_) {
        return;
    }
    if (moving_) {
        if (auto* form = dynamic_cast<TCustomForm*>(owner_->Owner())) {
            const QPoint d = GlobalPos(e) - pressGlobal_;
            form->SetBounds(startBounds_.left + d.x(), startBounds_.top + d.y(), startBounds_.Width(),
                            startBounds_.Height());
        }
        return;
    }
    const UnicodeString hot = ButtonAt(e->position().toPoint());
    if (hot != hot_) {
        hot_ = hot;
        update();
    }
}

void SkinCaptionWidget::mouseReleaseEvent(QMouseEvent* e)
{
    moving_ = false;
    const UnicodeString pressed = pressed_;
    pressed_ = UnicodeString();
    update();
    if (!owner_) {
        return;
    }
    const QPoint at = e->position().toPoint();
    const TMouseButton button = e->button() == Qt::RightButton    ? mbRight
                                : e->button() == Qt::MiddleButton ? mbMiddle
                                                                  : mbLeft;
    if (!pressed.IsEmpty() && ButtonAt(at) == pressed) {
        owner_->CaptionButtonUp(pressed, at.x(), at.y(), button);
    } else if (pressed.IsEmpty() && button == mbRight) {
        const QPoint global = GlobalPos(e);
        owner_->PopupSystemMenu(global.x(), global.y());
    }
}

void SkinCaptionWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!owner_ || e->button() != Qt::LeftButton || !ButtonAt(e->position().toPoint()).IsEmpty()) {
        return;
    }
    moving_ = false;
    if (owner_->MaximizeButton && owner_->Sizeable) {
        owner_->SetWindowState(owner_->WindowState() == wsMaximized ? wsNormal : wsMaximized);
    }
}

// ---- Resizing by the edges, and keys ----

Qt::Edges TspDynamicSkinForm::Frame::EdgesAt(const QPoint& P) const
{
    Qt::Edges edges;
    if (!window) {
        return edges;
    }
    if (P.x() < kGrip) {
        edges |= Qt::LeftEdge;
    } else if (P.x() >= window->width() - kGrip) {
        edges |= Qt::RightEdge;
    }
    if (P.y() < kGrip) {
        edges |= Qt::TopEdge;
    } else if (P.y() >= window->height() - kGrip) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

bool TspDynamicSkinForm::Frame::FilterResize(QWidget* Widget, QEvent* Event)
{
    TCustomForm* form = owner->Form();
    if (!form || !owner->FrameShown() || !owner->Sizeable || owner->WindowState() != wsNormal) {
        resizing = {};
        return false;
    }
    auto* e = static_cast<QMouseEvent*>(Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        if (e->button() != Qt::LeftButton) {
            return false;
        }
        const Qt::Edges edges = EdgesAt(window->mapFromGlobal(GlobalPos(e)));
        if (!edges) {
            return false;
        }
        resizing = edges;
        pressGlobal = GlobalPos(e);
        startBounds = form->BoundsRect();
        return true;
    }
    case QEvent::MouseMove: {
        if (!resizing) {
            // Over an edge the widget under the mouse shows the resize cursor.
            const Qt::Edges edges = EdgesAt(window->mapFromGlobal(GlobalPos(e)));
            if (edges) {
                const bool across = edges & (Qt::LeftEdge | Qt::RightEdge);
                const bool along = edges & (Qt::TopEdge | Qt::BottomEdge);
                const bool falling =
                    edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
                Widget->setCursor(across && along ? (falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor)
                                  : across        ? Qt::SizeHorCursor
                                                  : Qt::SizeVerCursor);
                cursorWidget = Widget;
            } else if (cursorWidget) {
                cursorWidget->unsetCursor();
                cursorWidget = nullptr;
            }
            return false;
        }
        const QPoint d = GlobalPos(e) - pressGlobal;
        TRect r = startBounds;
        if (resizing & Qt::LeftEdge) {
            r.left = std::min(r.left + d.x(), r.right - kMinWidth);
        }
        if (resizing & Qt::RightEdge) {
            r.right = std::max(r.right + d.x(), r.left + kMinWidth);
        }
        if (resizing & Qt::TopEdge) {
            r.top = std::min(r.top + d.y(), r.bottom - kMinHeight);
        }
        if (resizing & Qt::BottomEdge) {
            r.bottom = std::max(r.bottom + d.y(), r.top + kMinHeight);
        }
        form->SetBoundsRect(r);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!resizing) {
            return false;
        }
        resizing = {};
        return true;
    default:
        return false;
    }
}

bool TspDynamicSkinForm::Frame::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || !window || widget->window() != window) {
        return false;
    }
    switch (Event->type()) {
    case QEvent::Show:
        if (widget == window) {
            TspSkinData* data = owner->SkinData();
            if (auto* form = dynamic_cast<TWinControl*>(owner->Owner()); data && !data->Empty() && form) {
                ApplyColors(form, data->SkinColors());
            }
        }
        return false;
    case QEvent::Resize:
        if (widget == window && caption && caption->isVisible()) {
            caption->setGeometry(0, 0, window->width(), caption->height());
            caption->raise();
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return FilterResize(widget, Event);
    case QEvent::KeyPress: {
        if (!owner->OnShortCut) {
            return false;
        }
        auto* e = static_cast<QKeyEvent*>(Event);
        if (Event == lastKey && lastReceiver && lastReceiver->parentWidget() == widget) {
            lastReceiver = widget; // the same key passing on to the parent
            return false;
        }
        lastKey = Event;
        lastReceiver = widget;
        TWMKey message{WM_KEYDOWN, Platform::VirtualKeyFromQt(e), 0,
                       e->modifiers().testFlag(Qt::AltModifier) ? 0x20000000 : 0, 0};
        // A modifier alone is no shortcut.
        if (message.CharCode == 0 || message.CharCode == VK_SHIFT || message.CharCode == VK_CONTROL ||
            message.CharCode == VK_MENU) {
            return false;
        }
        bool handled = false;
        owner->OnShortCut(message, handled);
        return handled;
    }
    default:
        return false;
    }
}
