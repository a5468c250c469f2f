#include "widgets/itemview/Mubskinutils.h"

#include "foundation/DrawingHelpers.h"
#include "platform/skin/SkinImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One piece from (sx, sy, sw, sh) of R into (dx, dy, dw, dh) of D; empty pieces draw nothing.
struct PieceBlender
{
    HDC source;
    const TRect& r;
    HDC dest;
    const TRect& d;
    BLENDFUNCTION blend;

    void operator()(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const
    {
        if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) {
            return;
        }
        AlphaBlend(dest, d.left + dx, d.top + dy, dw, dh, source, r.left + sx, r.top + sy, sw, sh, blend);
    }
};

bool CutFits(const TPoint& LT, const TPoint& RB, int width, int height)
{
    return RB.x != LT.x && RB.y != LT.y && width >= RB.x && height >= RB.y && RB.x >= LT.x && RB.y >= LT.y;
}

BLENDFUNCTION Blend(uint8_t constantAlpha, uint8_t alphaFormat)
{
    return BLENDFUNCTION{AC_SRC_OVER, 0, constantAlpha, alphaFormat};
}

// The client area of a draw rectangle D whose skin rectangle R has the client rectangle cl.
TRect ClientInDraw(const TRect& D, const TRect& R, const TRect& cl)
{
    return TRect(D.left + cl.left, D.top + cl.top, D.right - (R.Width() - cl.right),
                 D.bottom - (R.Height() - cl.bottom));
}

} // namespace

void MubCreateSkinImage(HDC ASourceDC, const TRect& R, const TPoint& LT, const TPoint& RB, HDC ADestDC,
                        const TRect& D, BLENDFUNCTION ABlend)
{
    const TPoint newRB(RB.x + D.Width() - R.Width(), RB.y + D.Height() - R.Height());
    MubCreateSkinImage(ASourceDC, R, LT, RB, ADestDC, D, LT, newRB, true, true, true, true, true, true, 0,
                       ABlend);
}

