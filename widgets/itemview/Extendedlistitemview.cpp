#include "widgets/itemview/Extendedlistitemview.h"

#include "widgets/itemview/Mubcolumns.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubview.h"

#include "foundation/StringHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in for an empty name when the height of a caption-value pair is measured.
const UnicodeString kEmptyName = u"Hg";

UnicodeString NameOrStandIn(const UnicodeString& Name)
{
    return Name.IsEmpty() ? kEmptyName : Name;
}

int PairCount(ExtendedListItem* AItem)
{
    return AItem->GetSubItems()->Count() / 2;
}

// Restores a canvas font on leaving the scope.
class SavedFont
{
public:
    explicit SavedFont(TCanvas* ACanvas) : canvas_(ACanvas), font_(std::make_unique<TFont>())
    {
        font_->Assign(canvas_->Font());
    }
    ~SavedFont() { canvas_->Font()->Assign(font_.get()); }
    SavedFont(const SavedFont&) = delete;
    SavedFont& operator=(const SavedFont&) = delete;

private:
    TCanvas* canvas_;
    std::unique_ptr<TFont> font_;
};

} // namespace

ExtendedListItemView::ExtendedListItemView(TComponent* AOwner)
    : MubStandardListItemView(AOwner), FFont(std::make_unique<TFont>()),
      FAdditionalFont(std::make_unique<TFont>()), FImageChangeLink(std::make_unique<TChangeLink>()),
      FClickEditTimer(std::make_unique<MubAnimation>()), FHintTimer(std::make_unique<MubAnimation>())
{
    FImageChangeLink->OnChange = [this](TObject* Sender) { OnSmallImagesChange(Sender); };
    FClickEditTimer->SetIntervalMultiplier(64);
    FClickEditTimer->OnTick = [this](TObject* Sender) { OnClickEditTimer(Sender); };
    FHintTimer->SetIntervalMultiplier(8);
    FHintTimer->OnTick = [this](TObject* Sender) { OnHintTimer(Sender); };
    FHintTimer->Phase = 0;
    GetAnimationConnector()->ConnectAnimation(FClickEditTimer.get());
    GetAnimationConnector()->ConnectAnimation(FHintTimer.get());
    FLayoutPainter->RgbaMode = true;
}

ExtendedListItemView::~ExtendedListItemView()
{
    if (FSmallImages) {
        FSmallImages->UnRegisterChanges(FImageChangeLink.get());
    }
    FImageChangeLink.reset();
    FClickEditTimer->Disconnect();
    FHintTimer->Disconnect();
    FClickEditTimer.reset();
    FHintTimer.reset();
    if (FCaptionEditor) {
        FCaptionEditor->WindowProc = FSavedEditorWindowProc;
        FCaptionEditor->OnKeyDown = nullptr;
    }
}

// ---- Properties --------------------------------------------------------------------------------

void ExtendedListItemView::InvalidateAll()
{
    InvalidateContainer();
}

void ExtendedListItemView::SetSmallImages(TCustomImageList* Value)
{
    if (Value == FSmallImages) {
        return;
    }
    if (FSmallImages) {
        FSmallImages->UnRegisterChanges(FImageChangeLink.get());
    }
    FSmallImages = Value;
    if (FSmallImages) {
        FSmallImages->RegisterChanges(FImageChangeLink.get());
    }
    InvalidateAll();
}

void ExtendedListItemView::OnSmallImagesChange(TObject*)
{
    InvalidateAll();
}

void ExtendedListItemView::SetThumbnailWidth(int32_t Value)
{
    if (Value != FThumbnailWidth) {
        FThumbnailWidth = Value;
        InvalidateAll();
    }
}

void ExtendedListItemView::SetThumbnailHeight(int32_t Value)
{
    if (Value != FThumbnailHeight) {
        FThumbnailHeight = Value;
        InvalidateAll();
    }
}

void ExtendedListItemView::SetThumbnailFrame(bool Value)
{
    if (Value != FThumbnailFrame) {
        FThumbnailFrame = Value;
        InvalidateAll();
    }
}

void ExtendedListItemView::SetStyle(tagExtendedListStyle Value)
{
    if (Value != FStyle) {
        FStyle = Value;
        InvalidateAll();
    }
}

