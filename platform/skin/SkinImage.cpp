#include "platform/skin/SkinImage.h"

#include "platform/vcl/GraphicsQt.h"

#include <QPainter>

#include <algorithm>
#include <initializer_list>

namespace {

bool Inside(const TPoint& p, int w, int h)
{
    return p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h;
}

QRect ToQRect(const TRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// One axis of spGrowSkinParts: coordinates of the near side stay, those of the far side move with
// the far border; when the target is smaller than both fixed sides, both shrink evenly.
struct AxisMap
{
    int size, target, nearFixed, farFixed;
    int Near(int v) const
    {
        const int fixed = nearFixed + farFixed;
        if (fixed <= target) {
            return v;
        }
        return static_cast<int>(static_cast<int64_t>(v) * target / fixed);
    }
    int Far(int v) const
    {
        const int fixed = nearFixed + farFixed;
        if (fixed <= target) {
            return v + target - size;
        }
        return target - static_cast<int>(static_cast<int64_t>(size - v) * target / fixed);
    }
};

// Repeats the tile over the target from its top-left corner, cutting the last row and column.
void FillTiled(QPainter& p, const QRect& d, const QImage& tile)
{
    p.save();
    p.setBrushOrigin(d.topLeft());
    p.fillRect(d, QBrush(tile));
    p.restore();
}

void DrawPiece(QPainter& p, const QImage& src, const TspSkinImagePiece& piece)
{
    const QRect s = ToQRect(piece.Source);
    const QRect d = ToQRect(piece.Dest);
    // Tiles are made once and repeated by a brush, so a tiny tile over a large target costs no
    // more than a large one.
    switch (piece.Fill) {
    case TspPieceFill::Stretch:
        p.drawImage(d, src, s);
        break;
    case TspPieceFill::TileX:
        FillTiled(p, d,
                  src.copy(s).scaled(s.width(), d.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        break;
    case TspPieceFill::TileY:
        FillTiled(p, d,
                  src.copy(s).scaled(d.width(), s.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        break;
    case TspPieceFill::Tile:
        FillTiled(p, d, src.copy(s));
        break;
    }
}

bool AreaInPicture(const QImage& picture, const TRect& r)
{
    return !picture.isNull() && !r.IsEmpty() && r.left >= 0 && r.top >= 0 && r.right <= picture.width() &&
           r.bottom <= picture.height();
}

// The bitmap's picture when it already has the target size (drawn over), else a transparent one.
QImage TargetOf(TBitmap* b, int w, int h)
{
    if (b->Width() == w && b->Height() == h) {
        QImage image = ToQImage(b);
        if (!image.isNull()) {
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    return QImage();
}

bool ThreePart(bool horizontal, int first, int last, TBitmap* b, TBitmap* sb, const TRect& r, int aw, int ah,
               bool stretch)
{
    if (!b || !sb) {
        return false;
    }
    const int w = r.Width(), h = r.Height();
    const int length = horizontal ? w : h;
    first = std::clamp(first, 0, std::max(0, length));
    last = std::clamp(last, 0, std::max(0, length - first));
    TspSkinParts parts;
    if (horizontal) {
        parts = {TPoint(first, 0), TPoint(w - last, 0), TPoint(first, h), TPoint(w - last, h),
                 TRect(first, 0, w - last, h)};
    } else {
        parts = {TPoint(0, first), TPoint(w, first), TPoint(0, h - last), TPoint(w, h - last),
                 TRect(0, first, w, h - last)};
    }
    TspSkinStretch how;
    how.StretchType = stretch ? spstFull : horizontal ? spstHorz : spstVert;
    QImage target = TargetOf(b, aw, ah);
    if (!spCreateSkinImage(parts, spGrowSkinParts(parts, w, h, aw, ah), target, ToQImage(sb), r, aw, ah, true,
                           how)) {
        return false;
    }
    AssignQImage(b, target);
    return true;
}

} // namespace

bool spSkinPartsFit(const TspSkinParts& P, int W, int H)
{
    if (W <= 0 || H <= 0) {
        return false;
    }
    for (const TPoint& p :
         {P.LTPoint, P.RTPoint, P.LBPoint, P.RBPoint, P.ClRect.TopLeft(), P.ClRect.BottomRight()}) {
        if (!Inside(p, W, H)) {
            return false;
        }
    }
    return P.ClRect.left <= P.ClRect.right && P.ClRect.top <= P.ClRect.bottom && P.LTPoint.x <= P.RTPoint.x &&
           P.LBPoint.x <= P.RBPoint.x && P.LTPoint.y <= P.LBPoint.y && P.RTPoint.y <= P.RBPoint.y;
}

TspSkinParts spGrowSkinParts(const TspSkinParts& P, int AreaWidth, int AreaHeight, int Width, int Height)
{
    const AxisMap x{AreaWidth, Width, std::max({P.LTPoint.x, P.LBPoint.x, P.ClRect.left}),
                    AreaWidth - std::min({P.RTPoint.x, P.RBPoint.x, P.ClRect.right})};
    const AxisMap y{AreaHeight, Height, std::max({P.LTPoint.y, P.RTPoint.y, P.ClRect.top}),
                    AreaHeight - std::min({P.LBPoint.y, P.RBPoint.y, P.ClRect.bottom})};
    TspSkinParts n;
    n.LTPoint = TPoint(x.Near(P.LTPoint.x), y.Near(P.LTPoint.y));
    n.RTPoint = TPoint(x.Far(P.RTPoint.x), y.Near(P.RTPoint.y));
    n.LBPoint = TPoint(x.Near(P.LBPoint.x), y.Far(P.LBPoint.y));
    n.RBPoint = TPoint(x.Far(P.RBPoint.x), y.Far(P.RBPoint.y));
    n.ClRect =
        TRect(x.Near(P.ClRect.left), y.Near(P.ClRect.top), x.Far(P.ClRect.right), y.Far(P.ClRect.bottom));
    return n;
}

std::vector<TspSkinImagePiece> spSkinImagePieces(const TspSkinParts& O, const TspSkinParts& N, const TRect& R,
                                                 int AW, int AH, bool DrawClient,
                                                 const TspSkinStretch& Stretch)
{
    std::vector<TspSkinImagePiece> pieces;
    const int W = R.Width(), H = R.Height();
    if (!spSkinPartsFit(O, W, H) || !spSkinPartsFit(N, AW, AH)) {
        return pieces;
    }
    // The nine pieces of a cut of a w x h area, in the order corners, edges, client.
    auto cut = [](const TspSkinParts& p, int w, int h) {
        return std::vector<TRect>{
            TRect(0, 0, p.LTPoint.x, p.LTPoint.y),
            TRect(p.RTPoint.x, 0, w, p.RTPoint.y),
            TRect(0, p.LBPoint.y, p.LBPoint.x, h),
            TRect(p.RBPoint.x, p.RBPoint.y, w, h),
            TRect(p.LTPoint.x, 0, p.RTPoint.x, p.ClRect.top),
            TRect(0, p.LTPoint.y, p.ClRect.left, p.LBPoint.y),
            TRect(p.ClRect.right, p.RTPoint.y, w, p.RBPoint.y),
            TRect(p.LBPoint.x, p.ClRect.bottom, p.RBPoint.x, h),
            p.ClRect,
        };
    };
    const std::vector<TRect> from = cut(O, W, H);
    const std::vector<TRect> to = cut(N, AW, AH);
    TspPieceFill client = TspPieceFill::Tile;
    if (Stretch.Client) {
        client = Stretch.StretchType == spstHorz   ? TspPieceFill::TileX
                 : Stretch.StretchType == spstVert ? TspPieceFill::TileY
                                                   : TspPieceFill::Stretch;
    }
    const TspPieceFill fills[9] = {
        TspPieceFill::Stretch,
        TspPieceFill::Stretch,
        TspPieceFill::Stretch,
        TspPieceFill::Stretch,
        Stretch.Top ? TspPieceFill::Stretch : TspPieceFill::TileX,
        Stretch.Left ? TspPieceFill::Stretch : TspPieceFill::TileY,
        Stretch.Right ? TspPieceFill::Stretch : TspPieceFill::TileY,
        Stretch.Bottom ? TspPieceFill::Stretch : TspPieceFill::TileX,
        client,
    };
    for (int i = 0; i < (DrawClient ? 9 : 8); ++i) {
        if (from[i].IsEmpty() || to[i].IsEmpty()) {
            continue;
        }
        TRect source = from[i];
        source.Offset(R.left, R.top);
        pieces.push_back({source, to[i], fills[i]});
    }
    return pieces;
}

bool spCreateSkinImage(const TspSkinParts& Old, const TspSkinParts& New, QImage& B, const QImage& SB,
                       const TRect& R, int AW, int AH, bool DrawClient, const TspSkinStretch& Stretch)
{
    if (!AreaInPicture(SB, R) || !spSkinPartsFit(Old, R.Width(), R.Height()) ||
        !spSkinPartsFit(New, AW, AH)) {
        return false;
    }
    if (B.width() != AW || B.height() != AH) {
        B = QImage(AW, AH, QImage::Format_ARGB32_Premultiplied);
        B.fill(Qt::transparent);
    }
    const QImage source = SB.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&B);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The pieces do not overlap: each replaces the target's pixels, alpha included.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const TspSkinImagePiece& piece : spSkinImagePieces(Old, New, R, AW, AH, DrawClient, Stretch)) {
        DrawPiece(p, source, piece);
    }
    return true;
}

bool CreateSkinImage(const TPoint& LtPt, const TPoint& RTPt, const TPoint& LBPt, const TPoint& RBPt,
                     const TRect& ClRect, const TPoint& NewLTPt, const TPoint& NewRTPt, const TPoint& NewLBPt,
                     const TPoint& NewRBPt, const TRect& NewClRect, TBitmap* B, TBitmap* SB, const TRect& R,
                     int AW, int AH, bool DrawClient, bool LeftStretch, bool TopStretch, bool RightStretch,
                     bool BottomStretch, bool ClientStretch, TspStretchType StretchType)
{
    if (!B || !SB) {
        return false;
    }
    const TspSkinParts oldParts{LtPt, RTPt, LBPt, RBPt, ClRect};
    const TspSkinParts newParts{NewLTPt, NewRTPt, NewLBPt, NewRBPt, NewClRect};
    const TspSkinStretch how{LeftStretch,   TopStretch,    RightStretch,
                             BottomStretch, ClientStretch, StretchType};
    QImage target = TargetOf(B, AW, AH);
    if (!spCreateSkinImage(oldParts, newParts, target, ToQImage(SB), R, AW, AH, DrawClient, how)) {
        return false;
    }
    AssignQImage(B, target);
    return true;
}

bool CreateHSkinImage(int LO, int RO, TBitmap* B, TBitmap* SB, const TRect& R, int AW, int AH, bool AStretch)
{
    return ThreePart(true, LO, RO, B, SB, R, AW, AH, AStretch);
}

bool CreateVSkinImage(int TO, int BO, TBitmap* B, TBitmap* SB, const TRect& R, int AW, int AH, bool AStretch)
{
    return ThreePart(false, TO, BO, B, SB, R, AW, AH, AStretch);
}

bool spCreateTrackBarImage(const TspDataSkinTrackBarControl& Entry, const QImage& SB, QImage& B, int AW,
                           int AH)
{
    const TRect& r = Entry.SkinRect;
    if (!AreaInPicture(SB, r)) {
        return false;
    }
    const TRect& t = Entry.TrackArea;
    const bool trackInside =
        !t.IsEmpty() && t.left >= r.left && t.right <= r.right && t.top >= r.top && t.bottom <= r.bottom;
    const int w = r.Width(), h = r.Height();
    const int length = Entry.Vertical ? h : w;
    int first, last;
    if (trackInside) {
        first = Entry.Vertical ? t.top - r.top : t.left - r.left;
        last = Entry.Vertical ? r.bottom - t.bottom : r.right - t.right;
    } else {
        first = Entry.Vertical ? Entry.LTPoint.y : Entry.LTPoint.x;
        const int farPoint = Entry.Vertical ? Entry.LBPoint.y : Entry.RTPoint.x;
        last = farPoint > 0 ? length - farPoint : 0;
    }
    first = std::clamp(first, 0, length);
    last = std::clamp(last, 0, length - first);
    TspSkinParts parts;
    TspSkinStretch how;
    if (Entry.Vertical) {
        parts = {TPoint(0, first), TPoint(w, first), TPoint(0, h - last), TPoint(w, h - last),
                 TRect(0, first, w, h - last)};
        how.StretchType = Entry.StretchEffect ? spstFull : spstVert;
    } else {
        parts = {TPoint(first, 0), TPoint(w - last, 0), TPoint(first, h), TPoint(w - last, h),
                 TRect(first, 0, w - last, h)};
        how.StretchType = Entry.StretchEffect ? spstFull : spstHorz;
    }
    return spCreateSkinImage(parts, spGrowSkinParts(parts, w, h, AW, AH), B, SB, r, AW, AH, true, how);
}

bool CreateTrackBarSkinImage(const TspDataSkinTrackBarControl* Entry, TBitmap* SB, TBitmap* B, int AW, int AH)
{
    if (!Entry || !SB || !B) {
        return false;
    }
    QImage target = TargetOf(B, AW, AH);
    if (!spCreateTrackBarImage(*Entry, ToQImage(SB), target, AW, AH)) {
        return false;
    }
    AssignQImage(B, target);
    return true;
}
