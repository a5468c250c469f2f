/*
 * Turns a skin entry into the picture a control shows. GetSkinData checks the entry and copies its
 * cut into fields; painting then relies on those fields and on skinned_ without looking the entry
 * up again. Paint takes its picture from ControlImage, which runs one of the two drawing hooks and
 * blends the result if asked. Sizes pass through CalcSize both in SetBounds and after a skin
 * change.
 */
#include "platform/skin/TspSkinCustomControl.h"

#include "platform/skin/SkinCopy.h"
#include "platform/vcl/GraphicsQt.h"

#include <QPainter>

#include <algorithm>

TspSkinCustomControl::TspSkinCustomControl(TComponent* AOwner) : TspSkinCustomControl(AOwner, UnicodeString())
{
}

TspSkinCustomControl::TspSkinCustomControl(TComponent* AOwner, const UnicodeString& ASkinDataName)
    : TspSkinControl(AOwner, ASkinDataName)
{
    SetColor(clNone);
}

TspSkinCustomControl::~TspSkinCustomControl()
{
    // The paint memory is kept between paints and belongs to the control, so it is released here.
    DeletePaintBitmap(paintBitmap_);
}

void TspSkinCustomControl::ChangeSkinData()
{
    TspSkinControl::ChangeSkinData();
    int w = Width(), h = Height();
    // CalcSize may depend on the entry just read, so it runs after the base call. SetBounds
    // applies it a second time, so an override should return an already adjusted size unchanged.
    CalcSize(w, h);
    if (w != Width() || h != Height()) {
        SetBounds(Left(), Top(), w, h);
    }
}

void TspSkinCustomControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    CalcSize(AWidth, AHeight);
    TspSkinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TspSkinCustomControl::CalcSize(int& /*W*/, int& /*H*/) {}

void TspSkinCustomControl::SetAlphaBlend(bool Value)
{
    if (alphaBlend_ != Value) {
        alphaBlend_ = Value;
        Invalidate();
    }
}

void TspSkinCustomControl::SetAlphaBlendValue(int Value)
{
    // Clamping comes before the comparison: setting 300 while the value is 255 changes nothing and
    // causes no repaint.
    Value = std::clamp(Value, 0, 255);
    if (alphaBlendValue_ != Value) {
        alphaBlendValue_ = Value;
        Invalidate();
    }
}

void TspSkinCustomControl::GetSkinData()
{
    TspSkinControl::GetSkinData();
    // Everything that describes the picture is reset first, so each early return below leaves the
    // control in its plain look with no pointer into an earlier skin.
    skinned_ = false;
    Picture = nullptr;
    SkinRect = ClRect = TRect();
    LTPt = RTPt = LBPt = RBPt = TPoint();
    StretchEffect = false;
    TspSkinData* data = SkinData();
    auto* entry =
        data && FIndex >= 0 ? dynamic_cast<TspDataSkinCustomControl*>(data->Objects(FIndex)) : nullptr;
    if (!entry) {
        return;
    }
    // The font is taken before the picture is checked, so an entry with an unusable picture still
    // supplies it.
    FontName = entry->FontName;
    FontStyle = entry->FontStyle;
    FontHeight = entry->FontHeight;
    FontColor = entry->FontColor;
    const QImage* image = data->PictureImage(entry->PictureIndex);
    const TRect r = entry->SkinRect;
    // The right and bottom edges are exclusive: in a picture 100 wide, right = 100 still fits and
    // 101 does not.
    if (!image || r.IsEmpty() || r.left < 0 || r.top < 0 || r.right > image->width() ||
        r.bottom > image->height()) {
        return;
    }
    TspSkinParts parts{entry->LTPoint, entry->RTPoint, entry->LBPoint, entry->RBPoint, entry->ClRect};
    const TPoint none;
    const bool noClient = parts.ClRect == TRect();
    if (noClient && parts.LTPoint == none && parts.RTPoint == none && parts.LBPoint == none &&
        parts.RBPoint == none) {
        // Without any cut the whole area becomes the client. An area of 40 by 20 gets corner
        // points (0,0), (40,0), (0,20), (40,20) and client 0,0,40,20, which leaves no border to
        // keep.
        parts = {none, TPoint(r.Width(), 0), TPoint(0, r.Height()), TPoint(r.Width(), r.Height()),
                 TRect(0, 0, r.Width(), r.Height())};
    } else if (noClient) {
        // With corner points only, the client spans from the left top to the right bottom point:
        // (5,5) and (35,15) give 5,5,35,15.
        parts.ClRect = TRect(parts.LTPoint.x, parts.LTPoint.y, parts.RBPoint.x, parts.RBPoint.y);
    }
    if (!spSkinPartsFit(parts, r.Width(), r.Height())) {
        return;
    }
    Picture = data->Picture(entry->PictureIndex);
    SkinRect = r;
    ClRect = parts.ClRect;
    LTPt = parts.LTPoint;
    RTPt = parts.RTPoint;
    LBPt = parts.LBPoint;
    RBPt = parts.RBPoint;
    StretchEffect = entry->StretchEffect;
    // Set last, once all fields are filled, because ControlImage chooses the skin hook by this
    // flag alone.
    skinned_ = Picture != nullptr;
}