void ExtendedListItemView::SetUseDefaultFont(bool Value)
{
    if (Value != FUseDefaultFont) {
        FUseDefaultFont = Value;
        InvalidateAll();
    }
}

void ExtendedListItemView::SetFont(TFont* Value)
{
    if (Value && Value != FFont.get()) {
        FFont->Assign(Value);
        InvalidateAll();
    }
}

void ExtendedListItemView::SetAdditionalFont(TFont* Value)
{
    if (Value && Value != FAdditionalFont.get()) {
        FAdditionalFont->Assign(Value);
        InvalidateAll();
    }
}

void ExtendedListItemView::SetReadOnly(bool Value)
{
    if (Value == FReadOnly) {
        return;
    }
    FReadOnly = Value;
    CancelCaptionEdit();
}

void ExtendedListItemView::SetSkinData(TspSkinData* Value)
{
    MubStandardListItemView::SetSkinData(Value);
    if (FCaptionEditor) {
        FCaptionEditor->SetSkinData(Value);
    }
}

// ---- Geometry ----------------------------------------------------------------------------------

ExtendedListItemView::Arrangement ExtendedListItemView::GetArrangement() const
{
    if (FLayout == lThumbText && FThumbAlignment == taThumbTop) {
        return FStyle == elsGeneral ? arMediaTile : arFramedTile;
    }
    if (FLayout == lThumbText && FThumbAlignment == taThumbLeft) {
        return arPairsRow;
    }
    if (FLayout == lColumns && FThumbAlignment == taThumbLeft) {
        return arCategoryRow;
    }
    if (FLayout == lThumb) {
        return arThumbOnly;
    }
    return arNone;
}

