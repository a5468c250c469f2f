#pragma once

// Building the controls of a form written as code, one statement per control:
//
//   btnCancel = Make<TButton>(this, pnlButtons, u"btnCancel", 160, 32, 80, 23)
//                   .Anchors({akBottom})
//                   .Caption(u"Cancel")
//                   .Set(&TButton::SetCancel, true);
//
// Make creates the control owned by Owner, names it, places it on Parent and gives it its designed
// bounds; the chained calls then run in the order written, as the lines of a form description
// would, and the builder hands back the control. Set takes any setter of the control's class (or
// of a base), so every property a class has can be set the same way, with the compiler checking
// the value's type. Components that are not controls (timers, stores) are made with the overload
// without geometry.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/UnicodeString.h"

#include <type_traits>
#include <utility>

template <class T> class TControlBuilder
{
public:
    explicit TControlBuilder(T* Control) : control_(Control) {}

    // The control itself, for the field that keeps it.
    operator T*() const { return control_; }
    T* operator->() const { return control_; }
    T* Get() const { return control_; }

    // Runs a setter of the control with the value (converted to the setter's parameter type).
    template <class C, class R, class A, class V> TControlBuilder& Set(R (C::*Setter)(A), V&& Value)
    {
        static_assert(std::is_base_of_v<C, T>, "the setter is a member of the control's class");
        (control_->*Setter)(std::forward<V>(Value));
        return *this;
    }

    TControlBuilder& Caption(const UnicodeString& Value) { return Set(&TControl::SetCaption, Value); }
    TControlBuilder& Hint(const UnicodeString& Value) { return Set(&TControl::SetHint, Value); }
    TControlBuilder& Align(TAlign Value) { return Set(&TControl::SetAlign, Value); }
    TControlBuilder& Anchors(TAnchors Value) { return Set(&TControl::SetAnchors, Value); }
    TControlBuilder& Visible(bool Value) { return Set(&TControl::SetVisible, Value); }
    TControlBuilder& Enabled(bool Value) { return Set(&TControl::SetEnabled, Value); }
    TControlBuilder& Color(TColor Value) { return Set(&TControl::SetColor, Value); }
    TControlBuilder& Cursor(TCursor Value) { return Set(&TControl::SetCursor, Value); }
    TControlBuilder& Tag(NativeInt Value) { return Set(&TComponent::SetTag, Value); }
    TControlBuilder& TabStop(bool Value)
    {
        static_assert(std::is_base_of_v<TWinControl, T>, "only windowed controls take the focus by Tab");
        return Set(&TWinControl::SetTabStop, Value);
    }

private:
    T* control_;
};

// A control owned by Owner, named Name, on Parent, at the designed bounds (relative to Parent's
// client area).
template <class T>
TControlBuilder<T> Make(TComponent* Owner, TWinControl* Parent, const UnicodeString& Name, int Left, int Top,
                        int Width, int Height)
{
    static_assert(std::is_base_of_v<TControl, T>, "Make with bounds builds controls");
    T* control = new T(Owner);
    control->SetName(Name);
    control->SetParent(Parent);
    control->SetBounds(Left, Top, Width, Height);
    return TControlBuilder<T>(control);
}

// A component that is no control (a timer, a translation store), owned by Owner and named Name.
template <class T> TControlBuilder<T> Make(TComponent* Owner, const UnicodeString& Name)
{
    static_assert(std::is_base_of_v<TComponent, T>, "Make builds components");
    T* component = new T(Owner);
    component->SetName(Name);
    return TControlBuilder<T>(component);
}
