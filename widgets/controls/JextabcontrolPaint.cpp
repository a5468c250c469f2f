// The tab control's painting: the row background, the tabs with image, caption and close button,
// the row and scroll buttons, the line under the tabs, the insert mark of a drag and the content
// area, from the "jextabcontrol" skin entry or in the plain colours.

#include "widgets/controls/Jextabcontrol.h"

#include "foundation/StringHelpers.h"
#include "platform/skin/SkinCopy.h"
#include "platform/skin/SkinImage.h"
#include "platform/win/gdi/WinGdi.h"

#include <algorithm>

namespace {

constexpr TColor Rgb(int r, int g, int b)
{
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

constexpr TColor kRowFill = Rgb(166, 166, 166);
constexpr TColor kUnderLine = Rgb(125, 125, 125);
constexpr TColor kTabFill = Rgb(213, 213, 213);
constexpr TColor kFrame = Rgb(124, 124, 124);
constexpr TColor kContentFill = Rgb(95, 95, 95);
constexpr TColor kWhite = Rgb(255, 255, 255);

void Fill(TCanvas* C, const TRect& R, TColor Color)
{
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color);
    C->FillRect(R);
}

void Frame(TCanvas* C, const TRect& R, TColor Color)
{
    C->Pen()->SetColor(Color);
    C->Pen()->SetWidth(1);
    C->MoveTo(R.left, R.top);
    C->LineTo(R.right - 1, R.top);
    C->LineTo(R.right - 1, R.bottom - 1);
    C->LineTo(R.left, R.bottom - 1);
    C->LineTo(R.left, R.top);
}

} // namespace

void TJEXTabControl::CreateControlDefaultImage(TBitmap* B)
{
    DrawItemsDefault(B);
}

void TJEXTabControl::CreateControlSkinImage(TBitmap* B)
{
    DrawItems(B);
}

void TJEXTabControl::DrawItems(TBitmap* B)
{
    if (!FTabSkin) {
        DrawItemsDefault(B);
        return;
    }
    DrawTabs(B);
    DrawContent(B);
}

void TJEXTabControl::DrawParentBackground(TBitmap* B, const TRect& R)
{
    if (R.IsEmpty()) {
        return;
    }
    TBitmap parent;
    parent.SetSize(R.Width(), R.Height());
    GetParentImageRect(this, R, &parent);
    B->Canvas()->Draw(R.left, R.top, &parent);
}

void TJEXTabControl::DrawItemsDefault(TBitmap* B)
{
    TCanvas* C = B->Canvas();
    if (FTabsBackgroundTransparent) {
        DrawParentBackground(B, FTabsArea);
    } else {
        Fill(C, FTabsArea, kRowFill);
    }
    const int first = FirstShownTab(), last = LastVisibleTab();
    for (int i = first; i <= last; ++i) {
        if (i != FTabIndex) {
            DrawTabDefault(B, i);
        }
    }
    DrawButtons(B);
    DrawScrollButtons(B);
    if (!FTabsArea.IsEmpty()) {
        C->Pen()->SetColor(kUnderLine);
        C->Pen()->SetWidth(1);
        C->MoveTo(FTabsArea.left, FTabsArea.bottom - 1);
        C->LineTo(FTabsArea.right, FTabsArea.bottom - 1);
    }
    if (FTabIndex >= first && FTabIndex <= last) {
        DrawTabDefault(B, FTabIndex);
    }
    if (FInsertIndex >= 0 && last >= first) {
        int x = 0;
        TRect tab;
        if (FInsertIndex > last) {
            tab = GetTabRect(last);
            x = tab.right + FTabSpacing / 2;
        } else {
            tab = GetTabRect(FInsertIndex);
            x = tab.left + FTabSpacing / 2 - FTabSpacing;
        }
        C->Pen()->SetColor(kWhite);
        C->Pen()->SetWidth(1);
        C->MoveTo(x, tab.top);
        C->LineTo(x, tab.bottom - 1);
    }
    if (!FContentArea.IsEmpty()) {
        Fill(C, FContentArea, kContentFill);
    }
}

void TJEXTabControl::DrawTabDefault(TBitmap* B, int index)
{
    const TRect tab = GetTabRect(index);
    if (tab.IsEmpty()) {
        return;
    }
    TCanvas* C = B->Canvas();
    const bool selected = index == FTabIndex;
    Fill(C, tab, selected ? kWhite : kTabFill);
    if (selected) {
        // Open towards the content area.
        C->Pen()->SetColor(kFrame);
        C->Pen()->SetWidth(1);
        C->MoveTo(tab.left, tab.bottom);
        C->LineTo(tab.left, tab.top);
        C->LineTo(tab.right - 1, tab.top);
        C->LineTo(tab.right - 1, tab.bottom);
    } else {
        Frame(C, tab, kFrame);
    }
    TRect content(tab.left + 2, tab.top + 2, tab.right - 2, tab.bottom - 2);
    if (selected && FShowCloseButtonPolicy == scbpSelectedOnly) {
        const TRect close = GetCloseButtonRect(index);
        C->Pen()->SetColor(clBlack);
        C->Pen()->SetWidth(2);
        C->MoveTo(close.left, close.top);
        C->LineTo(close.right, close.bottom);
        C->MoveTo(close.right, close.top);
        C->LineTo(close.left, close.bottom);
        C->Pen()->SetWidth(1);
        content.right = close.left - 2;
    }
    C->Font()->Assign(Font());
    DrawTabContent(B, index, content);
}

