// The published properties of the Forms unit.

#include "platform/vcl/Forms.h"
#include "platform/vcl/PublishedProperties.h"
#include "platform/vcl/TypInfo.h"

// Registers the names of the form enumerations, then ties the form's property names to their
// getter and setter pairs, so that forms can be handled by name.
void Platform::PublishFormsProperties()
{
    // No values are passed, so a name's place in the list is all that links it to its enumerator:
    // poScreenCenter is 4 and stands fifth. A constant added to or moved in the enum needs the
    // same change here.
    RegisterEnumType<TPosition>(u"TPosition", {u"poDesigned", u"poDefault", u"poDefaultPosOnly",
                                               u"poDefaultSizeOnly", u"poScreenCenter", u"poDesktopCenter",
                                               u"poMainFormCenter", u"poOwnerFormCenter"});
    RegisterEnumType<TFormStyle>(u"TFormStyle", {u"fsNormal", u"fsMDIChild", u"fsMDIForm", u"fsStayOnTop"});
    RegisterEnumType<TWindowState>(u"TWindowState", {u"wsNormal", u"wsMinimized", u"wsMaximized"});
    // Names the elements; the BorderIcons property itself holds a TBorderIcons set of them.
    RegisterEnumType<TBorderIcon>(u"TBorderIcon", {u"biSystemMenu", u"biMinimize", u"biMaximize", u"biHelp"});

    // ClientHeight is virtual, so a call through its member pointer still reaches the form's
    // override, which allows for the menu bar.
    TPropertyTable<TCustomForm, TWinControl>()
        .Add<&TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle>(u"BorderStyle")
        .Add<&TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons>(u"BorderIcons")
        .Add<&TCustomForm::Position, &TCustomForm::SetPosition>(u"Position")
        .Add<&TCustomForm::FormStyle, &TCustomForm::SetFormStyle>(u"FormStyle")
        .Add<&TCustomForm::WindowState, &TCustomForm::SetWindowState>(u"WindowState")
        .Add<&TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview>(u"KeyPreview")
        .Add<&TCustomForm::ClientWidth, &TCustomForm::SetClientWidth>(u"ClientWidth")
        .Add<&TCustomForm::ClientHeight, &TCustomForm::SetClientHeight>(u"ClientHeight");
}
