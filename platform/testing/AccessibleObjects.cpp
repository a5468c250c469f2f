#include "platform/testing/AccessibleObjects.h"

#include "platform/vcl/Controls.h"

#include <QAccessible>
#include <QWidget>

namespace TestSupport {

namespace {

std::string RoleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::List:
        return "list";
    case QAccessible::ListItem:
        return "list item";
    case QAccessible::Tree:
        return "tree";
    case QAccessible::TreeItem:
        return "tree item";
    case QAccessible::Button:
        return "push button";
    case QAccessible::Grouping:
        return "panel";
    case QAccessible::Client:
        return "filler";
    case QAccessible::Slider:
        return "slider";
    case QAccessible::ScrollBar:
        return "scroll bar";
    case QAccessible::StaticText:
        return "label";
    default:
        return "role " + std::to_string(static_cast<int>(role));
    }
}

AccessibleObject Read(QAccessibleInterface* iface, int depth)
{
    AccessibleObject object;
    if (!iface || !iface->isValid()) {
        return object;
    }
    object.role = RoleName(iface->role());
    object.name = iface->text(QAccessible::Name).toStdString();
    object.description = iface->text(QAccessible::Description).toStdString();
    const QRect r = iface->rect();
    if (r.isValid()) {
        object.rect = TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    const QAccessible::State state = iface->state();
    object.selected = state.selected;
    object.focused = state.focused;
    object.invisible = state.invisible;
    if (depth > 0) {
        for (int i = 0; i < iface->childCount(); ++i) {
            object.children.push_back(Read(iface->child(i), depth - 1));
        }
    }
    return object;
}

} // namespace

AccessibleObject ReadAccessible(TControl* control, int depth)
{
    QWidget* widget = control ? control->Widget() : nullptr;
    return widget ? Read(QAccessible::queryAccessibleInterface(widget), depth) : AccessibleObject();
}

} // namespace TestSupport
