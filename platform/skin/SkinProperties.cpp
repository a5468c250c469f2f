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
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinFrame.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/skin/TspSkinHintWindow.h"
#include "platform/skin/TspSkinPageControl.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinScrollBar.h"
#include "platform/skin/TspSkinSpinEdit.h"
#include "platform/skin/TspSkinTimeEdit.h"
#include "platform/skin/TspSkinTrackBar.h"
#include "platform/skin/TspSkinUpDown.h"
#include "platform/vcl/TypInfo.h"

// The combo and list boxes, labels, group box, speed buttons and menus.
#include "platform/skin/TspSkinComboBox.h"
#include "platform/skin/TspSkinGroupBox.h"
#include "platform/skin/TspSkinLabel.h"
#include "platform/skin/TspSkinListBox.h"
#include "platform/skin/TspSkinMenuSpeedButton.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/skin/TspSkinSpeedButton.h"

// The report list view with scroll bars.
#include "platform/skin/TspSkinListView.h"

// The image menu.
#include "platform/skin/TspSkinImagesMenu.h"

namespace {

// SkinData and SkinDataName, which every skinned control has.
template <class C, class Parent> TPropertyTable<C, Parent> SkinnedControl()
{
    // The table goes back by value so that a caller can chain its own entries after the two common
    // ones. TspGraphicSkinControl does so with AlphaBlend and AlphaBlendValue, while
    // TspSkinControl takes the pair alone.
    TPropertyTable<C, Parent> table;
    // C is a template parameter, so Add needs the word template before its explicit arguments;
    // otherwise the < would be parsed as a comparison. Each entry ties a getter and a setter to a
    // name text. The compiler checks the two member pointers but not the text, so a misspelt name
    // still builds.
    table.template Add<&C::SkinData, &C::SetSkinData>(u"SkinData")
        .template Add<&C::SkinDataName, &C::SetSkinDataName>(u"SkinDataName");
    return table;
}

// The combo and list boxes, labels, group box, speed buttons and menus.
void PublishListsLabelsAndMenus()
{
    // The parent here is TComboBox, not TspSkinControl, so the skin pair cannot come from the
    // pack's own base table and is added at this level. TspSkinComboBox then builds on this class.
    SkinnedControl<TspSkinCustomComboBox, TComboBox>();
    // A table without entries still states the class and its parent; the class merely adds no
    // property of its own.
    TPropertyTable<TspSkinComboBox, TspSkinCustomComboBox>();
    // The parent TspSkinCustomControl has its table made in Publish before this function is
    // called, and that chain already holds the skin pair and the alpha blending. Only what is
    // particular to the list belongs here.
    TPropertyTable<TspSkinListBox, TspSkinCustomControl>()
        .Add<&TspSkinListBox::Items, &TspSkinListBox::SetItems>(u"Items")
        .Add<&TspSkinListBox::ItemIndex, &TspSkinListBox::SetItemIndex>(u"ItemIndex")
        .Add<&TspSkinListBox::ItemHeight, &TspSkinListBox::SetItemHeight>(u"ItemHeight");
    // This label hangs under TspGraphicSkinControl, whereas TspSkinLabel further down hangs under
    // TspSkinCustomControl. The two share no label base, so Alignment is entered once for each.
    TPropertyTable<TspSkinStdLabel, TspGraphicSkinControl>()
        .Add<&TspSkinStdLabel::Alignment, &TspSkinStdLabel::SetAlignment>(u"Alignment")
        .Add<&TspSkinStdLabel::Layout, &TspSkinStdLabel::SetLayout>(u"Layout")
        .Add<&TspSkinStdLabel::WordWrap, &TspSkinStdLabel::SetWordWrap>(u"WordWrap");
    // No entries of its own: the skin pair and the alpha blending are entered on the classes above
    // it.
    TPropertyTable<TspSkinGroupBox, TspSkinCustomControl>();
    // The menu's parent is TComponent and only SkinData is entered, so SkinnedControl, which would
    // add SkinDataName as well, is not used.
    TPropertyTable<TspSkinPopupMenu, TComponent>()
        .Add<&TspSkinPopupMenu::SkinData, &TspSkinPopupMenu::SetSkinData>(u"SkinData");
    // The grouping entries GroupIndex, Down and AllowAllUp also occur in the table of
    // TspSkinButton. The two buttons sit on different branches, so a change to the grouping
    // properties of one does not reach the other.
    TPropertyTable<TspSkinSpeedButton, TspGraphicSkinControl>()
        .Add<&TspSkinSpeedButton::GroupIndex, &TspSkinSpeedButton::SetGroupIndex>(u"GroupIndex")
        .Add<&TspSkinSpeedButton::Down, &TspSkinSpeedButton::SetDown>(u"Down")
        .Add<&TspSkinSpeedButton::AllowAllUp, &TspSkinSpeedButton::SetAllowAllUp>(u"AllowAllUp")
        .Add<&TspSkinSpeedButton::Flat, &TspSkinSpeedButton::SetFlat>(u"Flat")
        .Add<&TspSkinSpeedButton::Glyph, &TspSkinSpeedButton::SetGlyph>(u"Glyph");
    // Its parent is the speed button, tabled in the statement above, so the glyph and grouping
    // entries are not repeated; just the menu link and the tracking mode are new.
    TPropertyTable<TspSkinMenuSpeedButton, TspSkinSpeedButton>()
        .Add<&TspSkinMenuSpeedButton::SkinPopupMenu, &TspSkinMenuSpeedButton::SetSkinPopupMenu>(
            u"SkinPopupMenu")
        .Add<&TspSkinMenuSpeedButton::TrackButtonMode, &TspSkinMenuSpeedButton::SetTrackButtonMode>(
            u"TrackButtonMode");
    // Alignment refers to this class's own accessors, not to those of TspSkinStdLabel.
    TPropertyTable<TspSkinLabel, TspSkinCustomControl>()
        .Add<&TspSkinLabel::Alignment, &TspSkinLabel::SetAlignment>(u"Alignment");
}

// Each statement builds a temporary table that is gone at its end, so nothing here holds on to
// one. Within the pack a parent is tabled before its descendants, for instance TspSkinControl,
// then TspSkinCustomControl, then TspSkinTrackBar; a new class fits after its parent. The Parent
// argument should name the nearest tabled ancestor, since properties entered on a skipped class
// would drop out of the chain.
void Publish()
{
    // CompressedStoredSkin and ResourceStrData point to other components of the pack, whose tables
    // follow below. The base-first order concerns parents, not the types that properties refer to.
    TPropertyTable<TspSkinData, TComponent>()
        .Add<&TspSkinData::SkinnableForm, &TspSkinData::SetSkinnableForm>(u"SkinnableForm")
        .Add<&TspSkinData::SkinIndex, &TspSkinData::SetSkinIndex>(u"SkinIndex")
        .Add<&TspSkinData::CompressedStoredSkin, &TspSkinData::SetCompressedStoredSkin>(
            u"CompressedStoredSkin")
        .Add<&TspSkinData::ResourceStrData, &TspSkinData::SetResourceStrData>(u"ResourceStrData");

    // The packed skin itself is not among the entries; it arrives through LoadFromCompressedData
    // or LoadFromFile. Both check that the archive contains the file named by FileName, so
    // FileName has to be set before either is called.
    TPropertyTable<TspCompressedStoredSkin, TComponent>()
        .Add<&TspCompressedStoredSkin::Description, &TspCompressedStoredSkin::SetDescription>(u"Description")
        .Add<&TspCompressedStoredSkin::FileName, &TspCompressedStoredSkin::SetFileName>(u"FileName");

    // ResStrings is entered with a getter alone, so it cannot be assigned through this table.
    // CharSet is the one entry in this file that brings its own type information instead of
    // leaving the choice to Add.
    TPropertyTable<TspResourceStrData, TComponent>()
        .Add<&TspResourceStrData::ResStrings>(u"ResStrings")
        .Add<&TspResourceStrData::CharSet, &TspResourceStrData::SetCharSet>(u"CharSet",
                                                                            TypeInfoFontCharset());

    // The form skinner is a component with SkinData but no SkinDataName entry, so it too lists its
    // properties directly.
    TPropertyTable<TspDynamicSkinForm, TComponent>()
        .Add<&TspDynamicSkinForm::SkinData, &TspDynamicSkinForm::SetSkinData>(u"SkinData")
        .Add<&TspDynamicSkinForm::WindowState, &TspDynamicSkinForm::SetWindowState>(u"WindowState")
        .Add<&TspDynamicSkinForm::SupportNCArea, &TspDynamicSkinForm::SetSupportNCArea>(u"SupportNCArea")
        .Add<&TspDynamicSkinForm::ShowTrayButton, &TspDynamicSkinForm::SetShowTrayButton>(u"ShowTrayButton");

    // Root of the windowed branch: buttons, panels, scroll bars and the custom controls below get
    // the skin pair from this table.
    SkinnedControl<TspSkinControl, TWinControl>();
    // Alpha blending starts at this level, so classes placed directly under TspSkinControl, such
    // as TspSkinButton or TspSkinScrollBar, do not get it from the chain.
    TPropertyTable<TspSkinCustomControl, TspSkinControl>()
        .Add<&TspSkinCustomControl::AlphaBlend, &TspSkinCustomControl::SetAlphaBlend>(u"AlphaBlend")
        .Add<&TspSkinCustomControl::AlphaBlendValue, &TspSkinCustomControl::SetAlphaBlendValue>(
            u"AlphaBlendValue");
    // Root of the branch under TControl. It shares no pack class with TspSkinControl, which is why
    // both the skin pair and the alpha blending are entered a second time, with this class's
    // accessors.
    SkinnedControl<TspGraphicSkinControl, TControl>()
        .Add<&TspGraphicSkinControl::AlphaBlend, &TspGraphicSkinControl::SetAlphaBlend>(u"AlphaBlend")
        .Add<&TspGraphicSkinControl::AlphaBlendValue, &TspGraphicSkinControl::SetAlphaBlendValue>(
            u"AlphaBlendValue");

    // The skin pair comes from TspSkinControl. Cancel, Default and ModalResult are entered here
    // because the parent is the pack's own control and not a button of the class library.
    TPropertyTable<TspSkinButton, TspSkinControl>()
        .Add<&TspSkinButton::ModalResult, &TspSkinButton::SetModalResult>(u"ModalResult")
        .Add<&TspSkinButton::Cancel, &TspSkinButton::SetCancel>(u"Cancel")
        .Add<&TspSkinButton::Default, &TspSkinButton::SetDefault>(u"Default")
        // The button's image list, group and down state
        .Add<&TspSkinButton::ImageList, &TspSkinButton::SetImageList>(u"ImageList")
        .Add<&TspSkinButton::ImageIndex, &TspSkinButton::SetImageIndex>(u"ImageIndex")
        .Add<&TspSkinButton::Spacing, &TspSkinButton::SetSpacing>(u"Spacing")
        .Add<&TspSkinButton::GroupIndex, &TspSkinButton::SetGroupIndex>(u"GroupIndex")
        .Add<&TspSkinButton::AllowAllUp, &TspSkinButton::SetAllowAllUp>(u"AllowAllUp")
        .Add<&TspSkinButton::Down, &TspSkinButton::SetDown>(u"Down");
    // Nothing beyond the parent's skin pair.
    TPropertyTable<TspSkinPanel, TspSkinControl>();
    // Under the graphic branch, so the bevel has the skin pair and the alpha blending besides
    // Shape.
    TPropertyTable<TspSkinBevel, TspGraphicSkinControl>().Add<&TspSkinBevel::Shape, &TspSkinBevel::SetShape>(
        u"Shape");
    // One class serves as both check box and radio button; Radio selects which, and Checked holds
    // the state for either.
    TPropertyTable<TspSkinCheckRadioBox, TspSkinControl>()
        .Add<&TspSkinCheckRadioBox::Checked, &TspSkinCheckRadioBox::SetChecked>(u"Checked")
        .Add<&TspSkinCheckRadioBox::Radio, &TspSkinCheckRadioBox::SetRadio>(u"Radio");
    // The same three names recur on TspSkinTrackBar, which has its own accessors and a windowed
    // parent; the two tables are independent.
    TPropertyTable<TspSkinGauge, TspGraphicSkinControl>()
        .Add<&TspSkinGauge::MinValue, &TspSkinGauge::SetMinValue>(u"MinValue")
        .Add<&TspSkinGauge::MaxValue, &TspSkinGauge::SetMaxValue>(u"MaxValue")
        .Add<&TspSkinGauge::Value, &TspSkinGauge::SetValue>(u"Value");

    // Edits, up-down, spin and time edits, scroll bar, hint window.
    SkinnedControl<TspSkinCustomEdit, TEdit>()
        .Add<&TspSkinCustomEdit::UseSkinFont, &TspSkinCustomEdit::SetUseSkinFont>(u"UseSkinFont")
        .Add<&TspSkinCustomEdit::UseSkinSize, &TspSkinCustomEdit::SetUseSkinSize>(u"UseSkinSize");
    // Adds no property to the custom edit.
    TPropertyTable<TspSkinEdit, TspSkinCustomEdit>();
    // Also the parent of TspSkinTimeEdit, so EditMask is part of the time edit's chain as well and
    // must stay ahead of it here.
    TPropertyTable<TspSkinMaskEdit, TspSkinCustomEdit>()
        .Add<&TspSkinMaskEdit::EditMask, &TspSkinMaskEdit::SetEditMask>(u"EditMask");
    // The limits are called Min and Max here and on the scroll bar, but MinValue and MaxValue on
    // the gauge and the track bar. The name texts have to follow each class.
    TPropertyTable<TspSkinUpDown, TspSkinControl>()
        .Add<&TspSkinUpDown::Min, &TspSkinUpDown::SetMin>(u"Min")
        .Add<&TspSkinUpDown::Max, &TspSkinUpDown::SetMax>(u"Max")
        .Add<&TspSkinUpDown::Position, &TspSkinUpDown::SetPosition>(u"Position")
        .Add<&TspSkinUpDown::Increment, &TspSkinUpDown::SetIncrement>(u"Increment")
        .Add<&TspSkinUpDown::Wrap, &TspSkinUpDown::SetWrap>(u"Wrap")
        .Add<&TspSkinUpDown::SkinButtonName, &TspSkinUpDown::SetSkinButtonName>(u"SkinButtonName");
    // SkinButtonName is entered in addition to the SkinDataName of the parent, so the control
    // carries two skin entry names.
    TPropertyTable<TspSkinScrollBar, TspSkinControl>()
        .Add<&TspSkinScrollBar::Kind, &TspSkinScrollBar::SetKind>(u"Kind")
        .Add<&TspSkinScrollBar::Min, &TspSkinScrollBar::SetMin>(u"Min")
        .Add<&TspSkinScrollBar::Max, &TspSkinScrollBar::SetMax>(u"Max")
        .Add<&TspSkinScrollBar::Position, &TspSkinScrollBar::SetPosition>(u"Position")
        .Add<&TspSkinScrollBar::PageSize, &TspSkinScrollBar::SetPageSize>(u"PageSize")
        .Add<&TspSkinScrollBar::SmallChange, &TspSkinScrollBar::SetSmallChange>(u"SmallChange")
        .Add<&TspSkinScrollBar::LargeChange, &TspSkinScrollBar::SetLargeChange>(u"LargeChange")
        .Add<&TspSkinScrollBar::SkinButtonName, &TspSkinScrollBar::SetSkinButtonName>(u"SkinButtonName");
    // The parent is TWinControl, so the skin pair is added here rather than taken from
    // TspSkinControl.
    SkinnedControl<TspSkinHintWindow, TWinControl>();
    // A third level of edits: the skin pair, UseSkinFont and UseSkinSize come from the custom edit
    // and EditMask from the mask edit.
    TPropertyTable<TspSkinTimeEdit, TspSkinMaskEdit>()
        .Add<&TspSkinTimeEdit::ShowSeconds, &TspSkinTimeEdit::SetShowSeconds>(u"ShowSeconds");
    // The published properties hold whole numbers and texts: the spin edit's values are code's.
    TPropertyTable<TspSkinSpinEdit, TspSkinControl>()
        .Add<&TspSkinSpinEdit::Decimal, &TspSkinSpinEdit::SetDecimal>(u"Decimal");
    // Has to come after the tables of TspSkinCustomControl and TspGraphicSkinControl to keep
    // parents first, because the list box, the labels and the speed buttons descend from them.
    PublishListsLabelsAndMenus();
    // Track bar
    TPropertyTable<TspSkinTrackBar, TspSkinCustomControl>()
        .Add<&TspSkinTrackBar::MinValue, &TspSkinTrackBar::SetMinValue>(u"MinValue")
        .Add<&TspSkinTrackBar::MaxValue, &TspSkinTrackBar::SetMaxValue>(u"MaxValue")
        .Add<&TspSkinTrackBar::Value, &TspSkinTrackBar::SetValue>(u"Value")
        .Add<&TspSkinTrackBar::Vertical, &TspSkinTrackBar::SetVertical>(u"Vertical")
        .Add<&TspSkinTrackBar::JumpWhenClick, &TspSkinTrackBar::SetJumpWhenClick>(u"JumpWhenClick")
        .Add<&TspSkinTrackBar::PageSize, &TspSkinTrackBar::SetPageSize>(u"PageSize");
    // Page control
    SkinnedControl<TspSkinPageControl, TPageControl>();
    // Colour dialog
    TPropertyTable<TspSkinColorDialog, TColorDialog>()
        .Add<&TspSkinColorDialog::SkinData, &TspSkinColorDialog::SetSkinData>(u"SkinData")
        .Add<&TspSkinColorDialog::CtrlSkinData, &TspSkinColorDialog::SetCtrlSkinData>(u"CtrlSkinData")
        .Add<&TspSkinColorDialog::Caption, &TspSkinColorDialog::SetCaption>(u"Caption");
    // Skin frame
    TPropertyTable<TspSkinFrame, TComponent>()
        .Add<&TspSkinFrame::SkinData, &TspSkinFrame::SetSkinData>(u"SkinData")
        .Add<&TspSkinFrame::CtrlsSkinData, &TspSkinFrame::SetCtrlsSkinData>(u"CtrlsSkinData");
    // The report list view with scroll bars.
    TPropertyTable<TspSkinListView, TspSkinCustomControl>()
        .Add<&TspSkinListView::ShowColumnHeaders, &TspSkinListView::SetShowColumnHeaders>(
            u"ShowColumnHeaders")
        .Add<&TspSkinListView::SkinHeaderName, &TspSkinListView::SetSkinHeaderName>(u"SkinHeaderName")
        .Add<&TspSkinListView::ColumnClick, &TspSkinListView::SetColumnClick>(u"ColumnClick")
        .Add<&TspSkinListView::SortType, &TspSkinListView::SetSortType>(u"SortType");
    // The image menu.
    TPropertyTable<TspSkinImagesMenu, TComponent>()
        .Add<&TspSkinImagesMenu::SkinData, &TspSkinImagesMenu::SetSkinData>(u"SkinData")
        .Add<&TspSkinImagesMenu::Images, &TspSkinImagesMenu::SetImages>(u"Images")
        .Add<&TspSkinImagesMenu::ColumnsCount, &TspSkinImagesMenu::SetColumnsCount>(u"ColumnsCount")
        .Add<&TspSkinImagesMenu::ItemIndex, &TspSkinImagesMenu::SetItemIndex>(u"ItemIndex");
}

} // namespace

// Cheap to call from every constructor: after the first call only the check of an initialised
// static remains.
void Platform::PublishSkinProperties()
{
    // The comma expression runs Publish for its effect and yields true for the variable. The
    // language runs this initialisation once and makes other threads wait for it. Entering it
    // again from within is undefined, so Publish must not construct a component whose constructor
    // calls this function, TspCompressedStoredSkin for one.
    static const bool published = (Publish(), true);
    (void)published;
}
