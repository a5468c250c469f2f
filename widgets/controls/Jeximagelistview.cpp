/*
 * Draws list items as picture cells: a state background, a fitted thumbnail and a caption.
 * RebuildItemImages splits the item size into an image and a text area, paints the skin's state
 * cells into strips and marks the thumbnails stale; it runs again when the item size, the caption
 * switch or the skin changes. DrawItem then copies the matching cell, remakes a stale thumbnail on
 * demand and places it with ThumbnailRect. Areas are stored relative to the item's top left
 * corner, so drawing shifts them by the item's rectangle.
 */
#include "widgets/controls/Jeximagelistview.h"

#include "foundation/DrawingHelpers.h"
#include "foundation/StringHelpers.h"
#include "foundation/TJEXThumbnailBrowserData.h"

#include <algorithm>
#include <cmath>

// ---- TJEXImageListItem -------------------------------------------------------------------------

TJEXImageListItem::TJEXImageListItem(TJEXListViewer* AOwner, bool ACanResizeImage)
    : TJEXListItem(AOwner), FCanResizeImage(ACanResizeImage)
{
}

TJEXImageListItem::~TJEXImageListItem() = default;

void TJEXImageListItem::SetCanResizeImage(bool Value)
{
    // Switching back on does not bring the freed source back; a new one has to be set before a
    // thumbnail can be made again.
    FCanResizeImage = Value;
    if (!Value) {
        SourceImage.reset();
    }
}

// The box side that limits the fit is taken whole and the other follows the aspect. A 400 x 300
// source in a 100 x 100 box has r = 0.75, so the result is 100 x 75. The size tests compare
// dimensions alone, so a new source that fits to the same size needs Force.
void TJEXImageListItem::MakeThumbnail(int BoxWidth, int BoxHeight, int MinSize, bool Force)
{
    // Cleared before the early returns, so an item without a usable source is not tried again on
    // each paint.
    ThumbnailStale = false;
    Gdiplus::Bitmap* cached = Storage.GetImage();
    auto isSize = [&](int w, int h) {
        return cached && static_cast<int>(cached->GetWidth()) == w &&
               static_cast<int>(cached->GetHeight()) == h;
    };
    if (!Force && isSize(BoxWidth, BoxHeight)) {
        return;
    }
    if (!SourceImage || BoxWidth <= 0 || BoxHeight <= 0) {
        Storage.SetImage(nullptr);
        return;
    }
    const int sw = static_cast<int>(SourceImage->GetWidth());
    const int sh = static_cast<int>(SourceImage->GetHeight());
    if (sw <= 0 || sh <= 0) {
        Storage.SetImage(nullptr);
        return;
    }
    const double r = static_cast<double>(sh) / sw;
    int w, h;
    if (static_cast<double>(BoxHeight) / BoxWidth >= r) {
        w = BoxWidth;
        h = static_cast<int>(std::trunc(BoxWidth * r));
        // The minimum wins over the aspect: a 1000 x 50 source in a 100 x 100 box gives h = 5,
        // which MinSize 20 raises to 20.
        if (BoxHeight >= MinSize && h < MinSize) {
            h = MinSize;
        }
    } else {
        h = BoxHeight;
        w = static_cast<int>(std::trunc(BoxHeight / r));
        if (BoxWidth >= MinSize && w < MinSize) {
            w = MinSize;
        }
    }
    if (!Force && isSize(w, h)) {
        return;
    }
    // A source smaller than the fit on both sides keeps its own size: 40 x 30 in a 100 x 100 box
    // stays 40 x 30 instead of growing to 100 x 75.
    if (sw < w && sh < h) {
        w = sw;
        h = sh;
    }
    // Truncation can bring a side to 0 when MinSize is 0: a 1000 x 5 source in a 100 x 100 box
    // gives h = 0.5, cut to 0.
    if (w <= 0 || h <= 0) {
        Storage.SetImage(nullptr);
        return;
    }
    auto* thumbnail = new Gdiplus::Bitmap(w, h, Gdiplus::PixelFormat32bppARGB);
    {
        // The inner block ends the Graphics before the holder gets the bitmap, since GDI+ keeps a
        // bitmap busy while a Graphics draws on it.
        Gdiplus::Graphics graphics(thumbnail);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
        graphics.DrawImage(SourceImage.get(), 0, 0, w, h);
    }
    Storage.SetImage(thumbnail);
}