void MubCreateSkinImage(HDC ASourceDC, const TRect& R, const TPoint& LT, const TPoint& RB, HDC ADestDC,
                        const TRect& D, const TPoint& NewLT, const TPoint& NewRB, bool ADrawClient,
                        bool ALeftStretch, bool ATopStretch, bool ARightStretch, bool ABottomStretch,
                        bool AClientStretch, int AStretchType, BLENDFUNCTION ABlend)
{
    const int W = R.Width(), H = R.Height();
    const int W2 = D.Width(), H2 = D.Height();
    if (!CutFits(LT, RB, W, H) || !CutFits(NewLT, NewRB, W2, H2)) {
        return;
    }
    const PieceBlender put{ASourceDC, R, ADestDC, D, ABlend};
    const int w = RB.x - LT.x, h = RB.y - LT.y;
    const int w2 = NewRB.x - NewLT.x, h2 = NewRB.y - NewLT.y;

    // Copies of a band of the source middle, h (or w) long, down (or along) the target middle,
    // the last one cut to end at the middle's end.
    auto repeatDown = [&](int dx, int dw, int sx, int sw) {
        for (int i = 0; i <= h2 / h; ++i) {
            const int y = NewLT.y + i * h;
            const int ch = std::min(h, NewRB.y - y);
            put(dx, y, dw, ch, sx, LT.y, sw, ch);
        }
    };
    auto repeatRight = [&](int dy, int dh, int sy, int sh) {
        for (int i = 0; i <= w2 / w; ++i) {
            const int x = NewLT.x + i * w;
            const int cw = std::min(w, NewRB.x - x);
            put(x, dy, cw, dh, LT.x, sy, cw, sh);
        }
    };

    // Left and right edges, top and bottom edges.
    if (ALeftStretch) {
        put(0, NewLT.y, NewLT.x, h2, 0, LT.y, LT.x, h);
    } else {
        repeatDown(0, NewLT.x, 0, LT.x);
    }
    if (ATopStretch) {
        put(NewLT.x, 0, w2, NewLT.y, LT.x, 0, w, LT.y);
    } else {
        repeatRight(0, NewLT.y, 0, LT.y);
    }
    if (ARightStretch) {
        put(NewRB.x, NewLT.y, W2 - NewRB.x, h2, RB.x, LT.y, W - RB.x, h);
    } else {
        repeatDown(NewRB.x, W2 - NewRB.x, RB.x, W - RB.x);
    }
    if (ABottomStretch) {
        put(NewLT.x, NewRB.y, w2, H2 - NewRB.y, LT.x, RB.y, w, H - RB.y);
    } else {
        repeatRight(NewRB.y, H2 - NewRB.y, RB.y, H - RB.y);
    }

    // The corners at their own size.
    put(0, 0, LT.x, LT.y, 0, 0, LT.x, LT.y);
    put(NewRB.x, 0, W - RB.x, LT.y, RB.x, 0, W - RB.x, LT.y);
    put(0, NewRB.y, LT.x, H - RB.y, 0, RB.y, LT.x, H - RB.y);
    put(NewRB.x, NewRB.y, W - RB.x, H - RB.y, RB.x, RB.y, W - RB.x, H - RB.y);

    if (!ADrawClient) {
        return;
    }
    if (!AClientStretch) {
        for (int i = 0; i <= w2 / w; ++i) {
            const int x = NewLT.x + i * w;
            const int cw = std::min(w, NewRB.x - x);
            for (int j = 0; j <= h2 / h; ++j) {
                const int y = NewLT.y + j * h;
                const int ch = std::min(h, NewRB.y - y);
                put(x, y, cw, ch, LT.x, LT.y, cw, ch);
            }
        }
        return;
    }
    switch (AStretchType) {
    case 0:
        put(NewLT.x, NewLT.y, w2, h2, LT.x, LT.y, w, h);
        break;
    case 1:
        repeatRight(NewLT.y, h2, LT.y, h);
        break;
    case 2:
        repeatDown(NewLT.x, w2, LT.x, w);
        break;
    default:
        break;
    }
}

void MubDrawSkinRect(TBitmap* ASource, TBitmap* ATarget, const TRect& D, const TRect& R, const TPoint& LT,
                     const TPoint& RB)
{
    MubDrawSkinRect(ASource, ATarget, D, R, TRect(LT, RB), LT, TPoint(RB.x, LT.y), TPoint(LT.x, RB.y), RB,
                    true);
}

void MubDrawSkinRect(TBitmap* ASource, TBitmap* ATarget, const TRect& D, const TRect& R, const TRect& AClient,
                     const TPoint& LT, const TPoint& RT, const TPoint& LB, const TPoint& RB, bool ADrawClient)
{
    if (!ASource || !ATarget || D.IsEmpty() || AClient.IsEmpty() || R.IsEmpty() ||
        !MubCheckSkinRectParam(R, AClient, LT, RT, LB, RB)) {
        return;
    }
    const int dw = D.Width() - R.Width();
    const int dh = D.Height() - R.Height();
    const TPoint newRT(RT.x + dw, RT.y);
    const TPoint newLB(LB.x, LB.y + dh);
    const TPoint newRB(RB.x + dw, RB.y + dh);
    const TRect newClient(AClient.left, AClient.top, AClient.right + dw, AClient.bottom + dh);
    TBitmap image;
    if (CreateSkinImage(LT, RT, LB, RB, AClient, LT, newRT, newLB, newRB, newClient, &image, ASource, R,
                        D.Width(), D.Height(), ADrawClient, true, true, true, true, true, spstFull)) {
        ATarget->Canvas()->Draw(D.left, D.top, &image);
    }
}

bool MubCheckSkinRectParam(const TRect& R, const TRect& AClient, const TPoint& LT, const TPoint& RT,
                           const TPoint& LB, const TPoint& RB)
{
    return CheckCorrectSkinRectParam(R, AClient, LT, RT, LB, RB);
}

