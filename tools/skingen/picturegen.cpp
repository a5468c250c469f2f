// Draws the programs' built-in pictures at build time with QPainter and writes each as a PNG with
// its alpha channel into the output folder: the file list's "add files" tip, the three
// social-network links, and the settings dialog's decoder pictures of the three graphics vendors
// (each with a greyed variant for a decoder that is not available). Only shapes are drawn, no
// text, so the pictures do not depend on the fonts of the build machine.
//
//   picturegen <output folder>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

QImage Canvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A rounded tile filled top to bottom from a lighter to the given colour, with a thin darker rim.
void Tile(QPainter& p, int size, QColor colour, qreal radius)
{
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), radius, radius);
}

// The file list's tip: a strip of film with a round badge holding a plus.
QImage DrawTip()
{
    QImage image = Canvas(48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x48, 0x58));
    p.drawRoundedRect(QRectF(2, 6, 34, 30), 3, 3);
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    for (int i = 0; i < 5; ++i) {
        p.drawRect(QRectF(5 + i * 6.5, 8, 3.5, 3.5));
        p.drawRect(QRectF(5 + i * 6.5, 30.5, 3.5, 3.5));
    }
    p.setBrush(QColor(0x8C, 0xB4, 0xE0));
    p.drawRect(QRectF(5, 14, 28, 14));
    p.setBrush(QColor(0x2E, 0x9E, 0x3E));
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(QRectF(23, 23, 23, 23));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(33, 28, 3, 13));
    p.drawRect(QRectF(28, 33, 13, 3));
    return image;
}

// The social links, 32 pixels: a tile in the network's colour with a simple white sign.
QImage DrawFacebook()
{
    QImage image = Canvas(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Tile(p, 32, QColor(0x3B, 0x59, 0x98), 6);
    // A lower-case f: a stem with a hooked top and a cross bar.
    QPainterPath f;
    f.moveTo(14, 28);
    f.lineTo(14, 12);
    f.cubicTo(14, 7, 17, 5, 22, 5);
    f.lineTo(23, 5);
    f.lineTo(23, 9);
    f.cubicTo(19.5, 9, 19, 10, 19, 13);
    f.lineTo(19, 28);
    f.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(f);
    p.drawRect(QRectF(10, 13, 13, 4));
    return image;
}

QImage DrawTwitter()
{
    QImage image = Canvas(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Tile(p, 32, QColor(0x1D, 0xA1, 0xF2), 6);
    // A small bird: a round body, a head, a beak and a raised wing.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 12, 16, 11));
    p.drawEllipse(QRectF(18, 8, 7, 7));
    p.drawPolygon(QPolygonF({QPointF(24, 10), QPointF(28, 9.5), QPointF(24.5, 13)}));
    p.drawPolygon(QPolygonF({QPointF(8, 16), QPointF(5, 8), QPointF(15, 14)}));
    p.drawPolygon(QPolygonF({QPointF(9, 21), QPointF(4, 22), QPointF(13, 24)}));
    return image;
}

QImage DrawYoutube()
{
    QImage image = Canvas(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Tile(p, 32, QColor(0xE0, 0x20, 0x20), 6);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 8, 22, 16), 5, 5);
    p.setBrush(QColor(0xE0, 0x20, 0x20));
    p.drawPolygon(QPolygonF({QPointF(13, 11.5), QPointF(21, 16), QPointF(13, 20.5)}));
    return image;
}

// A chip seen from above: a square body with pins on all four sides, in the vendor's colour.
void Chip(QPainter& p, QColor body, QColor pins)
{
    p.setPen(Qt::NoPen);
    p.setBrush(pins);
    for (int i = 0; i < 5; ++i) {
        const qreal at = 12 + i * 5.5;
        p.drawRect(QRectF(at, 3, 2.5, 6));
        p.drawRect(QRectF(at, 39, 2.5, 6));
        p.drawRect(QRectF(3, at, 6, 2.5));
        p.drawRect(QRectF(39, at, 6, 2.5));
    }
    QLinearGradient fill(0, 8, 0, 40);
    fill.setColorAt(0, body.lighter(130));
    fill.setColorAt(1, body);
    p.setPen(QPen(body.darker(140), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(8.5, 8.5, 31, 31), 3, 3);
}

// What the decoder runs on, drawn on the chip in white: circling arrows (automatic choice), a
// window of code lines (software), a small die (hardware), or a bar across (no decoder).
enum class Mark
{
    Auto,
    Software,
    Hardware,
    Off
};

void DrawMark(QPainter& p, Mark mark, QColor ink)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    switch (mark) {
    case Mark::Auto:
        p.drawArc(QRectF(15, 15, 18, 18), 30 * 16, 150 * 16);
        p.drawArc(QRectF(15, 15, 18, 18), 210 * 16, 150 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(29, 13), QPointF(34, 20), QPointF(26, 20)}));
        p.drawPolygon(QPolygonF({QPointF(19, 35), QPointF(14, 28), QPointF(22, 28)}));
        break;
    case Mark::Software:
        p.setPen(QPen(ink, 2));
        p.drawRect(QRectF(15, 15, 18, 18));
        p.drawLine(QPointF(15, 19), QPointF(33, 19));
        p.drawLine(QPointF(18, 24), QPointF(29, 24));
        p.drawLine(QPointF(18, 28), QPointF(26, 28));
        break;
    case Mark::Hardware:
        p.setPen(QPen(ink, 2));
        p.drawRect(QRectF(17, 17, 14, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(21, 21, 6, 6));
        break;
    case Mark::Off:
        p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(13, 35), QPointF(35, 13));
        break;
    }
}