// ---- TJEXImageListView -------------------------------------------------------------------------

TJEXImageListView::TJEXImageListView(TComponent* AOwner) : TJEXListViewer(AOwner)
{
    SetSkinDataName(u"JEXThumbnailItems");
    // Calls to ItemSizeChanged during the base constructor cannot reach this class's override, so
    // the first split is computed here.
    RebuildItemImages();
}

TJEXImageListView::~TJEXImageListView()
{
    // Has to happen here, while the items still exist: the base destructor deletes them after this
    // class's part is gone.
    for (int i = 0; i < Count(); ++i) {
        if (auto* item = dynamic_cast<TJEXImageListItem*>(Item(i))) {
            item->Storage.SetStorage(nullptr);
        }
    }
}

TJEXListItem* TJEXImageListView::CreateItem()
{
    // The item starts with the view's current setting; later changes are passed on by
    // SetCanResizeImage.
    return new TJEXImageListItem(this, FCanResizeImage);
}

void TJEXImageListView::SetShowCaption(bool Value)
{
    if (Value == FShowCaption) {
        return;
    }
    FShowCaption = Value;
    // The item size is the same, but the split between image and text area depends on the caption,
    // so the areas, strips and thumbnails must be redone.
    ItemSizeChanged();
    Invalidate();
}

void TJEXImageListView::SetCanResizeImage(bool Value)
{
    if (Value == FCanResizeImage) {
        return;
    }
    FCanResizeImage = Value;
    for (int i = 0; i < Count(); ++i) {
        if (auto* item = dynamic_cast<TJEXImageListItem*>(Item(i))) {
            item->SetCanResizeImage(Value);
        }
    }
}

void TJEXImageListView::ItemNotify(TJEXListItem* AItem, int Kind, int& A, int& B)
{
    switch (Kind) {
    case 1:
        // The area is still empty if the last rebuild met a zero item size and returned early, so
        // it is computed on demand.
        if (FImageArea.Width() <= 0 || FImageArea.Height() <= 0) {
            RebuildItemImages();
        }
        A = FImageArea.Width();
        B = FImageArea.Height();
        break;
    case 10:
        ChangeSkinData();
        break;
    case 11:
        A = MinImageSize;
        break;
    default:
        TJEXListViewer::ItemNotify(AItem, Kind, A, B);
        break;
    }
}

void TJEXImageListView::ChangeSkinData()
{
    TJEXListViewer::ChangeSkinData();
    // Dropped before the rebuild, which returns early at a zero item size and would otherwise
    // leave a pointer into the previous skin. The rebuild is needed even after the base call,
    // because a relayout reports a changed item size and not a changed skin.
    FBrowserData = nullptr;
    RebuildItemImages();
}

void TJEXImageListView::RebuildItemImages()
{
    FItemStrip.reset();
    const int W = ItemWidth();
    const int H = ItemHeight();
    if (W == 0 || H == 0) {
        return;
    }
    TJEXThumbnailBrowserData* data = Skinned() ? BrowserData() : nullptr;
    if (!data) {
        FBrowserData = nullptr;
        if (FShowCaption) {
            // The caption row is one text line high: with H = 120 and t = 16 the image area spans
            // 0 to 104 and the text area 104 to 120.
            const int t = Canvas()->TextHeight(u"Qtryq");
            FImageArea = TRect(0, 0, W, H - t);
            FTextArea = TRect(0, H - t, W, H);
        } else {
            FImageArea = TRect(0, 0, W, H);
            FTextArea = TRect(0, 0, 0, 0);
        }
    } else {
        FBrowserData = data;
        FItemStrip = std::make_unique<TBitmap>(3 * W, H);
        // On failure the areas keep their earlier values and DrawItem has no view strip to copy.
        if (!BuildItemImages(data, FItemStrip.get(), FImageArea, FTextArea)) {
            FItemStrip.reset();
        }
    }
    for (int i = 0; i < Count(); ++i) {
        auto* item = dynamic_cast<TJEXImageListItem*>(Item(i));
        if (!item) {
            continue;
        }
        // The image area may have changed. The costly scaling waits until DrawItem reaches the
        // item.
        item->ThumbnailStale = true;
        item->FOwnStrip.reset();
        if (item->SkinName.IsEmpty() || !FBrowserData || !SkinData()) {
            continue;
        }
        // A name that is unknown or belongs to another kind of control gives null here, and the
        // item falls back to the view's strip.
        if (auto* own =
                dynamic_cast<TJEXThumbnailBrowserData*>(SkinData()->GetControlByName(item->SkinName))) {
            item->FOwnStrip = std::make_unique<TBitmap>(3 * W, H);
            if (!BuildItemImages(own, item->FOwnStrip.get(), item->FOwnImageArea, item->FOwnTextArea)) {
                item->FOwnStrip.reset();
            }
        }
    }
}