bool ExtendedListItemView::ItemHitTest(int X, int Y, MubItem*, const TRect& ARect)
{
    TRect r = ARect;
    if ((FLayout == lThumbText && FThumbAlignment == taThumbTop) || FLayout == lThumb) {
        r = TRect(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
    }
    return X >= r.left && X <= r.right && Y >= r.top && Y <= r.bottom;
}

void ExtendedListItemView::PairsRowMargins(int& n, int& g) const
{
    if (FStyle == elsMultiTrim) {
        n = 5;
        g = 8;
    } else {
        n = FrameMargin();
        g = 12;
    }
}

TRect ExtendedListItemView::ThumbnailPlacement(int w, int h) const
{
    if (w <= 0 || h <= 0) {
        return TRect(0, 0, 0, 0);
    }
    const double kx = static_cast<double>(FThumbnailWidth) / w;
    const double ky = static_cast<double>(FThumbnailHeight) / h;
    const double k = CropThumbnails ? std::max(kx, ky) : std::min(kx, ky);
    const int sw = static_cast<int>(std::floor(w * k));
    const int sh = static_cast<int>(std::floor(h * k));
    const int ox = (FThumbnailWidth - sw) / 2;
    const int oy = (FThumbnailHeight - sh) / 2;
    return TRect(ox, oy, ox + sw, oy + sh);
}

void ExtendedListItemView::SetCaptionFont(TCanvas* ACanvas) const
{
    if (FUseDefaultFont) {
        if (FStyle == elsGeneral) {
            ACanvas->Font()->SetStyle(TFontStyles() << fsBold);
            ACanvas->Font()->SetSize(10);
        } else {
            ACanvas->Font()->SetStyle(TFontStyles());
            ACanvas->Font()->SetSize(13);
        }
    } else {
        ACanvas->Font()->Assign(FAdditionalFont.get());
    }
}

// Measured with the canvas's font as the normal font; the canvas is left as it was.
ExtendedListItemView::PairMetrics ExtendedListItemView::MeasurePairs(ExtendedListItem* AItem,
                                                                     TCanvas* ACanvas) const
{
    PairMetrics m;
    {
        SavedFont saved(ACanvas);
        SetCaptionFont(ACanvas);
        m.captionHeight = ACanvas->TextHeight(AItem->GetCaption());
    }
    m.total = m.captionHeight + 4;
    TStringList* sub = AItem->GetSubItems();
    const int pairs = PairCount(AItem);
    for (int i = 0; i < pairs; ++i) {
        const UnicodeString name = sub->Strings(2 * i);
        const UnicodeString value = sub->Strings(2 * i + 1);
        m.total += ACanvas->TextHeight(NameOrStandIn(name) + value);
        if (i + 1 < pairs) {
            m.total += 2;
        }
        m.nameWidth = std::max(m.nameWidth, ACanvas->TextWidth(NameOrStandIn(name)));
    }
    return m;
}

MubItem* ExtendedListItemView::ItemAt(int X, int Y, TRect* ARect)
{
    MubView* view = GetView();
    return view ? view->GetItemAt(X, Y, ARect) : nullptr;
}

TRect ExtendedListItemView::GetCaptionRect(MubItem* AItem, int* ANameWidth)
{
    auto* item = dynamic_cast<ExtendedListItem*>(AItem);
    MubView* view = GetView();
    if (ANameWidth) {
        *ANameWidth = 0;
    }
    if (!item || !view || FLayout == lThumb || item->GetIndex() < 0) {
        return TRect(0, 0, 0, 0);
    }
    const TRect c = view->GetItemRect(item->GetIndex());
    const int TH = FThumbnailHeight, TW = FThumbnailWidth;
    switch (GetArrangement()) {
    case arFramedTile: {
        const int m = FrameMargin();
        return TRect(c.left + m, c.top + m + TH + 6, c.right - m, c.bottom - m);
    }
    case arMediaTile:
        return TRect(c.left + 7, c.top + TH + 4, c.right - 7, c.bottom - 3);
    case arPairsRow: {
        int n = 0, g = 0;
        PairsRowMargins(n, g);
        TBitmap measure(1, 1);
        TCanvas* canvas = measure.Canvas();
        if (FContainer) {
            canvas->Font()->Assign(FContainer->Font());
        }
        if (!FUseDefaultFont) {
            canvas->Font()->Assign(FFont.get());
        }
        const PairMetrics pm = MeasurePairs(item, canvas);
        const int y0 = (c.top + c.bottom - TH) / 2;
        const int y1 = (y0 + c.bottom - n + TH) / 2;
        const int top = y0 + (y1 - y0 - pm.total) / 2;
        if (ANameWidth) {
            *ANameWidth = pm.nameWidth;
        }
        return TRect(c.left + n + TW + g, top, c.right - n, top + pm.captionHeight);
    }
    case arCategoryRow: {
        auto* stack = dynamic_cast<MubStackView*>(view);
        MubColumns* columns = stack && stack->GetUseColumns() ? stack->GetColumns() : nullptr;
        if (columns && columns->GetCount() > 0) {
            const int icon = FSmallImages ? FSmallImages->Width() + 6 : 0;
            return TRect(c.left + 3 + icon, c.top,
                         c.left + columns->GetItem(0)->GetWidth() - columns->GetDeviderInterval() / 2,
                         c.bottom);
        }
        return c;
    }
    default:
        return c;
    }
}

int ExtendedListItemView::GetColumnIndexAt(int X)
{
    auto* stack = dynamic_cast<MubStackView*>(GetView());
    MubColumns* columns = stack ? stack->GetColumns() : nullptr;
    if (!columns) {
        return -1;
    }
    int sum = 0;
    for (int k = 0; k < columns->GetCount(); ++k) {
        sum += columns->GetItem(k)->GetWidth();
        if (sum >= X) {
            return k;
        }
    }
    return -1;
}

// ---- Drawing -----------------------------------------------------------------------------------

UnicodeString ExtendedListItemView::BackgroundPrefix(const UnicodeString& ADefault, bool ALightGray,
                                                     bool AThumbnail, bool ASelected) const
{
    UnicodeString prefix = GlobalSkinPrefix + u"." +
                           (GetSkinPrefix() == u"Default" ? ADefault : GetSkinPrefix()) + u"." +
                           u"Background" + u".";
    if (ALightGray) {
        prefix += UnicodeString(u"LightGray") + u".";
    }
    if (AThumbnail) {
        prefix += UnicodeString(u"Thumbnail") + u".";
    }
    if (ASelected) {
        prefix += UnicodeString(u"Selected") + u".";
    }
    return prefix;
}

bool ExtendedListItemView::DrawPiece(MubDrawDescriptor* ADescriptor, const UnicodeString& APrefix,
                                     const TRect& R)
{
    ADescriptor->PushState();
    ADescriptor->GetDrawRect() = R;
    FLayoutPainter->BeginLayout(APrefix, ADescriptor);
    FLayoutPainter->EndLayout();
    ADescriptor->PopState();
    return FLayoutPainter->DrewFromSkin();
}

void ExtendedListItemView::DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState)
{
    if (!AItem || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    const Arrangement arrangement = GetArrangement();
    if (!Skinned() || arrangement == arNone) {
        MubStandardListItemView::DrawItem(AItem, ADescriptor, AState);
        return;
    }
    const TRect cell = ADescriptor->GetDrawRect();
    const int L = cell.left, T = cell.top, R = cell.right, B = cell.bottom;
    const int TW = FThumbnailWidth, TH = FThumbnailHeight;
    const bool selected = AState.Contains(sfSelected);
    // Whether the cell's background came from the skin; a selected cell without it gets a mark.
    bool skinned = false;
    FDrawing = arrangement;
    switch (arrangement) {
    case arFramedTile: {
        const int m = FrameMargin();
        const TRect thumb((L + R - TW) / 2, T + m, (L + R + TW) / 2, T + m + TH);
        const TRect text(L + m, T + m + TH + 6, R - m, B - m);
        skinned = DrawPiece(ADescriptor, BackgroundPrefix(u"Projects", false, false, selected), cell);
        DrawInto(ADescriptor, thumb, &MubStandardListItemView::DrawThumb, AItem, AState);
        if (FThumbnailFrame) {
            DrawPiece(ADescriptor, BackgroundPrefix(u"Projects", false, true, selected),
                      TRect(thumb.left - 3, thumb.top - 3, thumb.right + 3, thumb.bottom + 3));
        }
        DrawInto(ADescriptor, text, &MubStandardListItemView::DrawTextW, AItem, AState);
        break;
    }
    case arMediaTile: {
        const TRect thumb((L + R - TW) / 2, T + 3, (L + R + TW) / 2, T + 3 + TH);
        const TRect text(L + 7, T + TH + 4, R - 7, B - 5);
        DrawInto(ADescriptor, thumb, &MubStandardListItemView::DrawThumb, AItem, AState);
        FLayoutPainter->BeginLayout(BackgroundPrefix(u"MediaItems", false, false, selected), ADescriptor);
        FLayoutPainter->BeginRowAbs(TH + 3);
        FLayoutPainter->EndRow();
        FLayoutPainter->EndLayout();
        skinned = FLayoutPainter->DrewFromSkin();
        DrawInto(ADescriptor, text, &MubStandardListItemView::DrawTextW, AItem, AState);
        break;
    }
    case arPairsRow: {
        int n = 0, g = 0;
        PairsRowMargins(n, g);
        const bool lightGray = FStyle == elsLightGray;
        const TRect thumb(L + n, (T + B - TH) / 2, L + n + TW, (T + B + TH) / 2);
        const TRect text(L + n + TW + g, T + n, R - n, B - n);
        skinned = DrawPiece(ADescriptor, BackgroundPrefix(u"Projects", lightGray, false, selected), cell);
        DrawInto(ADescriptor, thumb, &MubStandardListItemView::DrawThumb, AItem, AState);
        if (FThumbnailFrame) {
            DrawPiece(ADescriptor, BackgroundPrefix(u"Projects", lightGray, true, selected),
                      TRect(thumb.left - 3, thumb.top - 3, thumb.right + 3, thumb.bottom + 3));
        }
        DrawInto(ADescriptor, text, &MubStandardListItemView::DrawTextW, AItem, AState);
        break;
    }
    case arCategoryRow: {
        TRect icon, text;
        if (FSmallImages) {
            const int w = FSmallImages->Width(), h = FSmallImages->Height();
            icon = TRect(L + 3, (T + B - h) / 2, L + 3 + w, (T + B + h) / 2);
            text = TRect(L + 3 + w + 6, T, R - 3, B);
        } else {
            icon = TRect(L + 3, T, R, B);
            text = TRect(L + 3, T, R - 3, B);
        }
        skinned = DrawPiece(ADescriptor, BackgroundPrefix(u"Categories", false, false, selected), cell);
        DrawInto(ADescriptor, icon, &MubStandardListItemView::DrawThumb, AItem, AState);
        DrawInto(ADescriptor, text, &MubStandardListItemView::DrawTextW, AItem, AState);
        break;
    }
    case arThumbOnly: {
        const TRect thumb((L + R - TW) / 2, (T + B - TH) / 2, (L + R + TW) / 2, (T + B + TH) / 2);
        DrawInto(ADescriptor, thumb, &MubStandardListItemView::DrawThumb, AItem, AState);
        skinned = DrawPiece(ADescriptor, BackgroundPrefix(u"MediaItemsSingle", false, false, selected), cell);
        break;
    }
    case arNone:
        break;
    }
    FDrawing = arNone;
    if (selected && !skinned) {
        MubDrawPlainSelection(ADescriptor->FBitmap->Canvas(), cell);
    }
}

void ExtendedListItemView::DrawThumb(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState)
{
    auto* item = dynamic_cast<ExtendedListItem*>(AItem);
    const TRect r = ADescriptor ? ADescriptor->GetDrawRect() : TRect();
    if (item && ADescriptor && ADescriptor->FBitmap && FDrawing != arNone && FDrawing != arCategoryRow) {
        MubGraphicContainer* container = item->GetGraphicContainer();
        TGraphic* picture = container ? container->GetGraphic() : nullptr;
        if (picture && picture->Width() > 0 && picture->Height() > 0 && FThumbnailWidth > 0 &&
            FThumbnailHeight > 0) {
            TBitmap thumbnail(FThumbnailWidth, FThumbnailHeight);
            thumbnail.Canvas()->StretchDraw(ThumbnailPlacement(picture->Width(), picture->Height()), picture);
            ADescriptor->FBitmap->Canvas()->Draw(r.left, r.top, &thumbnail);
        }
    } else if (item && ADescriptor && ADescriptor->FBitmap && FDrawing == arCategoryRow) {
        const int index = item->GetImageIndex();
        if (FSmallImages && index >= 0 && index < FSmallImages->Count()) {
            FSmallImages->Draw(ADescriptor->FBitmap->Canvas(), r.left, r.top, index,
                               !AState.Contains(sfSelected));
        }
    } else {
        MubStandardListItemView::DrawThumb(AItem, ADescriptor, AState);
    }
    if (OnDrawOverlayIcon) {
        OnDrawOverlayIcon(this, AItem, ADescriptor);
    }
}

void ExtendedListItemView::DrawTextFormatted(TCanvas* ACanvas, TRect R, const UnicodeString& AText,
                                             TTextFormat AFormat)
{
    AFormat << tfSingleLine << tfNoClip << tfNoPrefix;
    ACanvas->TextRect(R, AText, AFormat);
}

void ExtendedListItemView::DrawTextW(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState)
{
    auto* item = dynamic_cast<ExtendedListItem*>(AItem);
    if (!item || !ADescriptor || !ADescriptor->FBitmap || FDrawing == arNone || FDrawing == arThumbOnly) {
        MubStandardListItemView::DrawTextW(AItem, ADescriptor, AState);
        return;
    }
    TCanvas* canvas = ADescriptor->FBitmap->Canvas();
    SavedFont saved(canvas);
    if (!FUseDefaultFont) {
        canvas->Font()->Assign(FFont.get());
    }
    const TBrushStyle brush = canvas->Brush()->Style();
    canvas->Brush()->SetStyle(bsClear);
    const TRect r = ADescriptor->GetDrawRect();
    switch (FDrawing) {
    case arFramedTile:
    case arMediaTile:
        if (FUseDefaultFont) {
            canvas->Font()->SetSize(FStyle == elsGeneral ? 8 : 13);
        }
        DrawTextFormatted(canvas, r, REZOVUZI::ClipString(item->GetCaption(), canvas, r.Width()),
                          TTextFormat() << tfCenter << tfVerticalCenter);
        break;
    case arPairsRow:
        DrawPairsText(item, canvas, r);
        break;
    case arCategoryRow:
        DrawCategoryText(item, canvas, r, AState);
        break;
    default:
        break;
    }
    canvas->Brush()->SetStyle(brush);
}

void ExtendedListItemView::DrawPairsText(ExtendedListItem* AItem, TCanvas* ACanvas, TRect R)
{
    const PairMetrics m = MeasurePairs(AItem, ACanvas);
    R.top += (R.Height() - m.total) / 2;
    {
        SavedFont saved(ACanvas);
        SetCaptionFont(ACanvas);
        DrawTextFormatted(ACanvas, R, REZOVUZI::ClipString(AItem->GetCaption(), ACanvas, R.Width()),
                          TTextFormat());
    }
    R.top += m.captionHeight + 4;
    TStringList* sub = AItem->GetSubItems();
    const int pairs = PairCount(AItem);
    const int gap = FStyle == elsMultiTrim ? 3 : 5;
    for (int i = 0; i < pairs; ++i) {
        const UnicodeString name = sub->Strings(2 * i);
        const UnicodeString value = sub->Strings(2 * i + 1);
        const int band = ACanvas->TextHeight(NameOrStandIn(name) + value);
        DrawTextFormatted(ACanvas, TRect(R.left, R.top, R.right, R.top + band), name, TTextFormat());
        const TRect valueRect(R.left + m.nameWidth + gap, R.top, R.right, R.top + band);
        DrawTextFormatted(ACanvas, valueRect, REZOVUZI::ClipString(value, ACanvas, valueRect.Width()),
                          TTextFormat());
        R.top += band + (i + 1 < pairs ? 2 : 0);
    }
}

void ExtendedListItemView::DrawCategoryText(ExtendedListItem* AItem, TCanvas* ACanvas, TRect R,
                                            MubItemStateFlags AState)
{
    auto* stack = dynamic_cast<MubStackView*>(GetView());
    MubColumns* columns = stack && stack->GetUseColumns() ? stack->GetColumns() : nullptr;
    if (columns && columns->GetCount() == 0) {
        columns = nullptr;
    }
    TTextFormat format = TTextFormat() << tfVerticalCenter;
    int h = 0;
    if (columns) {
        h = columns->GetDeviderInterval() / 2;
        const int icon = FSmallImages ? FSmallImages->Width() + 6 : 0;
        R.right = R.left + columns->GetItem(0)->GetWidth() - 3 - icon - h;
        if (columns->GetItem(0)->GetAlignment() == taRightJustify) {
            format << tfRight;
        } else if (columns->GetItem(0)->GetAlignment() == taCenter) {
            format << tfCenter;
        }
    }
    {
        SavedFont saved(ACanvas);
        if (AState.Contains(sfSelected)) {
            ACanvas->Font()->SetStyle(ACanvas->Font()->Style() << fsBold);
        }
        DrawTextFormatted(ACanvas, R, REZOVUZI::ClipString(AItem->GetCaption(), ACanvas, R.Width()), format);
    }
    TStringList* sub = AItem->GetSubItems();
    if (!columns || sub->Count() == 0) {
        return;
    }
    TRect band = R;
    bool first = true;
    for (int k = 0; k <= columns->GetCount() - 2; ++k) {
        MubColumn* next = columns->GetItem(k + 1);
        if (!next->GetVisible()) {
            continue;
        }
        if (first) {
            band.left = R.right + h;
            first = false;
        } else {
            band.left += columns->GetItem(k)->GetWidth();
        }
        band.right = band.left + next->GetWidth();
        if (k < sub->Count()) {
            TTextFormat f = TTextFormat() << tfVerticalCenter;
            if (next->GetAlignment() == taRightJustify) {
                f << tfRight;
            } else if (next->GetAlignment() == taCenter) {
                f << tfCenter;
            }
            const TRect textRect(band.left + h, band.top, band.right - h, band.bottom);
            DrawTextFormatted(ACanvas, textRect,
                              REZOVUZI::ClipString(sub->Strings(k), ACanvas, textRect.Width()), f);
        }
    }
}