void MubDrawPlainSelection(TCanvas* ACanvas, const TRect& R)
{
    if (!ACanvas || R.Width() < 4 || R.Height() < 4) {
        return;
    }
    const TBrushStyle style = ACanvas->Brush()->Style();
    const TColor color = ACanvas->Brush()->Color();
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(clHighlight);
    ACanvas->FrameRect(R);
    ACanvas->FrameRect(TRect(R.left + 1, R.top + 1, R.right - 1, R.bottom - 1));
    ACanvas->Brush()->SetColor(color);
    ACanvas->Brush()->SetStyle(style);
}

void MubScaleRgbByAlpha(TBitmap* ABitmap)
{
    if (!ABitmap || ABitmap->Empty() || ABitmap->Width() <= 0 || ABitmap->Height() <= 0) {
        return;
    }
    const int width = ABitmap->Width();
    const int height = ABitmap->Height();
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    HDC dc = ABitmap->Canvas()->Handle();
    HBITMAP handle = ABitmap->Handle();
    if (GetDIBits(dc, handle, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) == 0) {
        return;
    }
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        pixels[i] = static_cast<uint8_t>((pixels[i] * a) >> 8);
        pixels[i + 1] = static_cast<uint8_t>((pixels[i + 1] * a) >> 8);
        pixels[i + 2] = static_cast<uint8_t>((pixels[i + 2] * a) >> 8);
    }
    SetDIBits(dc, handle, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
}

// ---- MubSkinPainter ----

MubSkinPainter::MubSkinPainter() = default;

MubSkinPainter::~MubSkinPainter() = default;

void MubSkinPainter::DropCache()
{
    FCache.reset();
}

bool MubSkinPainter::DrawSkinRect(MubDrawDescriptor* ADescriptor, TRect* AClient)
{
    if (!ADescriptor || !ADescriptor->FBitmap || !FSkinData || !FSkinEntry) {
        return false;
    }
    const TRect D = ADescriptor->GetDrawRect();
    const TRect R = GetSkinRect();
    const TRect cl = GetClRect();
    if (D.Width() <= 0 || D.Height() <= 0 || R.Width() <= 0 || R.Height() <= 0 || cl.Width() <= 0 ||
        cl.Height() <= 0) {
        return false;
    }
    HDC rgbaDC = FRgbaMode && FSkinEntry->RgbaSupport ? FSkinEntry->GetRgbaHdc(FSkinData) : nullptr;
    TBitmap* picture = rgbaDC ? nullptr : FSkinData->Picture(FSkinEntry->PictureIndex);
    if (!rgbaDC && !picture) {
        // No picture to draw from: the caller draws its own fallback.
        return false;
    }
    const TPoint LT(cl.left, cl.top);
    const TPoint RB(cl.right, cl.bottom);
    const TRect client = ClientInDraw(D, R, cl);
    TBitmap* target = ADescriptor->FBitmap;
    const BLENDFUNCTION blend = Blend(FBlendConstantAlpha, FBlendAlphaFormat);

    auto excludeClient = [&] {
        if (!FDrawClient) {
            ADescriptor->PushState();
            ExcludeClipRect(target->Canvas()->Handle(), client.left, client.top, client.right, client.bottom);
        }
    };
    auto restoreClip = [&] {
        if (!FDrawClient) {
            SelectClipRgn(target->Canvas()->Handle(), nullptr);
            ADescriptor->PopState();
        }
    };

    if (FCaching) {
        if (!FCache) {
            FCache = std::make_unique<TBitmap>();
            // The RGBA path keeps the premultiplied alpha in the cache's fourth byte.
            FCache->SetPixelFormat(pf32bit);
        }
        if (FCache->Width() != D.Width() || FCache->Height() != D.Height()) {
            FCache->SetSize(D.Width(), D.Height());
            const TRect whole(0, 0, D.Width(), D.Height());
            if (rgbaDC) {
                MubCreateSkinImage(rgbaDC, R, LT, RB, FCache->Canvas()->Handle(), whole, Blend(255, 0));
            } else {
                MubDrawSkinRect(picture, FCache.get(), whole, R, LT, RB);
            }
        }
        excludeClient();
        if (rgbaDC) {
            AlphaBlend(target->Canvas()->Handle(), D.left, D.top, D.Width(), D.Height(),
                       FCache->Canvas()->Handle(), 0, 0, D.Width(), D.Height(), blend);
        } else {
            target->Canvas()->Draw(D.left, D.top, FCache.get());
        }
        restoreClip();
    } else {
        excludeClient();
        if (rgbaDC) {
            const TPoint newRB(RB.x + D.Width() - R.Width(), RB.y + D.Height() - R.Height());
            MubCreateSkinImage(rgbaDC, R, LT, RB, target->Canvas()->Handle(), D, LT, newRB, FDrawClient, true,
                               true, true, true, true, 0, blend);
        } else {
            MubDrawSkinRect(picture, target, D, R, cl, LT, TPoint(RB.x, LT.y), TPoint(LT.x, RB.y), RB,
                            FDrawClient);
        }
        restoreClip();
    }
    if (AClient) {
        *AClient = client;
    }
    return true;
}