bool TJEXImageListView::BuildItemImages(TJEXThumbnailBrowserData* Data, TBitmap* Strip, TRect& ImageArea,
                                        TRect& TextArea)
{
    TBitmap* picture = Data && SkinData() ? SkinData()->Picture(Data->PictureIndex) : nullptr;
    if (!picture || !Strip) {
        // ImageArea and TextArea are left untouched on this path.
        return false;
    }
    const int W = ItemWidth();
    const int H = ItemHeight();
    // Each part stretches around the corners its client points set.
    auto part = [&](int cell, const TRect& target, const TRect& element, const TPoint& lt, const TPoint& rb) {
        TRect at = target;
        at.Offset(cell * W, 0);
        DrawSkinRect(picture, Strip, at, element, lt, rb);
    };
    if (FShowCaption) {
        // Set on the view's own canvas because TextHeight measures with it and DrawItem copies
        // this font for the captions.
        TFont* font = Canvas()->Font();
        font->SetName(Data->PTFontName);
        font->SetHeight(Data->PTFontHeight);
        font->SetStyle(Data->PTFontStyle);
        font->SetColor(Data->PTFontColor);
        const int t = Canvas()->TextHeight(u"Qtryq");
        const TRect& text = Data->PTTextRect;
        // The rows the text part needs above and below the caption. A text rectangle 20 high with
        // points at y = 3 and y = 17 gives a = 6; with t = 14 and H = 120 the picture part gets
        // 100 rows and the text part 20.
        const int a = text.Height() - (Data->PTRBTPoint.y - Data->PTLTTPoint.y);
        const TRect picturePart(0, 0, W, H - a - t);
        const TRect textPart(0, H - a - t, W, H);
        part(0, picturePart, Data->PTItemRect, Data->PTLTIPoint, Data->PTRBIPoint);
        part(0, textPart, Data->PTTextRect, Data->PTLTTPoint, Data->PTRBTPoint);
        part(1, picturePart, Data->PTActiveItemRect, Data->PTLTSAPoint, Data->PTRBSAPoint);
        part(1, textPart, Data->PTActiveTextRect, Data->PTLTATPoint, Data->PTRBATPoint);
        part(2, picturePart, Data->PTSelectItemRect, Data->PTLTSIPoint, Data->PTRBSIPoint);
        part(2, textPart, Data->PTSelectTextRect, Data->PTLTSTPoint, Data->PTRBSTPoint);
        // Margins keep their skin size and do not stretch. With the numbers above the bottom is
        // 120 - (20 - 17) = 117 and the text area starts at 103, which is 3 rows into the text
        // part.
        const int textBottom = H - (text.Height() - Data->PTRBTPoint.y);
        const int textLeft =
            Data->PTTextClientRect.IsEmpty() ? Data->PTLTTPoint.x : Data->PTTextClientRect.left;
        TextArea = TRect(textLeft, textBottom - t, W - (text.Width() - Data->PTRBTPoint.x), textBottom);
        const TRect& item = Data->PTItemRect;
        ImageArea = TRect(Data->PTLTIPoint.x, Data->PTLTIPoint.y, W - (item.Width() - Data->PTRBIPoint.x),
                          TextArea.top - (item.Height() - Data->PTRBIPoint.y) - Data->PTLTTPoint.y);
    } else {
        const TRect whole(0, 0, W, H);
        part(0, whole, Data->PWIItemRect, Data->PWILTIPoint, Data->PWIRBIPoint);
        part(1, whole, Data->PWIActiveItemRect, Data->PWILTSAPoint, Data->PWIRBSAPoint);
        part(2, whole, Data->PWISelectItemRect, Data->PWILTSIPoint, Data->PWIRBSIPoint);
        const TRect& item = Data->PWIItemRect;
        TRect client = Data->PWIClientRect;
        // Without a client rectangle of its own, the entry's stretch points bound the picture.
        if (client.IsEmpty()) {
            client =
                TRect(Data->PWILTIPoint.x, Data->PWILTIPoint.y, Data->PWIRBIPoint.x, Data->PWIRBIPoint.y);
        }
        ImageArea = TRect(client.left, client.top, W - (item.Width() - client.right),
                          H - (item.Height() - client.bottom));
        TextArea = TRect(0, 0, 0, 0);
    }
    return true;
}