void TJEXTabControl::DrawTabContent(TBitmap* B, int index, TRect content)
{
    TCanvas* C = B->Canvas();
    if (OnDrawTab) {
        OnDrawTab(this, C, index, content);
        return;
    }
    const TRect tab = GetTabRect(index);
    int textLeft = content.left;
    if (FImages) {
        int image = index < FImages->Count() ? index : -1;
        if (OnGetImageIndex) {
            OnGetImageIndex(this, index, image);
        }
        if (image >= FImages->Count()) {
            image = -1;
        }
        if (image >= 0) {
            FImages->Draw(C, content.left, tab.top + (tab.Height() - FImages->Height()) / 2, image,
                          Enabled());
        }
        textLeft += FImages->Width() + FImageSpacing;
    }
    const int space = content.right - textLeft;
    if (space <= 0) {
        return;
    }
    UnicodeString caption = FTabs->Strings(index);
    if (C->TextWidth(caption) > space) {
        caption = REZOVUZI::ClipString(caption, C, space);
    }
    C->Brush()->SetStyle(bsClear);
    C->TextRect(content, textLeft, tab.top + (tab.Height() - C->TextHeight(caption)) / 2, caption);
    C->Brush()->SetStyle(bsSolid);
}

void TJEXTabControl::DrawButtonDefault(TBitmap* B, const TRect& R)
{
    Fill(B->Canvas(), R, kTabFill);
    Frame(B->Canvas(), R, kFrame);
}

void TJEXTabControl::DrawRowButton(TBitmap* B, const TRect& R, int Kind, int Index, TCustomImageList* List,
                                   int ImageIndex)
{
    if (R.IsEmpty()) {
        return;
    }
    auto* entry = FTabSkin && SkinData() && FScrollButtonSkinIndex >= 0
                      ? dynamic_cast<TspDataSkinButtonControl*>(SkinData()->Objects(FScrollButtonSkinIndex))
                      : nullptr;
    TBitmap* picture = entry ? SkinData()->Picture(entry->PictureIndex) : nullptr;
    if (entry && picture) {
        TRect source = entry->SkinRect;
        if (IsPressed(Kind, Index) && !entry->DownSkinRect.IsEmpty()) {
            source = entry->DownSkinRect;
        } else if (IsHot(Kind, Index) && !entry->ActiveSkinRect.IsEmpty()) {
            source = entry->ActiveSkinRect;
        }
        const TRect& cl = entry->ClRect;
        const int dw = R.Width() - source.Width(), dh = R.Height() - source.Height();
        TBitmap image;
        if (!source.IsEmpty() && !cl.IsEmpty() &&
            CreateSkinImage(TPoint(cl.left, cl.top), TPoint(cl.right, cl.top), TPoint(cl.left, cl.bottom),
                            TPoint(cl.right, cl.bottom), cl, TPoint(cl.left, cl.top),
                            TPoint(cl.right + dw, cl.top), TPoint(cl.left, cl.bottom + dh),
                            TPoint(cl.right + dw, cl.bottom + dh),
                            TRect(cl.left, cl.top, cl.right + dw, cl.bottom + dh), &image, picture, source,
                            R.Width(), R.Height(), true, true, true, true, true, true, spstFull)) {
            B->Canvas()->Draw(R.left, R.top, &image);
        } else {
            DrawButtonDefault(B, R);
        }
    } else {
        DrawButtonDefault(B, R);
    }
    if (List && ImageIndex >= 0 && ImageIndex < List->Count()) {
        List->Draw(B->Canvas(), R.left + (R.Width() - List->Width()) / 2,
                   R.top + (R.Height() - List->Height()) / 2, ImageIndex, Enabled());
    }
}

void TJEXTabControl::DrawButtons(TBitmap* B)
{
    for (int i = 0; i < FTabButtons->GetCount(); ++i) {
        DrawRowButton(B, GetTabsButtonRect(i), teTabButton, i, FTabButtons->Images(),
                      FTabButtons->GetButton(i)->ImageIndex());
    }
}

void TJEXTabControl::DrawScrollButtons(TBitmap* B)
{
    if (!FScrolling) {
        return;
    }
    const int count = FScrollImages ? FScrollImages->Count() : 0;
    DrawRowButton(B, GetForwardScrollButtonRect(), teScrollButton, 0, FScrollImages, count >= 1 ? 0 : -1);
    DrawRowButton(B, GetBackwardScrollButtonRect(), teScrollButton, 1, FScrollImages, count >= 2 ? 1 : -1);
}