void MubSkinPainter::ChangeSkinData()
{
    FSkinEntry = nullptr;
    if (FSkinData && !FSkinDataName.IsEmpty()) {
        const int index = FSkinData->GetControlIndex(FSkinDataName);
        if (index >= 0) {
            FSkinEntry = dynamic_cast<MubSkinData*>(FSkinData->Objects(index));
        }
    }
    DropCache();
}

TRect MubSkinPainter::ClientToDrawRect(const TRect& AClient)
{
    if (!FSkinEntry || FRectName.IsEmpty()) {
        return TRect();
    }
    const TRect R = GetSkinRect();
    const TRect cl = GetClRect();
    return TRect(AClient.left - cl.left, AClient.top - cl.top, AClient.right + (R.Width() - cl.right),
                 AClient.bottom + (R.Height() - cl.bottom));
}

void MubSkinPainter::SetSkinData(TspSkinData* Value)
{
    if (FSkinData != Value) {
        FSkinData = Value;
        ChangeSkinData();
    }
}

void MubSkinPainter::SetSkinDataName(const UnicodeString& Value)
{
    if (FSkinDataName != Value) {
        FSkinDataName = Value;
        ChangeSkinData();
    }
}

TRect MubSkinPainter::GetSkinRect()
{
    if (!FSkinEntry || FRectName.IsEmpty()) {
        return TRect();
    }
    return FSkinEntry->GetRect(FRectName);
}

TRect MubSkinPainter::GetClRect()
{
    if (!FSkinEntry || FRectName.IsEmpty()) {
        return TRect();
    }
    return FSkinEntry->GetRect(FRectName + u".Client");
}

TSize MubSkinPainter::GetSkinRectBounds()
{
    const TRect r = GetSkinRect();
    TSize size;
    size.cx = r.Width();
    size.cy = r.Height();
    return size;
}

void MubSkinPainter::SetRectName(const UnicodeString& Value)
{
    if (FRectName != Value) {
        FRectName = Value;
        DropCache();
    }
}

void MubSkinPainter::SetDrawClientEnabled(bool Value)
{
    if (FDrawClient != Value) {
        FDrawClient = Value;
        DropCache();
    }
}

void MubSkinPainter::SetCachingEnabled(bool Value)
{
    if (FCaching != Value) {
        FCaching = Value;
        if (!FCaching) {
            DropCache();
        }
    }
}

void MubSkinPainter::SetRgbaModeEnabled(bool Value)
{
    if (FRgbaMode != Value) {
        FRgbaMode = Value;
        DropCache();
    }
}

void MubSkinPainter::SetBlendAlphaFormat(uint8_t Value)
{
    if (FBlendAlphaFormat != Value) {
        FBlendAlphaFormat = Value;
        if (FRgbaMode) {
            DropCache();
        }
    }
}

