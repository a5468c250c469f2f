#include "suite/QivPictureCanvas5/bench/ReferencePainting.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace ImageViewBench {

void PaintReference(const uint8_t* picture, int width, int height, uint8_t* target, int viewWidth,
                    int viewHeight, int left, int top, int right, int bottom)
{
    const QImage source(picture, width, height, width * 4, QImage::Format_RGB32);
    QImage image(target, viewWidth, viewHeight, viewWidth * 4, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(0, 0, viewWidth, viewHeight, Qt::black);
    painter.drawImage(QPointF((viewWidth - width) / 2, (viewHeight - height) / 2), source);

    const int w = right - left;
    const int h = bottom - top;
    struct Overlay
    {
        const char* label;
        int horizontal;
        int vertical;
        bool alignLeft;
    };
    const Overlay overlays[] = {
        {"CRT 4:3", int((1 - 0.83) * 0.5 * w), int((1 - 0.79) * 0.5 * h), false},
        {"LCD 4:3", int((1 - 0.91) * 0.5 * w), int((1 - 0.89) * 0.5 * h), false},
        {"LCD 16:9", 0, int((1 - 0.89) * 0.5 * h), true},
    };
    const QColor green(64, 255, 64);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    const QRect outer(left, top, w, h);
    for (const Overlay& overlay : overlays) {
        const QRect inner(left + overlay.horizontal, top + overlay.vertical, w - 2 * overlay.horizontal,
                          h - 2 * overlay.vertical);
        QPainterPath shade;
        shade.addRect(outer);
        shade.addRect(inner);
        shade.setFillRule(Qt::OddEvenFill);
        painter.fillPath(shade, QColor(0, 0, 0, 64));
        painter.setPen(QPen(green, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inner);
        painter.setPen(green);
        painter.drawText(inner, (overlay.alignLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop,
                         QString::fromLatin1(overlay.label));
    }
}

} // namespace ImageViewBench
