// The published properties of the combo box, scroll bar, group and radio controls, track bar,
// up-down, page control, splitter, status bar and progress bar.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/PublishedProperties.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"

void Platform::PublishStandardControlsProperties()
{
    RegisterEnumType<TComboBoxStyle>(u"TComboBoxStyle", {u"csDropDown", u"csSimple", u"csDropDownList",
                                                         u"csOwnerDrawFixed", u"csOwnerDrawVariable"});
    RegisterEnumType<TScrollBarKind>(u"TScrollBarKind", {u"sbHorizontal", u"sbVertical"});
    RegisterEnumType<TTrackBarOrientation>(u"TTrackBarOrientation", {u"trHorizontal", u"trVertical"});
    RegisterEnumType<TTickMark>(u"TTickMark", {u"tmBottomRight", u"tmTopLeft", u"tmBoth"});
    RegisterEnumType<TTickStyle>(u"TTickStyle", {u"tsNone", u"tsAuto", u"tsManual"});
    RegisterEnumType<TUDAlignButton>(u"TUDAlignButton", {u"udLeft", u"udRight"});
    RegisterEnumType<TUDOrientation>(u"TUDOrientation", {u"udHorizontal", u"udVertical"});
    RegisterEnumType<TTabPosition>(u"TTabPosition", {u"tpTop", u"tpBottom", u"tpLeft", u"tpRight"});
    RegisterEnumType<TStatusPanelStyle>(u"TStatusPanelStyle", {u"psText", u"psOwnerDraw"});
    RegisterEnumType<TStatusPanelBevel>(u"TStatusPanelBevel", {u"pbNone", u"pbLowered", u"pbRaised"});
    RegisterEnumType<TProgressBarOrientation>(u"TProgressBarOrientation", {u"pbHorizontal", u"pbVertical"});
    RegisterEnumType<TResizeStyle>(u"TResizeStyle", {u"rsNone", u"rsLine", u"rsUpdate", u"rsPattern"});

    TPropertyTable<TComboBox, TWinControl>()
        .Add<&TComboBox::Style, &TComboBox::SetStyle>(u"Style")
        .Add<&TComboBox::Items, &TComboBox::SetItems>(u"Items")
        .Add<&TComboBox::ItemIndex, &TComboBox::SetItemIndex>(u"ItemIndex")
        .Add<&TComboBox::ItemHeight, &TComboBox::SetItemHeight>(u"ItemHeight")
        .Add<&TComboBox::DropDownCount, &TComboBox::SetDropDownCount>(u"DropDownCount")
        .Add<&TComboBox::Sorted, &TComboBox::SetSorted>(u"Sorted");

    TPropertyTable<TScrollBar, TWinControl>()
        .Add<&TScrollBar::Kind, &TScrollBar::SetKind>(u"Kind")
        .Add<&TScrollBar::Min, &TScrollBar::SetMin>(u"Min")
        .Add<&TScrollBar::Max, &TScrollBar::SetMax>(u"Max")
        .Add<&TScrollBar::Position, &TScrollBar::SetPosition>(u"Position")
        .Add<&TScrollBar::PageSize, &TScrollBar::SetPageSize>(u"PageSize")
        .Add<&TScrollBar::SmallChange, &TScrollBar::SetSmallChange>(u"SmallChange")
        .Add<&TScrollBar::LargeChange, &TScrollBar::SetLargeChange>(u"LargeChange");

    TPropertyTable<TGroupBox, TWinControl>();

    TPropertyTable<TRadioButton, TWinControl>()
        .Add<&TRadioButton::Checked, &TRadioButton::SetChecked>(u"Checked")
        .Add<&TRadioButton::Alignment, &TRadioButton::SetAlignment>(u"Alignment");

    TPropertyTable<TRadioGroup, TGroupBox>()
        .Add<&TRadioGroup::Items, &TRadioGroup::SetItems>(u"Items")
        .Add<&TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex>(u"ItemIndex")
        .Add<&TRadioGroup::Columns, &TRadioGroup::SetColumns>(u"Columns");

    TPropertyTable<TTrackBar, TWinControl>()
        .Add<&TTrackBar::Orientation, &TTrackBar::SetOrientation>(u"Orientation")
        .Add<&TTrackBar::Min, &TTrackBar::SetMin>(u"Min")
        .Add<&TTrackBar::Max, &TTrackBar::SetMax>(u"Max")
        .Add<&TTrackBar::Position, &TTrackBar::SetPosition>(u"Position")
        .Add<&TTrackBar::Frequency, &TTrackBar::SetFrequency>(u"Frequency")
        .Add<&TTrackBar::PageSize, &TTrackBar::SetPageSize>(u"PageSize")
        .Add<&TTrackBar::LineSize, &TTrackBar::SetLineSize>(u"LineSize")
        .Add<&TTrackBar::TickStyle, &TTrackBar::SetTickStyle>(u"TickStyle")
        .Add<&TTrackBar::TickMarks, &TTrackBar::SetTickMarks>(u"TickMarks")
        .Add<&TTrackBar::SelStart, &TTrackBar::SetSelStart>(u"SelStart")
        .Add<&TTrackBar::SelEnd, &TTrackBar::SetSelEnd>(u"SelEnd")
        .Add<&TTrackBar::ThumbLength, &TTrackBar::SetThumbLength>(u"ThumbLength");

    TPropertyTable<TUpDown, TWinControl>()
        .Add<&TUpDown::Associate, &TUpDown::SetAssociate>(u"Associate")
        .Add<&TUpDown::AlignButton, &TUpDown::SetAlignButton>(u"AlignButton")
        .Add<&TUpDown::Orientation, &TUpDown::SetOrientation>(u"Orientation")
        .Add<&TUpDown::Min, &TUpDown::SetMin>(u"Min")
        .Add<&TUpDown::Max, &TUpDown::SetMax>(u"Max")
        .Add<&TUpDown::Position, &TUpDown::SetPosition>(u"Position")
        .Add<&TUpDown::Increment, &TUpDown::SetIncrement>(u"Increment")
        .Add<&TUpDown::Wrap, &TUpDown::SetWrap>(u"Wrap")
        .Add<&TUpDown::Thousands, &TUpDown::SetThousands>(u"Thousands")
        .Add<&TUpDown::ArrowKeys, &TUpDown::SetArrowKeys>(u"ArrowKeys");

    TPropertyTable<TTabSheet, TWinControl>()
        .Add<&TTabSheet::PageControl, &TTabSheet::SetPageControl>(u"PageControl")
        .Add<&TTabSheet::PageIndex, &TTabSheet::SetPageIndex>(u"PageIndex")
        .Add<&TTabSheet::TabVisible, &TTabSheet::SetTabVisible>(u"TabVisible")
        .Add<&TTabSheet::ImageIndex, &TTabSheet::SetImageIndex>(u"ImageIndex");

    TPropertyTable<TPageControl, TWinControl>()
        .Add<&TPageControl::ActivePage, &TPageControl::SetActivePage>(u"ActivePage")
        .Add<&TPageControl::TabPosition, &TPageControl::SetTabPosition>(u"TabPosition")
        .Add<&TPageControl::TabHeight, &TPageControl::SetTabHeight>(u"TabHeight");

    TPropertyTable<TSplitter, TControl>()
        .Add<&TSplitter::MinSize, &TSplitter::SetMinSize>(u"MinSize")
        .Add<&TSplitter::ResizeStyle, &TSplitter::SetResizeStyle>(u"ResizeStyle")
        .Add<&TSplitter::AutoSnap, &TSplitter::SetAutoSnap>(u"AutoSnap")
        .Add<&TSplitter::Beveled, &TSplitter::SetBeveled>(u"Beveled");

    TPropertyTable<TStatusBar, TWinControl>()
        .Add<&TStatusBar::Panels>(u"Panels")
        .Add<&TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel>(u"SimplePanel")
        .Add<&TStatusBar::SimpleText, &TStatusBar::SetSimpleText>(u"SimpleText")
        .Add<&TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip>(u"SizeGrip");

    TPropertyTable<TProgressBar, TWinControl>()
        .Add<&TProgressBar::Min, &TProgressBar::SetMin>(u"Min")
        .Add<&TProgressBar::Max, &TProgressBar::SetMax>(u"Max")
        .Add<&TProgressBar::Position, &TProgressBar::SetPosition>(u"Position")
        .Add<&TProgressBar::Step, &TProgressBar::SetStep>(u"Step")
        .Add<&TProgressBar::Smooth, &TProgressBar::SetSmooth>(u"Smooth")
        .Add<&TProgressBar::Orientation, &TProgressBar::SetOrientation>(u"Orientation");
}
