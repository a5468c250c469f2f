// The published properties of the ComCtrls unit.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/PublishedProperties.h"
#include "platform/vcl/TypInfo.h"

void Platform::PublishComCtrlsProperties()
{
    TPropertyTable<TRichEdit, TWinControl>()
        .Add<&TRichEdit::Lines>(u"Lines")
        .Add<&TRichEdit::ReadOnly, &TRichEdit::SetReadOnly>(u"ReadOnly")
        .Add<&TRichEdit::BorderStyle, &TRichEdit::SetBorderStyle>(u"BorderStyle")
        .Add<&TRichEdit::WordWrap, &TRichEdit::SetWordWrap>(u"WordWrap")
        .Add<&TRichEdit::AutoURLDetect, &TRichEdit::SetAutoURLDetect>(u"AutoURLDetect");

    // List and tree views.
    RegisterEnumType<TViewStyle>(u"TViewStyle", {u"vsIcon", u"vsSmallIcon", u"vsList", u"vsReport"});
    RegisterEnumType<TSortType>(u"TSortType", {u"stNone", u"stData", u"stText", u"stBoth"});

    TPropertyTable<TListColumn, void>()
        .Add<&TListColumn::Caption, &TListColumn::SetCaption>(u"Caption")
        .Add<&TListColumn::Width, &TListColumn::SetWidth>(u"Width")
        .Add<&TListColumn::Alignment, &TListColumn::SetAlignment>(u"Alignment")
        .Add<&TListColumn::AutoSize, &TListColumn::SetAutoSize>(u"AutoSize")
        .Add<&TListColumn::MinWidth, &TListColumn::SetMinWidth>(u"MinWidth");

    TPropertyTable<TListView, TWinControl>()
        .Add<&TListView::ViewStyle, &TListView::SetViewStyle>(u"ViewStyle")
        .Add<&TListView::Checkboxes, &TListView::SetCheckboxes>(u"Checkboxes")
        .Add<&TListView::OwnerData, &TListView::SetOwnerData>(u"OwnerData")
        .Add<&TListView::OwnerDraw, &TListView::SetOwnerDraw>(u"OwnerDraw")
        .Add<&TListView::RowSelect, &TListView::SetRowSelect>(u"RowSelect")
        .Add<&TListView::ReadOnly, &TListView::SetReadOnly>(u"ReadOnly")
        .Add<&TListView::HideSelection, &TListView::SetHideSelection>(u"HideSelection")
        .Add<&TListView::MultiSelect, &TListView::SetMultiSelect>(u"MultiSelect")
        .Add<&TListView::ShowColumnHeaders, &TListView::SetShowColumnHeaders>(u"ShowColumnHeaders")
        .Add<&TListView::ColumnClick, &TListView::SetColumnClick>(u"ColumnClick")
        .Add<&TListView::GridLines, &TListView::SetGridLines>(u"GridLines")
        .Add<&TListView::BorderStyle, &TListView::SetBorderStyle>(u"BorderStyle")
        .Add<&TListView::SortType, &TListView::SetSortType>(u"SortType")
        .Add<&TListView::SmallImages, &TListView::SetSmallImages>(u"SmallImages")
        .Add<&TListView::LargeImages, &TListView::SetLargeImages>(u"LargeImages")
        .Add<&TListView::StateImages, &TListView::SetStateImages>(u"StateImages");

    TPropertyTable<TTreeView, TWinControl>()
        .Add<&TTreeView::ShowButtons, &TTreeView::SetShowButtons>(u"ShowButtons")
        .Add<&TTreeView::ShowLines, &TTreeView::SetShowLines>(u"ShowLines")
        .Add<&TTreeView::ShowRoot, &TTreeView::SetShowRoot>(u"ShowRoot")
        .Add<&TTreeView::HideSelection, &TTreeView::SetHideSelection>(u"HideSelection")
        .Add<&TTreeView::ReadOnly, &TTreeView::SetReadOnly>(u"ReadOnly")
        .Add<&TTreeView::RowSelect, &TTreeView::SetRowSelect>(u"RowSelect")
        .Add<&TTreeView::Indent, &TTreeView::SetIndent>(u"Indent")
        .Add<&TTreeView::BorderStyle, &TTreeView::SetBorderStyle>(u"BorderStyle")
        .Add<&TTreeView::Images, &TTreeView::SetImages>(u"Images")
        .Add<&TTreeView::StateImages, &TTreeView::SetStateImages>(u"StateImages");
}
