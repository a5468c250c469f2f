// The published properties of the StdCtrls unit.

#include "platform/vcl/PublishedProperties.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"

// Ties each published name to a getter and setter pair, one table per control class, with the
// ancestor class named beside it. The accessors are template arguments, so renaming one without
// changing its entry stops the build, while a misspelt name string still compiles.
void Platform::PublishStdCtrlsProperties()
{
    // The strings are passed without values, so their order is what ties them to the enumerators.
    // A new enumerator needs its name at the matching place in the list, not simply at the end.
    RegisterEnumType<TCheckBoxState>(u"TCheckBoxState", {u"cbUnchecked", u"cbChecked", u"cbGrayed"});
    RegisterEnumType<TEditCharCase>(u"TEditCharCase", {u"ecNormal", u"ecUpperCase", u"ecLowerCase"});

    TPropertyTable<TLabel, TControl>()
        .Add<&TLabel::AutoSize, &TLabel::SetAutoSize>(u"AutoSize")
        .Add<&TLabel::WordWrap, &TLabel::SetWordWrap>(u"WordWrap")
        .Add<&TLabel::Alignment, &TLabel::SetAlignment>(u"Alignment")
        .Add<&TLabel::Layout, &TLabel::SetLayout>(u"Layout")
        .Add<&TLabel::Transparent, &TLabel::SetTransparent>(u"Transparent")
        .Add<&TLabel::ShowAccelChar, &TLabel::SetShowAccelChar>(u"ShowAccelChar")
        .Add<&TLabel::FocusControl, &TLabel::SetFocusControl>(u"FocusControl");

    TPropertyTable<TButton, TWinControl>()
        .Add<&TButton::ModalResult, &TButton::SetModalResult>(u"ModalResult")
        .Add<&TButton::Default, &TButton::SetDefault>(u"Default")
        .Add<&TButton::Cancel, &TButton::SetCancel>(u"Cancel");

    TPropertyTable<TCheckBox, TWinControl>()
        .Add<&TCheckBox::Checked, &TCheckBox::SetChecked>(u"Checked")
        .Add<&TCheckBox::State, &TCheckBox::SetState>(u"State")
        .Add<&TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed>(u"AllowGrayed")
        .Add<&TCheckBox::Alignment, &TCheckBox::SetAlignment>(u"Alignment");

    TPropertyTable<TEdit, TWinControl>()
        .Add<&TEdit::ReadOnly, &TEdit::SetReadOnly>(u"ReadOnly")
        .Add<&TEdit::MaxLength, &TEdit::SetMaxLength>(u"MaxLength")
        .Add<&TEdit::CharCase, &TEdit::SetCharCase>(u"CharCase")
        .Add<&TEdit::BorderStyle, &TEdit::SetBorderStyle>(u"BorderStyle");
}
