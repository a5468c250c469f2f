// The published properties of the skin pack: the container, its stored skins and interface texts,
// the form skinner and the skinned controls.

#include "platform/skin/SkinProperties.h"

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspGraphicSkinControl.h"
#include "platform/skin/TspResourceStrData.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinColorDialog.h"
#include "platform/skin/TspSkinControl.h"
#include "platform/skin/TspSkinCustomControl.h"
#include "platform/skin/TspSkinData.h"
#include "platform/skin/TspSkinFrame.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/skin/TspSkinPageControl.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinTrackBar.h"
#include "platform/vcl/TypInfo.h"

namespace {

// SkinData and SkinDataName, which every skinned control has.
template <class C, class Parent> TPropertyTable<C, Parent> SkinnedControl()
{
    TPropertyTable<C, Parent> table;
    table.template Add<&C::SkinData, &C::SetSkinData>(u"SkinData")
        .template Add<&C::SkinDataName, &C::SetSkinDataName>(u"SkinDataName");
    return table;
}

void Publish()
{
    TPropertyTable<TspSkinData, TComponent>()
        .Add<&TspSkinData::SkinnableForm, &TspSkinData::SetSkinnableForm>(u"SkinnableForm")
        .Add<&TspSkinData::SkinIndex, &TspSkinData::SetSkinIndex>(u"SkinIndex")
        .Add<&TspSkinData::CompressedStoredSkin, &TspSkinData::SetCompressedStoredSkin>(
            u"CompressedStoredSkin")
        .Add<&TspSkinData::ResourceStrData, &TspSkinData::SetResourceStrData>(u"ResourceStrData");

    TPropertyTable<TspCompressedStoredSkin, TComponent>()
        .Add<&TspCompressedStoredSkin::Description, &TspCompressedStoredSkin::SetDescription>(u"Description")
        .Add<&TspCompressedStoredSkin::FileName, &TspCompressedStoredSkin::SetFileName>(u"FileName");

    TPropertyTable<TspResourceStrData, TComponent>()
        .Add<&TspResourceStrData::ResStrings>(u"ResStrings")
        .Add<&TspResourceStrData::CharSet, &TspResourceStrData::SetCharSet>(u"CharSet",
                                                                            TypeInfoFontCharset());

    TPropertyTable<TspDynamicSkinForm, TComponent>()
        .Add<&TspDynamicSkinForm::SkinData, &TspDynamicSkinForm::SetSkinData>(u"SkinData");

    SkinnedControl<TspSkinControl, TWinControl>();
    TPropertyTable<TspSkinCustomControl, TspSkinControl>()
        .Add<&TspSkinCustomControl::AlphaBlend, &TspSkinCustomControl::SetAlphaBlend>(u"AlphaBlend")
        .Add<&TspSkinCustomControl::AlphaBlendValue, &TspSkinCustomControl::SetAlphaBlendValue>(
            u"AlphaBlendValue");
    SkinnedControl<TspGraphicSkinControl, TControl>()
        .Add<&TspGraphicSkinControl::AlphaBlend, &TspGraphicSkinControl::SetAlphaBlend>(u"AlphaBlend")
        .Add<&TspGraphicSkinControl::AlphaBlendValue, &TspGraphicSkinControl::SetAlphaBlendValue>(
            u"AlphaBlendValue");

    TPropertyTable<TspSkinButton, TspSkinControl>()
        .Add<&TspSkinButton::ModalResult, &TspSkinButton::SetModalResult>(u"ModalResult")
        .Add<&TspSkinButton::Cancel, &TspSkinButton::SetCancel>(u"Cancel")
        .Add<&TspSkinButton::Default, &TspSkinButton::SetDefault>(u"Default")
        // ---- Set C: the button's image list, group and down state ----
        .Add<&TspSkinButton::ImageList, &TspSkinButton::SetImageList>(u"ImageList")
        .Add<&TspSkinButton::ImageIndex, &TspSkinButton::SetImageIndex>(u"ImageIndex")
        .Add<&TspSkinButton::Spacing, &TspSkinButton::SetSpacing>(u"Spacing")
        .Add<&TspSkinButton::GroupIndex, &TspSkinButton::SetGroupIndex>(u"GroupIndex")
        .Add<&TspSkinButton::AllowAllUp, &TspSkinButton::SetAllowAllUp>(u"AllowAllUp")
        .Add<&TspSkinButton::Down, &TspSkinButton::SetDown>(u"Down");
    // ---- end of set C ----
    TPropertyTable<TspSkinPanel, TspSkinControl>();
    TPropertyTable<TspSkinBevel, TspGraphicSkinControl>().Add<&TspSkinBevel::Shape, &TspSkinBevel::SetShape>(
        u"Shape");
    TPropertyTable<TspSkinCheckRadioBox, TspSkinControl>()
        .Add<&TspSkinCheckRadioBox::Checked, &TspSkinCheckRadioBox::SetChecked>(u"Checked");
    TPropertyTable<TspSkinGauge, TspGraphicSkinControl>()
        .Add<&TspSkinGauge::MinValue, &TspSkinGauge::SetMinValue>(u"MinValue")
        .Add<&TspSkinGauge::MaxValue, &TspSkinGauge::SetMaxValue>(u"MaxValue")
        .Add<&TspSkinGauge::Value, &TspSkinGauge::SetValue>(u"Value");

    // ---- Set C: track bar ----
    TPropertyTable<TspSkinTrackBar, TspSkinCustomControl>()
        .Add<&TspSkinTrackBar::MinValue, &TspSkinTrackBar::SetMinValue>(u"MinValue")
        .Add<&TspSkinTrackBar::MaxValue, &TspSkinTrackBar::SetMaxValue>(u"MaxValue")
        .Add<&TspSkinTrackBar::Value, &TspSkinTrackBar::SetValue>(u"Value")
        .Add<&TspSkinTrackBar::Vertical, &TspSkinTrackBar::SetVertical>(u"Vertical")
        .Add<&TspSkinTrackBar::JumpWhenClick, &TspSkinTrackBar::SetJumpWhenClick>(u"JumpWhenClick")
        .Add<&TspSkinTrackBar::PageSize, &TspSkinTrackBar::SetPageSize>(u"PageSize");
    // ---- Set C: page control ----
    SkinnedControl<TspSkinPageControl, TPageControl>();
    // ---- Set C: colour dialog ----
    TPropertyTable<TspSkinColorDialog, TColorDialog>()
        .Add<&TspSkinColorDialog::SkinData, &TspSkinColorDialog::SetSkinData>(u"SkinData")
        .Add<&TspSkinColorDialog::CtrlSkinData, &TspSkinColorDialog::SetCtrlSkinData>(u"CtrlSkinData")
        .Add<&TspSkinColorDialog::Caption, &TspSkinColorDialog::SetCaption>(u"Caption");
    // ---- Set C: skin frame ----
    TPropertyTable<TspSkinFrame, TComponent>()
        .Add<&TspSkinFrame::SkinData, &TspSkinFrame::SetSkinData>(u"SkinData")
        .Add<&TspSkinFrame::CtrlsSkinData, &TspSkinFrame::SetCtrlsSkinData>(u"CtrlsSkinData");
}

} // namespace

void Platform::PublishSkinProperties()
{
    static const bool published = (Publish(), true);
    (void)published;
}
