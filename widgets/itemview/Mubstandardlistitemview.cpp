#include "widgets/itemview/Mubstandardlistitemview.h"

#include "widgets/itemview/Mubcolumns.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubutils.h"
#include "widgets/itemview/Mubview.h"

#include "foundation/StringHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const UnicodeString MubStandardListItemView::GlobalSkinPrefix = u"ItemViews";

namespace {

constexpr TColor kUnskinnedSelection = 0x8F8F8F;

bool HasArea(const TRect& r)
{
    return r.Width() > 0 && r.Height() > 0;
}

} // namespace

MubStandardListItemView::MubStandardListItemView(TComponent* AOwner)
    : MubItemView(AOwner), FLayoutPainter(std::make_unique<MubLayoutSkinPainter>())
{
}

MubStandardListItemView::~MubStandardListItemView() = default;

void MubStandardListItemView::InvalidateContainer()
{
    if (FContainer) {
        FContainer->Invalidate();
    }
}

bool MubStandardListItemView::Skinned() const
{
    return GetSkinData() && !GetSkinDataName().IsEmpty();
}

int MubStandardListItemView::ThumbExtent(int AExtent) const
{
    if (FThumbSize > 0) {
        return std::min(FThumbSize, AExtent);
    }
    return static_cast<int>(std::trunc(AExtent * std::abs(FThumbSize) * 0.01));
}

void MubStandardListItemView::SetLayout(MubLayout Value)
{
    if (Value != FLayout) {
        FLayout = Value;
        InvalidateContainer();
    }
}

void MubStandardListItemView::SetThumbAlignment(MubThumbAlignment Value)
{
    if (Value != FThumbAlignment) {
        FThumbAlignment = Value;
        InvalidateContainer();
    }
}

void MubStandardListItemView::SetCaptionAlignment(TAlignment Value)
{
    if (Value != FCaptionAlignment) {
        FCaptionAlignment = Value;
        InvalidateContainer();
    }
}

void MubStandardListItemView::SetTextLayout(MubTextLayout Value)
{
    if (Value != FTextLayout) {
        FTextLayout = Value;
        InvalidateContainer();
    }
}

void MubStandardListItemView::SetThumbSize(int32_t Value)
{
    if (Value == FThumbSize || Value == 0 || Value < -99) {
        return;
    }
    FThumbSize = Value;
    InvalidateContainer();
}

void MubStandardListItemView::SetStretchSmallThumb(bool Value)
{
    if (Value != FStretchSmallThumb) {
        FStretchSmallThumb = Value;
        InvalidateContainer();
    }
}

void MubStandardListItemView::SetSkinData(TspSkinData* Value)
{
    FLayoutPainter->SetSkinData(Value);
    MubItemView::SetSkinData(Value);
}

void MubStandardListItemView::SetSkinDataName(const UnicodeString& Value)
{
    MubItemView::SetSkinDataName(Value);
    FLayoutPainter->SetSkinDataName(Value);
}

void MubStandardListItemView::ChangeSkinData()
{
    MubItemView::ChangeSkinData();
    FLayoutPainter->ChangeSkinData();
}

UnicodeString MubStandardListItemView::GetHintText(int X, int Y)
{
    MubView* view = GetView();
    if (!view) {
        return UnicodeString();
    }
    auto* item = dynamic_cast<MubStandardListItem*>(view->GetItemAt(X, Y, nullptr));
    return item ? item->GetHint() : UnicodeString();
}

TRect MubStandardListItemView::GetClientArea()
{
    const TRect& client = FLayoutPainter->GetLastClientRect();
    return HasArea(client) ? client : FLayoutPainter->GetLastRect();
}

UnicodeString MubStandardListItemView::BuildBackgroundRectNamePrefix(MubItem*, MubDrawDescriptor*,
                                                                     MubItemStateFlags AState)
{
    return GlobalSkinPrefix + u"." + GetSkinPrefix() + u"." + u"Background" + u"." +
           ItemStateToNamePrefix(AState);
}

void MubStandardListItemView::DrawInto(MubDrawDescriptor* ADescriptor, const TRect& R,
                                       void (MubStandardListItemView::*APainter)(MubItem*, MubDrawDescriptor*,
                                                                                 MubItemStateFlags),
                                       MubItem* AItem, MubItemStateFlags AState)
{
    ADescriptor->PushState();
    ADescriptor->GetDrawRect() = R;
    (this->*APainter)(AItem, ADescriptor, AState);
    ADescriptor->PopState();
}