// Centres a thumbnail that is smaller than the area on both sides and scales any other to fit: 40
// x 20 in a 100 x 80 area lands at offset 30, 30 unscaled, while 200 x 100 becomes 100 x 50 at
// offset 0, 15.
TRect TJEXImageListView::ThumbnailRect(const TRect& Area, int ThumbWidth, int ThumbHeight) const
{
    const int aw = Area.Width();
    const int ah = Area.Height();
    if (ThumbWidth <= 0 || ThumbHeight <= 0 || aw <= 0 || ah <= 0) {
        return TRect(0, 0, 0, 0);
    }
    if (ThumbWidth < aw && ThumbHeight < ah) {
        const int left = Area.left + (aw - ThumbWidth) / 2;
        const int top = Area.top + (ah - ThumbHeight) / 2;
        return TRect(left, top, left + ThumbWidth, top + ThumbHeight);
    }
    const double r = static_cast<double>(ThumbHeight) / ThumbWidth;
    if (static_cast<double>(ah) / aw >= r) {
        int h = static_cast<int>(std::trunc(aw * r));
        // The same minimum as in MakeThumbnail, so that very flat pictures get the same height
        // from both.
        if (h < MinImageSize && ah >= MinImageSize) {
            h = MinImageSize;
        }
        const int top = Area.top + (ah - h) / 2;
        return TRect(Area.left, top, Area.right, top + h);
    }
    int w = static_cast<int>(std::trunc(ah / r));
    if (w < MinImageSize && aw >= MinImageSize) {
        w = MinImageSize;
    }
    const int left = Area.left + (aw - w) / 2;
    return TRect(left, Area.top, left + w, Area.bottom);
}

void TJEXImageListView::DrawItem(TBitmap* Bmp, TJEXListItem* AItem, const TRect& R)
{
    // Runs first because it resets FDefaultDraw and lets OnDrawItem clear it; a cleared flag means
    // the handler drew the item itself.
    TJEXListViewer::DrawItem(Bmp, AItem, R);
    auto* item = dynamic_cast<TJEXImageListItem*>(AItem);
    if (!FDefaultDraw || !item || !Bmp) {
        return;
    }
    // The skin entry can become available without a rebuild having seen it. This must come before
    // the strip pointers are read, since a rebuild replaces the strips.
    if (!FBrowserData && Skinned() && BrowserData()) {
        RebuildItemImages();
    }
    // The state cell: selected, hot or normal, from the item's own strip or the view's.
    TBitmap* strip = item->FOwnStrip ? item->FOwnStrip.get() : FItemStrip.get();
    const TRect imageArea = item->FOwnStrip ? item->FOwnImageArea : FImageArea;
    const TRect textArea = item->FOwnStrip ? item->FOwnTextArea : FTextArea;
    if (strip) {
        const int W = ItemWidth();
        // Selected wins over hot. With W = 100 a selected item copies columns 200 to 300 of the
        // strip.
        const int cell = item->Selected() ? 2 : (item->Hot ? 1 : 0);
        Bmp->Canvas()->CopyRect(TRect(R.left, R.top, R.left + W, R.top + ItemHeight()), strip->Canvas(),
                                TRect(cell * W, 0, cell * W + W, ItemHeight()));
    }
    // An item that cannot be resized keeps its old thumbnail, and ThumbnailRect scales that into
    // the new area.
    if (item->ThumbnailStale && item->CanResizeImage()) {
        item->MakeThumbnail(imageArea.Width(), imageArea.Height(), MinImageSize, false);
    }
    TRect area = imageArea;
    area.Offset(R.left, R.top);
    if (Gdiplus::Bitmap* thumbnail = item->Storage.GetImage()) {
        const TRect r = ThumbnailRect(area, static_cast<int>(thumbnail->GetWidth()),
                                      static_cast<int>(thumbnail->GetHeight()));
        if (r.Width() > 0 && r.Height() > 0) {
            Gdiplus::Graphics graphics(Bmp->Canvas()->Handle());
            graphics.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
            graphics.DrawImage(thumbnail, r.left, r.top, r.Width(), r.Height());
        }
    }
    if (FShowCaption && !item->Caption.IsEmpty()) {
        TRect text = textArea;
        text.Offset(R.left, R.top);
        TCanvas* canvas = Bmp->Canvas();
        canvas->SetFont(Canvas()->Font());
        // A clear brush keeps the text from painting a box over the state cell.
        canvas->Brush()->SetStyle(bsClear);
        const UnicodeString shown = REZOVUZI::ClipString(item->Caption, canvas, text.Width());
        canvas->TextRect(text, shown,
                         TTextFormat() << tfSingleLine << tfCenter << tfNoPrefix << tfVerticalCenter);
    }
}

