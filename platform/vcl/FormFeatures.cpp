// Form features beyond showing and closing: opacity (seen through a frozen picture of the screen
// where no compositor blends windows), the colour-key window shape, size vetoes,
// the form's first look at keys, and forms shown inside another window.

#include "platform/vcl/Forms.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/PublishedProperties.h"
#include "platform/vcl/TypInfo.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <xcb/xcb.h>

using namespace Platform;

namespace {

// Cuts the colour key out of the form's window again whenever it is shown or resized.
class ShapeWatcher final : public QObject
{
public:
    ShapeWatcher(QWidget* widget, std::function<void()> apply) : QObject(widget), apply_(std::move(apply))
    {
        Watch(widget);
    }

protected:
    // The key colour's pixels are cut out of the window as it draws now: the shape follows every
    // paint of the window and of its children, and its showing and resizing (the shape is taken
    // from a rendering, whose own paints are not followed).
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                Watch(child);
            }
            break;
        case QEvent::Paint:
        case QEvent::Show:
        case QEvent::Resize:
            if (!applying_ && !pending_) {
                pending_ = true;
                QTimer::singleShot(0, this, [this] {
                    pending_ = false;
                    applying_ = true;
                    apply_();
                    applying_ = false;
                });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        for (QObject* child : widget->children()) {
            if (auto* w = qobject_cast<QWidget*>(child)) {
                Watch(w);
            }
        }
    }

    std::function<void()> apply_;
    bool pending_ = false;
    bool applying_ = false;
};

// Whether a compositing manager draws the screen: it owns the screen's "_NET_WM_CM_S<n>"
// selection. Without one, a window's opacity is not honoured and the window shows opaque.
bool CompositorRunning()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) {
        return true; // not X: the platform blends windows itself
    }
    const char* display = std::getenv("DISPLAY");
    const char* dot = display ? std::strrchr(display, '.') : nullptr;
    const std::string name = std::string("_NET_WM_CM_S") + (dot ? dot + 1 : "0");
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        free(atom);
        return false;
    }
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    free(atom);
    return owned;
}

// A see-through form on a screen without a compositor: as the window is about to show, the
// screen under it is taken and the form's colour laid over it at the form's opacity, and that
// picture becomes the window's ground, so the desktop shows through (frozen as it was) instead of
// the window painting its colour solid.
class OpacityFallback final : public QObject
{
public:
    explicit OpacityFallback(TCustomForm* form) : QObject(form->Widget()), form_(form)
    {
        form->Widget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* widget = form_->Widget();
        if (watched != widget) {
            return false;
        }
        if (event->type() == QEvent::Show && form_->AlphaBlend() && form_->AlphaBlendValue() < 255 &&
            !CompositorRunning()) {
            // Sent before the window is mapped: the grab holds what lies under it.
            QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
            const QRect area = widget->geometry();
            QPixmap ground =
                screen ? screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()) : QPixmap();
            if (!ground.isNull()) {
                QPainter painter(&ground);
                QColor colour = ToQColor(form_->Color());
                colour.setAlpha(form_->AlphaBlendValue());
                painter.fillRect(ground.rect(), colour);
                painter.end();
                QPalette palette = widget->palette();
                palette.setBrush(QPalette::Window, QBrush(ground));
                // The opacity property stays for the window manager; no compositor applies it.
                widget->setPalette(palette);
                fallback_ = true;
            }
        } else if (event->type() == QEvent::Hide && fallback_) {
            // The next showing takes the screen anew.
            fallback_ = false;
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, ToQColor(form_->Color()));
            widget->setPalette(palette);
        }
        return false;
    }

private:
    TCustomForm* form_;
    bool fallback_ = false;
};

} // namespace

void Platform::ApplyColourKeyShape(QWidget* Widget, TColor Color)
{
    if (!Widget) {
        return;
    }
    if (Color < 0 || Widget->width() <= 0 || Widget->height() <= 0) {
        Widget->clearMask();
        return;
    }
    const QRegion before = Widget->mask();
    const QRegion shape = ColourKeyRegion(Widget, Color);
    if (shape == before) {
        return;
    }
    Widget->setMask(shape);
    // Painting stays inside the shape: what the new shape takes in was never painted, so it is
    // painted now.
    const QRegion gained = before.isEmpty() ? QRegion() : shape.subtracted(before);
    if (!gained.isEmpty()) {
        // Every widget under it (controls with windows of their own are not repainted with
        // their parent).
        Widget->update(gained);
        for (QWidget* child : Widget->findChildren<QWidget*>()) {
            if (child->isVisible()) {
                const QRegion part = gained.translated(-child->mapTo(Widget, QPoint(0, 0))) & child->rect();
                if (!part.isEmpty()) {
                    child->update(part);
                }
            }
        }
    }
}