void TJEXTabControl::DrawSkinRect(TBitmap* B, const TRect& Dest, const TRect& Client, const TRect& Source)
{
    if (!FTabSkin || !Picture || B->Width() <= 0 || B->Height() <= 0 || Dest.IsEmpty() || Client.IsEmpty() ||
        Source.IsEmpty()) {
        return;
    }
    const int dw = Dest.Width() - Source.Width(), dh = Dest.Height() - Source.Height();
    const TRect& cl = Client;
    TBitmap image;
    if (CreateSkinImage(TPoint(cl.left, cl.top), TPoint(cl.right, cl.top), TPoint(cl.left, cl.bottom),
                        TPoint(cl.right, cl.bottom), cl, TPoint(cl.left, cl.top),
                        TPoint(cl.right + dw, cl.top), TPoint(cl.left, cl.bottom + dh),
                        TPoint(cl.right + dw, cl.bottom + dh),
                        TRect(cl.left, cl.top, cl.right + dw, cl.bottom + dh), &image, Picture, Source,
                        Dest.Width(), Dest.Height(), true, true, true, true, true, true, spstFull)) {
        B->Canvas()->Draw(Dest.left, Dest.top, &image);
    }
}

void TJEXTabControl::DrawTabs(TBitmap* B)
{
    TCanvas* C = B->Canvas();
    if (FTabsBackgroundTransparent) {
        DrawParentBackground(B, TRect(FTabsArea.left, FTabsArea.top, FTabsArea.right, FTabsArea.bottom - 1));
    } else {
        DrawSkinRect(B, FTabsArea, FTabSkin->TabsBackgroundRectClient, FTabSkin->TabsBackgroundRect);
    }
    const int first = FirstShownTab(), last = LastVisibleTab();
    for (int i = first; i <= last; ++i) {
        if (i != FTabIndex) {
            DrawTab(B, i);
        }
    }
    DrawButtons(B);
    DrawScrollButtons(B);
    if (!FTabsArea.IsEmpty()) {
        C->Pen()->SetColor(FTabSkin->UnderTabsLineColor);
        C->Pen()->SetWidth(1);
        C->MoveTo(FTabsArea.left, FTabsArea.bottom - 1);
        C->LineTo(FTabsArea.right, FTabsArea.bottom - 1);
    }
    if (FTabIndex >= first && FTabIndex <= last) {
        DrawTab(B, FTabIndex);
    }
    const TRect& mark = FTabSkin->InsertTabDeviderRect;
    if (FInsertIndex >= 0 && last >= first && !mark.IsEmpty() && Picture) {
        int x = 0;
        TRect tab;
        if (FInsertIndex > last) {
            tab = GetTabRect(last);
            x = tab.right + (FTabSpacing - mark.Width()) / 2;
        } else {
            tab = GetTabRect(FInsertIndex);
            x = tab.left - FTabSpacing + (FTabSpacing - mark.Width()) / 2;
        }
        C->CopyRect(TRect(x, tab.top, x + mark.Width(), tab.top + mark.Height()), Picture->Canvas(), mark);
    }
}

void TJEXTabControl::DrawTab(TBitmap* B, int index)
{
    const TRect tab = GetTabRect(index);
    if (tab.IsEmpty()) {
        return;
    }
    TCanvas* C = B->Canvas();
    const bool selected = index == FTabIndex;
    const bool hot = IsHot(teTab, index);
    const TRect& picture = selected ? FTabSkin->FocusTabRect
                           : hot    ? FTabSkin->ActiveTabRect
                                    : FTabSkin->TabRect;
    const TRect& client = FTabSkin->TabRectClient;
    DrawSkinRect(B, tab, client, picture);
    TRect content(tab.left + client.left, tab.top + client.top, tab.right - (picture.Width() - client.right),
                  tab.bottom - (picture.Height() - client.bottom));
    if (selected && FShowCloseButtonPolicy == scbpSelectedOnly) {
        const TRect close = GetCloseButtonRect(index);
        const TRect& source = IsPressed(teCloseButton, index) ? FTabSkin->CloseButtonDownRect
                              : IsHot(teCloseButton, index)   ? FTabSkin->CloseButtonActiveRect
                                                              : FTabSkin->CloseButtonRect;
        if (Picture && !source.IsEmpty()) {
            if (FTabSkin->ButtonTransparent) {
                CopyTransparent(C, close, Picture, source, FTabSkin->ButtonTransparentColor);
            } else {
                C->CopyRect(close, Picture->Canvas(), source);
            }
        }
        content.right = close.left - 2;
    }
    C->Font()->SetName(FTabSkin->FontName);
    C->Font()->SetHeight(FTabSkin->FontHeight);
    C->Font()->SetStyle(FTabSkin->FontStyle);
    C->Font()->SetColor(selected ? FTabSkin->SelectedFontColor
                        : hot    ? FTabSkin->ActivedFontColor
                                 : FTabSkin->FontColor);
    DrawTabContent(B, index, content);
}

void TJEXTabControl::DrawContent(TBitmap* B)
{
    DrawSkinRect(B, FContentArea, FTabSkin->ContentRectClient, FTabSkin->ContentRect);
}