void MubSkinPainter::SetBlendConstantAlpha(uint8_t Value)
{
    if (FBlendConstantAlpha != Value) {
        FBlendConstantAlpha = Value;
        if (FRgbaMode) {
            DropCache();
        }
    }
}

// ---- MubLayoutSkinPainter ----

MubLayoutSkinPainter::MubLayoutSkinPainter() = default;

MubLayoutSkinPainter::~MubLayoutSkinPainter() = default;

void MubLayoutSkinPainter::ChangeSkinData()
{
    for (auto& painter : FPainters) {
        painter->ChangeSkinData();
    }
}

bool MubLayoutSkinPainter::BeginLayout(const UnicodeString& APrefix, MubDrawDescriptor* ADescriptor)
{
    if (FInLayout || !ADescriptor) {
        return false;
    }
    FInLayout = true;
    FDescriptor = ADescriptor;
    layoutRect_ = ADescriptor->GetDrawRect();
    FCurrentRect = layoutRect_;
    FLastRect = TRect();
    FLastClientRect = TRect();
    FNextPainter = 0;
    FSavedRects.clear();
    FPrefix = APrefix;
    FDrewFromSkin = false;
    return true;
}

bool MubLayoutSkinPainter::EndLayout()
{
    if (!FInLayout) {
        return false;
    }
    DrawLayoutRect(FCurrentRect);
    FInLayout = false;
    const size_t used = static_cast<size_t>(std::max(FNextPainter, 0));
    if (FPainters.size() > used) {
        FPainters.resize(used);
    }
    FDescriptor = nullptr;
    return true;
}

bool MubLayoutSkinPainter::BeginBand(int n, SavedKind AKind)
{
    if (!FInLayout || FCurrentRect.Width() <= 0 || FCurrentRect.Height() <= 0) {
        return false;
    }
    const TRect cur = FCurrentRect;
    const bool row = AKind == skRow;
    const int length = row ? cur.Height() : cur.Width();
    const int c = std::min(length, n < 0 ? -n : n);
    TRect band = cur;
    TRect rest;
    if (n >= 1) {
        if (row) {
            band.bottom = cur.top + c;
            rest = TRect(cur.left, band.bottom, cur.right, cur.bottom);
        } else {
            band.right = cur.left + c;
            rest = TRect(band.right, cur.top, cur.right, cur.bottom);
        }
    } else if (n < 0) {
        if (row) {
            band.top = cur.bottom - c;
            rest = TRect(cur.left, cur.top, cur.right, band.top);
        } else {
            band.left = cur.right - c;
            rest = TRect(cur.left, cur.top, band.left, cur.bottom);
        }
    }
    FSavedRects.push_back(SavedRect{rest, AKind});
    FCurrentRect = band;
    return true;
}

bool MubLayoutSkinPainter::EndBand(SavedKind AKind)
{
    if (!FInLayout || FSavedRects.empty() || FSavedRects.back().Kind != AKind) {
        return false;
    }
    DrawLayoutRect(FCurrentRect);
    FCurrentRect = FSavedRects.back().Rest;
    FSavedRects.pop_back();
    return true;
}

bool MubLayoutSkinPainter::BeginRowAbs(int n)
{
    return BeginBand(n, skRow);
}

bool MubLayoutSkinPainter::BeginRowRel(double f)
{
    return FInLayout && BeginBand(static_cast<int>(f * layoutRect_.Height()), skRow);
}

bool MubLayoutSkinPainter::EndRow()
{
    return EndBand(skRow);
}

bool MubLayoutSkinPainter::BeginColumnAbs(int n)
{
    return BeginBand(n, skColumn);
}

bool MubLayoutSkinPainter::BeginColumnRel(double f)
{
    return FInLayout && BeginBand(static_cast<int>(f * layoutRect_.Width()), skColumn);
}

bool MubLayoutSkinPainter::EndColumn()
{
    return EndBand(skColumn);
}

