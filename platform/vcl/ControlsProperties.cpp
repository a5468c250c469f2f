// The published properties of the Classes and Controls units: components, controls, windowed
// controls and size constraints, with the enumerations they use.

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/PublishedProperties.h"
#include "platform/vcl/TypInfo.h"

// Fills the run-time type tables: enumerations first, then one property table per class, a
// parent's table before those that name it as their second argument. Each Add ties a published
// name to a getter and, where given, a setter, so a property written by name goes through the same
// setter as one written in code. A virtual setter such as SetText, SetColor or SetVisible still
// reaches the derived class's override through its member pointer.
void Platform::PublishControlsProperties()
{
    // The names carry no values, so their order has to follow the enum declaration: alClient
    // stands sixth and has the value 5. A value inserted in the enum needs its name at the same
    // place here.
    RegisterEnumType<TAlign>(
        u"TAlign", {u"alNone", u"alTop", u"alBottom", u"alLeft", u"alRight", u"alClient", u"alCustom"});
    // The element type of the TAnchors set, which the Anchors property below holds. Its order is
    // left, top, right, bottom, unlike TAlign's.
    RegisterEnumType<TAnchorKind>(u"TAnchorKind", {u"akLeft", u"akTop", u"akRight", u"akBottom"});
    RegisterEnumType<TAlignment>(u"TAlignment", {u"taLeftJustify", u"taRightJustify", u"taCenter"});
    // The centre is the middle value here (tlCenter is 1) but the last one in TAlignment (taCenter
    // is 2), so the two lists can't share an order.
    RegisterEnumType<TTextLayout>(u"TTextLayout", {u"tlTop", u"tlCenter", u"tlBottom"});
    RegisterEnumType<TBevelCut>(u"TBevelCut", {u"bvNone", u"bvLowered", u"bvRaised", u"bvSpace"});
    // TBorderStyle is an alias of this enum, so this one registration serves both.
    RegisterEnumType<TFormBorderStyle>(u"TFormBorderStyle", {u"bsNone", u"bsSingle", u"bsSizeable",
                                                             u"bsDialog", u"bsToolWindow", u"bsSizeToolWin"});

    // void marks a table without a parent table.
    TPropertyTable<TComponent, void>()
        .Add<&TComponent::Name, &TComponent::SetName>(u"Name")
        .Add<&TComponent::Tag, &TComponent::SetTag>(u"Tag");

    // An action's texts, so a translation store reaches the captions and hints of its commands.
    TPropertyTable<TCustomAction, TComponent>()
        .Add<&TCustomAction::Caption, &TCustomAction::SetCaption>(u"Caption")
        .Add<&TCustomAction::Hint, &TCustomAction::SetHint>(u"Hint");

    // Constraints is published below with a getter alone, because the control owns that object for
    // life; its limits are changed through these four properties.
    TPropertyTable<TSizeConstraints, void>()
        .Add<&TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth>(u"MinWidth")
        .Add<&TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth>(u"MaxWidth")
        .Add<&TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight>(u"MinHeight")
        .Add<&TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight>(u"MaxHeight");

    // Caption and Text are one text on every control, as the translation pack has always set them.
    TPropertyTable<TControl, TComponent>()
        .Add<&TControl::Left, &TControl::SetLeft>(u"Left")
        .Add<&TControl::Top, &TControl::SetTop>(u"Top")
        .Add<&TControl::Width, &TControl::SetWidth>(u"Width")
        .Add<&TControl::Height, &TControl::SetHeight>(u"Height")
        .Add<&TControl::Align, &TControl::SetAlign>(u"Align")
        .Add<&TControl::Anchors, &TControl::SetAnchors>(u"Anchors")
        .Add<&TControl::Constraints>(u"Constraints")
        .Add<&TControl::Visible, &TControl::SetVisible>(u"Visible")
        .Add<&TControl::Enabled, &TControl::SetEnabled>(u"Enabled")
        .Add<&TControl::Caption, &TControl::SetCaption>(u"Caption")
        .Add<&TControl::Text, &TControl::SetText>(u"Text")
        .Add<&TControl::Hint, &TControl::SetHint>(u"Hint")
        .Add<&TControl::ShowHint, &TControl::SetShowHint>(u"ShowHint")
        .Add<&TControl::Font, &TControl::SetFont>(u"Font")
        .Add<&TControl::ParentFont, &TControl::SetParentFont>(u"ParentFont")
        .Add<&TControl::Color, &TControl::SetColor>(u"Color", TypeInfoColor())
        .Add<&TControl::ParentColor, &TControl::SetParentColor>(u"ParentColor")
        .Add<&TControl::Cursor, &TControl::SetCursor>(u"Cursor", TypeInfoCursor());

    TPropertyTable<TWinControl, TControl>()
        .Add<&TWinControl::TabStop, &TWinControl::SetTabStop>(u"TabStop")
        .Add<&TWinControl::TabOrder, &TWinControl::SetTabOrder>(u"TabOrder")
        .Add<&TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered>(u"DoubleBuffered");
}