void MubStandardListItemView::DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor,
                                       MubItemStateFlags AState)
{
    if (!AItem || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    TCanvas* canvas = ADescriptor->FBitmap->Canvas();
    const TRect cell = ADescriptor->GetDrawRect();
    if (!Skinned()) {
        if (AState.Contains(sfSelected)) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(kUnskinnedSelection);
            canvas->FillRect(cell);
        }
        if (AState.Contains(sfFocused)) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(clBlack);
            canvas->FrameRect(TRect(cell.left - 2, cell.top - 2, cell.right + 2, cell.bottom + 2));
        }
    }
    const UnicodeString prefix = BuildBackgroundRectNamePrefix(AItem, ADescriptor, AState);
    switch (FLayout) {
    case lThumb:
    case lText: {
        FLayoutPainter->BeginLayout(prefix, ADescriptor);
        FLayoutPainter->EndLayout();
        const TRect area = GetClientArea();
        DrawInto(ADescriptor, area,
                 FLayout == lThumb ? &MubStandardListItemView::DrawThumb
                                   : &MubStandardListItemView::DrawTextW,
                 AItem, AState);
        break;
    }
    case lThumbText: {
        FLayoutPainter->BeginLayout(prefix, ADescriptor);
        TRect a, b;
        const bool column = FThumbAlignment == taThumbTop || FThumbAlignment == taThumbBottom;
        const int split = ThumbExtent(column ? cell.Height() : cell.Width());
        // A piece with nothing left to cover draws nothing: its area is the empty rest.
        const TRect rest = column ? TRect(cell.left, cell.top + split, cell.right, cell.bottom)
                                  : TRect(cell.left + split, cell.top, cell.right, cell.bottom);
        if (column) {
            FLayoutPainter->BeginColumnAbs(0);
            FLayoutPainter->SplitAbs(split);
            a = GetClientArea();
            b = FLayoutPainter->EndColumn() && HasArea(rest) ? GetClientArea() : rest;
        } else {
            FLayoutPainter->BeginRowAbs(0);
            FLayoutPainter->SplitAbs(split);
            a = GetClientArea();
            b = FLayoutPainter->EndRow() && HasArea(rest) ? GetClientArea() : rest;
        }
        const bool thumbFirst = FThumbAlignment == taThumbTop || FThumbAlignment == taThumbLeft;
        DrawInto(ADescriptor, thumbFirst ? a : b, &MubStandardListItemView::DrawThumb, AItem, AState);
        DrawInto(ADescriptor, thumbFirst ? b : a, &MubStandardListItemView::DrawTextW, AItem, AState);
        FLayoutPainter->EndLayout();
        break;
    }
    case lColumns:
        DrawColumns(AItem, ADescriptor, AState);
        break;
    }
}

TRect MubStandardListItemView::ComputeThumbRect(MubItem* AItem, const TRect& R)
{
    auto* item = dynamic_cast<MubStandardListItem*>(AItem);
    MubGraphicContainer* container = item ? item->GetGraphicContainer() : nullptr;
    TGraphic* picture = container ? container->GetGraphic() : nullptr;
    if (!picture) {
        return TRect(0, 0, 0, 0);
    }
    const int w = picture->Width(), h = picture->Height();
    const int W = R.Width(), H = R.Height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) {
        return TRect(0, 0, 0, 0);
    }
    const bool fit = (FStretchSmallThumb && w < W && h < H) || w > W || h > H;
    return MubStratchRect(R, TSize{w, h}, fit ? stFitInside : stKeepSize);
}

