#include "platform/skin/SkinCopy.h"

#include "platform/vcl/GraphicsQt.h"

#include <QPainter>
#include <QWidget>

void spCopyTransparent(QImage& Dest, const TRect& To, const QImage& Source, const TRect& From,
                       TColor TransparentColor)
{
    if (Dest.isNull() || Source.isNull() || To.IsEmpty() || From.IsEmpty()) {
        return;
    }
    const QRgb key = ToQColor(TransparentColor).rgb() & 0x00FFFFFFu;
    const QImage src = Source.convertToFormat(QImage::Format_ARGB32);
    // The part keyed out first, then drawn as a whole; stretching stays pixel by pixel.
    QImage part(From.Width(), From.Height(), QImage::Format_ARGB32);
    part.fill(Qt::transparent);
    for (int y = 0; y < part.height(); ++y) {
        const int sy = From.top + y;
        if (sy < 0 || sy >= src.height()) {
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            const int sx = From.left + x;
            if (sx >= 0 && sx < src.width() && (in[sx] & 0x00FFFFFFu) != key) {
                out[x] = in[sx];
            }
        }
    }
    QPainter p(&Dest);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(To.left, To.top, To.Width(), To.Height()), part);
}

void CopyTransparent(TCanvas* Dest, const TRect& DestRect, TBitmap* Source, const TRect& SourceRect,
                     TColor TransparentColor)
{
    if (!Dest || !Source || DestRect.IsEmpty()) {
        return;
    }
    QImage part(DestRect.Width(), DestRect.Height(), QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::transparent);
    spCopyTransparent(part, TRect(0, 0, DestRect.Width(), DestRect.Height()), ToQImage(Source), SourceRect,
                      TransparentColor);
    DrawPremultiplied(Dest, DestRect, part);
}

TRect spParentImageRect(const TControl* Control, const TRect& ARect)
{
    TRect r = ARect;
    if (Control) {
        r.Offset(Control->Left(), Control->Top());
    }
    return r;
}

QImage spParentImage(const TControl* Control, const TRect& ARect)
{
    if (ARect.IsEmpty()) {
        return QImage();
    }
    QImage image(ARect.Width(), ARect.Height(), QImage::Format_ARGB32_Premultiplied);
    TWinControl* parent = Control ? Control->Parent() : nullptr;
    image.fill(ToQColor(parent ? parent->Color() : clBtnFace));
    if (!parent || !parent->Widget()) {
        return image;
    }
    const TRect r = spParentImageRect(Control, ARect);
    QPainter p(&image);
    // The parent alone: children are not rendered, so the control never paints into its own
    // background.
    parent->Widget()->render(&p, QPoint(0, 0), QRegion(r.left, r.top, r.Width(), r.Height()),
                             QWidget::DrawWindowBackground);
    return image;
}

void GetParentImageRect(TControl* AControl, const TRect& ARect, TBitmap* B)
{
    if (!B) {
        return;
    }
    AssignQImage(B, spParentImage(AControl, ARect).convertToFormat(QImage::Format_RGB32));
}