QImage DrawDecoder(QColor vendor, Mark mark, bool available)
{
    QImage image = Canvas(48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Not available: greyed, with a trace of the vendor's colour left so the three stay apart.
    const QColor grey(0x9A, 0x9A, 0x9A);
    const QColor faded((vendor.red() + 3 * grey.red()) / 4, (vendor.green() + 3 * grey.green()) / 4,
                       (vendor.blue() + 3 * grey.blue()) / 4);
    Chip(p, available ? vendor : faded, available ? QColor(0xB0, 0x98, 0x50) : QColor(0xB8, 0xB8, 0xB8));
    DrawMark(p, mark, available ? QColor(Qt::white) : QColor(0xE4, 0xE4, 0xE4));
    return image;
}

struct Picture
{
    const char* name;
    std::function<QImage()> draw;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: picturegen <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const QColor intel(0x00, 0x71, 0xC5);
    const QColor nvidia(0x76, 0xB9, 0x00);
    const QColor amd(0xC8, 0x10, 0x2E);
    const std::vector<Picture> pictures = {
        {"TipAddFiles", DrawTip},
        {"Facebook", DrawFacebook},
        {"Twitter", DrawTwitter},
        {"YouTube", DrawYoutube},
        {"IntelAuto", [&] { return DrawDecoder(intel, Mark::Auto, true); }},
        {"IntelSoftware", [&] { return DrawDecoder(intel, Mark::Software, true); }},
        {"IntelHardware", [&] { return DrawDecoder(intel, Mark::Hardware, true); }},
        {"IntelHardwareDisabled", [&] { return DrawDecoder(intel, Mark::Hardware, false); }},
        {"IntelDisabled", [&] { return DrawDecoder(intel, Mark::Off, false); }},
        {"Nvidia", [&] { return DrawDecoder(nvidia, Mark::Hardware, true); }},
        {"NvidiaDisabled", [&] { return DrawDecoder(nvidia, Mark::Hardware, false); }},
        {"AmdAmf", [&] { return DrawDecoder(amd, Mark::Hardware, true); }},
        {"AmdAmfDisabled", [&] { return DrawDecoder(amd, Mark::Hardware, false); }},
    };
    for (const Picture& picture : pictures) {
        const QString path = folder + "/" + picture.name + ".png";
        if (!picture.draw().save(path, "PNG")) {
            std::fprintf(stderr, "picturegen: cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