void TspSkinCustomControl::CreateControlDefaultImage(TBitmap* B)
{
    const TspSkinColors colors = SkinColors();
    TCanvas* canvas = B->Canvas();
    canvas->Brush()->SetColor(colors.cBtnFace);
    canvas->Pen()->SetColor(colors.cBtnShadow);
    canvas->Rectangle(0, 0, B->Width(), B->Height());
}

void TspSkinCustomControl::CreateControlSkinImage(TBitmap* B)
{
    // The cut is relative to SkinRect, not to the whole picture. It is recomputed for B's size,
    // and both cuts go to CreateSkinImage as source and target. Needs a valid Picture, so it is
    // called only while skinned_ is set.
    const TspSkinParts parts{LTPt, RTPt, LBPt, RBPt, ClRect};
    const TspSkinParts grown =
        spGrowSkinParts(parts, SkinRect.Width(), SkinRect.Height(), B->Width(), B->Height());
    CreateSkinImage(parts.LTPoint, parts.RTPoint, parts.LBPoint, parts.RBPoint, parts.ClRect, grown.LTPoint,
                    grown.RTPoint, grown.LBPoint, grown.RBPoint, grown.ClRect, B, Picture, SkinRect,
                    B->Width(), B->Height(), true, StretchEffect, StretchEffect, StretchEffect, StretchEffect,
                    StretchEffect, spstFull);
}

QImage TspSkinCustomControl::ControlImage()
{
    const int w = Width(), h = Height();
    if (w <= 0 || h <= 0) {
        return QImage();
    }
    TBitmap b;
    PreparePaintBitmap(&b, w, h, paintBitmap_);
    if (skinned_) {
        CreateControlSkinImage(&b);
    } else {
        CreateControlDefaultImage(&b);
    }
    QImage image = FinishPaintBitmap(&b, paintBitmap_);
    if (image.isNull()) {
        return QImage();
    }
    if (!alphaBlend_) {
        return image;
    }
    QImage base = spParentImage(this, TRect(0, 0, w, h));
    QPainter p(&base);
    // The default value 200 gives an opacity of about 0.78; 0 leaves only the parent's picture and
    // 255 applies the control's image at full opacity.
    p.setOpacity(alphaBlendValue_ / 255.0);
    p.drawImage(QRect(0, 0, w, h), image);
    // The painter must let go of the image before it is returned, since its destructor would run
    // only after base has been moved out.
    p.end();
    return base;
}

void TspSkinCustomControl::Paint()
{
    const QImage image = ControlImage();
    if (!image.isNull()) {
        DrawPremultiplied(Canvas(), TRect(0, 0, image.width(), image.height()), image);
    }
}