QRegion Platform::ColourKeyRegion(QWidget* Widget, TColor Color)
{
    QImage image(Widget->size(), QImage::Format_RGB32);
    image.fill(Widget->palette().color(QPalette::Window));
    // The window as it draws, whatever shape it has now.
    Widget->render(&image, QPoint(), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    // MaskInColor gives the key's pixels index 1 of the mono image, which its colour table shows
    // as white; white is a bitmap's clear colour, so the key falls outside the window's region.
    QImage mask = image.createMaskFromColor(ToQColor(Color).rgb(), Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(mask));
}

// ---------------------------------------------------------------------------------------------

void TCustomForm::SetAlphaBlend(bool Value)
{
    alphaBlend_ = Value;
    ApplyOpacity();
}

void TCustomForm::SetAlphaBlendValue(BYTE Value)
{
    alphaBlendValue_ = Value;
    ApplyOpacity();
}

void TCustomForm::ApplyOpacity()
{
    // Qt keeps the value for a window made later and sets the window's opacity property.
    widget_->setWindowOpacity(alphaBlend_ ? alphaBlendValue_ / 255.0 : 1.0);
    if (alphaBlend_ && !opacityFallback_) {
        opacityFallback_ = new OpacityFallback(this);
    }
}

void TCustomForm::SetTransparentColor(bool Value)
{
    transparentColor_ = Value;
    ApplyTransparentColor();
}

void TCustomForm::SetTransparentColorValue(TColor Value)
{
    transparentColorValue_ = Value;
    ApplyTransparentColor();
}

void TCustomForm::ApplyTransparentColor()
{
    if (transparentColor_ && !shapeWatcher_) {
        shapeWatcher_ = new ShapeWatcher(widget_, [this] { ApplyTransparentColor(); });
    }
    if (!widget_->isWindow()) {
        return;
    }
    ApplyColourKeyShape(widget_, transparentColor_ ? ColorToRGB(transparentColorValue_) : -1);
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if ((AWidth != Width() || AHeight != Height()) && !CanResize(AWidth, AHeight)) {
        return;
    }
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

bool TCustomForm::CanResize(int& NewWidth, int& NewHeight)
{
    bool resize = true;
    if (OnCanResize) {
        OnCanResize(this, NewWidth, NewHeight, resize);
    }
    return resize;
}

bool TCustomForm::IsShortCut(TWMKey& Message)
{
    bool handled = false;
    if (OnShortCut) {
        OnShortCut(Message, handled);
    }
    if (handled) {
        return true;
    }
    if (menu_ && menu_->IsShortCut(TMessage{Message.Msg, Message.CharCode, Message.KeyData, 0})) {
        return true;
    }
    TShortCut shortCut = ShortCutFromMessage(TMessage{Message.Msg, Message.CharCode, Message.KeyData, 0});
    // The form's action lists, and those of the frames it holds (a frame's actions answer the
    // keys of the form it sits on).
    const std::function<bool(TComponent*)> walk = [&](TComponent* owner) {
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            TComponent* component = owner->Components(i);
            auto* list = dynamic_cast<TCustomActionList*>(component);
            if (list && list->ExecuteShortCut(shortCut)) {
                return true;
            }
            if (dynamic_cast<TFrame*>(component) && walk(component)) {
                return true;
            }
        }
        return false;
    };
    return walk(this);
}

void TCustomForm::SetParentWindow(HWND Value)
{
    if (Value == parentWindow_) {
        return;
    }
    parentWindow_ = Value;
    if (Parent()) {
        return;
    }
    TWinControl* host = Value ? FindControl(Value) : nullptr;
    bool wasVisible = widget_->isVisible();
    if (host && host != this) {
        // A child window of the host: Left and Top become relative to the host's client area.
        widget_->setParent(host->Widget(), Qt::Widget);
    } else {
        // Handles of other programs cannot hold our widgets; the form stays a window of its own.
        widget_->setParent(nullptr, Qt::Window);
        ApplyWindowFlags();
    }
    ApplyWidgetGeometry();
    if (wasVisible) {
        widget_->show();
    }
}

void TCustomForm::SetOwnFrame(bool Value)
{
    if (Value != ownFrame_) {
        ownFrame_ = Value;
        ApplyWindowFlags();
    }
}

void Platform::PublishFormFeaturesProperties()
{
    TPropertyTable<TCustomForm, TWinControl>()
        .Add<&TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend>(u"AlphaBlend")
        .Add<&TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue>(u"AlphaBlendValue")
        .Add<&TCustomForm::TransparentColor, &TCustomForm::SetTransparentColor>(u"TransparentColor")
        .Add<&TCustomForm::TransparentColorValue, &TCustomForm::SetTransparentColorValue>(
            u"TransparentColorValue", TypeInfoColor());
}
