// The published properties of the ExtCtrls unit.

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/PublishedProperties.h"
#include "platform/vcl/TypInfo.h"

void Platform::PublishExtCtrlsProperties()
{
    RegisterEnumType<TBevelStyle>(u"TBevelStyle", {u"bsLowered", u"bsRaised"});
    RegisterEnumType<TBevelShape>(u"TBevelShape", {u"bsBox", u"bsFrame", u"bsTopLine", u"bsBottomLine",
                                                   u"bsLeftLine", u"bsRightLine", u"bsSpacer"});

    TPropertyTable<TPanel, TWinControl>()
        .Add<&TPanel::BevelOuter, &TPanel::SetBevelOuter>(u"BevelOuter")
        .Add<&TPanel::BevelInner, &TPanel::SetBevelInner>(u"BevelInner")
        .Add<&TPanel::BevelWidth, &TPanel::SetBevelWidth>(u"BevelWidth")
        .Add<&TPanel::BorderWidth, &TPanel::SetBorderWidth>(u"BorderWidth")
        .Add<&TPanel::Alignment, &TPanel::SetAlignment>(u"Alignment")
        .Add<&TPanel::ParentBackground, &TPanel::SetParentBackground>(u"ParentBackground")
        .Add<&TPanel::ShowCaption, &TPanel::SetShowCaption>(u"ShowCaption");

    TPropertyTable<TBevel, TControl>()
        .Add<&TBevel::Shape, &TBevel::SetShape>(u"Shape")
        .Add<&TBevel::Style, &TBevel::SetStyle>(u"Style");

    TPropertyTable<TImage, TControl>()
        .Add<&TImage::Picture, &TImage::SetPicture>(u"Picture")
        .Add<&TImage::Stretch, &TImage::SetStretch>(u"Stretch")
        .Add<&TImage::Center, &TImage::SetCenter>(u"Center")
        .Add<&TImage::Proportional, &TImage::SetProportional>(u"Proportional")
        .Add<&TImage::Transparent, &TImage::SetTransparent>(u"Transparent")
        .Add<&TImage::AutoSize, &TImage::SetAutoSize>(u"AutoSize");

    TPropertyTable<TTimer, TComponent>()
        .Add<&TTimer::Enabled, &TTimer::SetEnabled>(u"Enabled")
        .Add<&TTimer::Interval, &TTimer::SetInterval>(u"Interval");
}