void MubStandardListItemView::DrawThumb(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags)
{
    auto* item = dynamic_cast<MubStandardListItem*>(AItem);
    MubGraphicContainer* container = item ? item->GetGraphicContainer() : nullptr;
    TGraphic* picture = container ? container->GetGraphic() : nullptr;
    if (!picture || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    const TRect r = ComputeThumbRect(AItem, ADescriptor->GetDrawRect());
    if (HasArea(r)) {
        ADescriptor->FBitmap->Canvas()->StretchDraw(r, picture);
    }
}

void MubStandardListItemView::DrawTextW(MubItem* AItem, MubDrawDescriptor* ADescriptor,
                                        MubItemStateFlags AState)
{
    auto* item = dynamic_cast<MubStandardListItem*>(AItem);
    if (!item || item->GetCaption().IsEmpty() || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    TCanvas* canvas = ADescriptor->FBitmap->Canvas();
    const TRect r = ADescriptor->GetDrawRect();
    canvas->Font()->SetColor(AState.Contains(sfSelected) ? TColor(0xFFFFFF) : clBlack);
    canvas->Brush()->SetStyle(bsClear);
    UnicodeString text = item->GetCaption();
    const int w = canvas->TextWidth(text);
    const int W = r.Width();
    int offset = 0;
    if (w > W) {
        text = REZOVUZI::ClipString(text, canvas, W);
    } else if (FCaptionAlignment == taRightJustify) {
        offset = W - w;
    } else if (FCaptionAlignment == taCenter) {
        offset = (W - w) / 2;
    }
    const int y = r.top + (r.Height() - canvas->TextHeight(item->GetCaption())) / 2;
    canvas->TextRect(r, r.left + offset, y, text);
}

void MubStandardListItemView::DrawColumns(MubItem* AItem, MubDrawDescriptor* ADescriptor,
                                          MubItemStateFlags AState)
{
    auto* view = dynamic_cast<MubStackView*>(GetView());
    if (!view || !view->GetUseColumns() || !dynamic_cast<MubStandardListItem*>(AItem)) {
        return;
    }
    MubColumns* columns = view->GetColumns();
    if (!columns || columns->GetCount() == 0) {
        return;
    }
    const UnicodeString prefix = BuildBackgroundRectNamePrefix(AItem, ADescriptor, AState);
    FLayoutPainter->BeginLayout(prefix, ADescriptor);
    FLayoutPainter->BeginRowAbs(0);
    MubColumn* first = columns->GetItem(0);
    if (first && first->GetVisible()) {
        FLayoutPainter->SplitAbs(first->GetWidth());
        const TRect c = FLayoutPainter->GetLastClientRect();
        if (c.Width() > 0) {
            const int t = ThumbExtent(c.Width());
            DrawInto(ADescriptor, TRect(c.left, c.top, c.left + t, c.bottom),
                     &MubStandardListItemView::DrawThumb, AItem, AState);
            const TRect text(c.left + t + 3, c.top, c.right, c.bottom);
            if (text.Width() > 0) {
                DrawInto(ADescriptor, text, &MubStandardListItemView::DrawTextW, AItem, AState);
            }
        }
    }
    for (int k = columns->FindNextVisibleColumnIndex(0); k > 0 && k < columns->GetCount();
         k = columns->FindNextVisibleColumnIndex(k)) {
        FLayoutPainter->SplitAbs(columns->GetItem(k)->GetWidth());
        const TRect c = FLayoutPainter->GetLastClientRect();
        if (c.Width() > 0) {
            ADescriptor->PushState();
            ADescriptor->GetDrawRect() = c;
            DrawColumn(AItem, ADescriptor, k, AState);
            ADescriptor->PopState();
        }
    }
    FLayoutPainter->EndRow();
    FLayoutPainter->EndLayout();
}

void MubStandardListItemView::DrawColumn(MubItem* AItem, MubDrawDescriptor* ADescriptor, int AColumn,
                                         MubItemStateFlags)
{
    auto* item = dynamic_cast<MubStandardListItem*>(AItem);
    auto* view = dynamic_cast<MubStackView*>(GetView());
    if (!item || !view || !view->GetUseColumns() || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    MubColumns* columns = view->GetColumns();
    if (!columns || AColumn < 1 || AColumn >= columns->GetCount() || AColumn > item->GetSubItems()->Count()) {
        return;
    }
    UnicodeString text = item->GetSubItems()->Strings(AColumn - 1);
    if (text.IsEmpty()) {
        return;
    }
    TCanvas* canvas = ADescriptor->FBitmap->Canvas();
    canvas->Brush()->SetStyle(bsClear);
    MubColumn* column = columns->GetItem(AColumn);
    const TRect r = ADescriptor->GetDrawRect();
    const int W = r.Width();
    const int m = column->GetAlignment() == taCenter ? 0 : column->GetMargin();
    int w = canvas->TextWidth(text);
    if (W < w + m) {
        text = REZOVUZI::ClipString(text, canvas, W - m);
        w = canvas->TextWidth(text);
    }
    int x = r.left + m;
    if (column->GetAlignment() == taRightJustify) {
        x = r.left + W - m - w;
    } else if (column->GetAlignment() == taCenter) {
        x = r.left + (W - w) / 2;
    }
    const int y = r.top + (r.Height() - canvas->TextHeight(text)) / 2;
    canvas->TextRect(r, x, y, text);
}