bool MubLayoutSkinPainter::SplitAbs(int n)
{
    if (!FInLayout || FCurrentRect.Width() < 1 || FCurrentRect.Height() < 1 || n == 0 ||
        FSavedRects.empty()) {
        return false;
    }
    const TRect cur = FCurrentRect;
    TRect piece = cur;
    TRect rest = cur;
    if (FSavedRects.back().Kind == skColumn) {
        const int c = std::min(cur.Height(), n < 0 ? -n : n);
        if (n >= 1) {
            piece.bottom = rest.top = cur.top + c;
        } else {
            piece.top = rest.bottom = cur.bottom - c;
        }
    } else {
        const int c = std::min(cur.Width(), n < 0 ? -n : n);
        if (n >= 1) {
            piece.right = rest.left = cur.left + c;
        } else {
            piece.left = rest.right = cur.right - c;
        }
    }
    DrawLayoutRect(piece);
    FCurrentRect = rest;
    return true;
}

bool MubLayoutSkinPainter::SplitRel(double f)
{
    if (!FInLayout || f == 0 || FSavedRects.empty()) {
        return false;
    }
    const bool column = FSavedRects.back().Kind == skColumn;
    const int n = static_cast<int>(f * (column ? layoutRect_.Height() : layoutRect_.Width()));
    return SplitAbs(n);
}

void MubLayoutSkinPainter::ChangePrefix(const UnicodeString& APrefix)
{
    FPrefix = APrefix;
}

void MubLayoutSkinPainter::SetSkinData(TspSkinData* Value)
{
    if (FSkinData != Value) {
        FSkinData = Value;
        for (auto& painter : FPainters) {
            painter->SetSkinData(Value);
        }
    }
}

void MubLayoutSkinPainter::SetSkinDataName(const UnicodeString& Value)
{
    if (FSkinDataName != Value) {
        FSkinDataName = Value;
        for (auto& painter : FPainters) {
            painter->SetSkinDataName(Value);
        }
    }
}

bool MubLayoutSkinPainter::DrawLayoutRect(const TRect& P)
{
    const UnicodeString prefix = FPrefix.Trim();
    if (!FDescriptor || FCurrentRect.Width() == 0 || FCurrentRect.Height() == 0 || prefix.IsEmpty()) {
        return false;
    }
    const size_t index = static_cast<size_t>(FNextPainter);
    if (index >= FPainters.size()) {
        auto painter = std::make_unique<MubSkinPainter>();
        painter->SetSkinData(FSkinData);
        painter->SetSkinDataName(FSkinDataName);
        painter->SetCachingEnabled(true);
        FPainters.push_back(std::move(painter));
    }
    const TRect& L = layoutRect_;
    const bool atLeft = P.left == L.left, atRight = P.right == L.right;
    const bool atTop = P.top == L.top, atBottom = P.bottom == L.bottom;
    UnicodeString suffix;
    if (!(atLeft && atRight)) {
        suffix += atLeft ? u"L" : (atRight ? u"R" : u"C");
    }
    if (atTop && !atBottom) {
        suffix += u"T";
    } else if (!atTop && !atBottom) {
        suffix += u"M";
    } else if (atBottom && !atTop) {
        suffix += u"B";
    }
    if (suffix.IsEmpty()) {
        suffix = u"Solid";
    }
    UnicodeString name = prefix;
    if (name[name.Length()] != u'.') {
        name += u".";
    }
    name += suffix;

    MubSkinPainter* painter = FPainters[index].get();
    painter->SetRectName(name);
    painter->SetRgbaModeEnabled(RgbaMode);
    painter->SetBlendAlphaFormat(BlendAlphaFormat);
    painter->SetBlendConstantAlpha(BlendConstantAlpha);
    FLastRect = P;
    FDescriptor->PushState();
    FDescriptor->GetDrawRect() = P;
    if (painter->DrawSkinRect(FDescriptor, &FLastClientRect)) {
        FDrewFromSkin = true;
    } else {
        FLastClientRect = P;
    }
    FDescriptor->PopState();
    ++FNextPainter;
    return true;
}