void TJEXImageListView::CreateDragImage()
{
    FDragImage.reset();
    std::vector<TJEXListItem*> selected;
    // Four are enough: the vertical layout shows at most four cells and the horizontal one at most
    // three.
    for (int i = 0; i < Count() && selected.size() < 4; ++i) {
        if (Item(i)->Selected()) {
            selected.push_back(Item(i));
        }
    }
    if (selected.empty()) {
        return;
    }
    const int W = ItemWidth();
    const int H = ItemHeight();
    const int xGap = XBetweenItem();
    const int yGap = YBetweenItem();
    const int n = static_cast<int>(selected.size());
    std::vector<TPoint> at;
    int width = W, height = H;
    if (Orientation() == Vertical) {
        if (n == 1) {
            at = {TPoint(0, 0)};
        } else if (n == 2) {
            width = 2 * W + xGap;
            at = {TPoint(0, 0), TPoint(W + xGap, 0)};
        } else if (n == 3) {
            width = 2 * W + xGap;
            height = 2 * H + yGap;
            // The third cell is centred below the other two: with W = 100 and a gap of 10 it
            // starts at 55 in a picture 210 wide.
            at = {TPoint(0, 0), TPoint(W + xGap, 0), TPoint(W / 2 + xGap / 2, H + yGap)};
        } else {
            width = 2 * W + xGap;
            height = 2 * H + yGap;
            at = {TPoint(0, 0), TPoint(W + xGap, 0), TPoint(0, H + yGap), TPoint(W + xGap, H + yGap)};
        }
    } else {
        const int shown = std::min(n, 3);
        width = shown * W + (shown - 1) * xGap;
        for (int i = 0; i < shown; ++i) {
            at.push_back(TPoint(i * (W + xGap), 0));
        }
    }
    FDragImage = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics target(FDragImage.get());
    Gdiplus::ImageAttributes halfAlpha;
    // An identity matrix apart from the alpha entry, so colours stay as they are and opacity is
    // halved. The gaps between cells are never drawn and stay transparent.
    Gdiplus::ColorMatrix matrix{};
    for (int i = 0; i < 5; ++i) {
        matrix.m[i][i] = 1.0f;
    }
    matrix.m[3][3] = 0.5f;
    halfAlpha.SetColorMatrix(&matrix);
    for (size_t i = 0; i < at.size(); ++i) {
        TBitmap cell(W, H);
        cell.SetPixelFormat(pf32bit);
        // Goes through the normal item drawing at the origin, so OnDrawItem also fires for drag
        // cells.
        DrawItem(&cell, selected[i], TRect(0, 0, W, H));
        Gdiplus::Bitmap picture(cell.Handle(), nullptr);
        target.DrawImage(&picture, Gdiplus::Rect(at[i].x, at[i].y, W, H), 0, 0, W, H, Gdiplus::UnitPixel,
                         &halfAlpha);
    }
}
