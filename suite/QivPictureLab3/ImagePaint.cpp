#include "suite/QivPictureLab3/ImagePaint.h"

#include "suite/QivCutlane/engine/EffectChain.h"
#include "suite/QivPictureLab3/GlyphOutlines.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

namespace {

class Command
{
public:
    Command(const PaintCommand& command, const QImage& image) : command_(command), image_(image)
    {
        metric_ = static_cast<int>(Number("metric").value_or(3));
    }

    std::optional<double> Number(const char* name) const
    {
        auto it = command_.attributes.find(name);
        if (it == command_.attributes.end()) {
            return std::nullopt;
        }
        char* end = nullptr;
        double value = std::strtod(it->second.c_str(), &end);
        if (end == it->second.c_str()) {
            return std::nullopt;
        }
        return value;
    }
    double NumberOr(const char* name, double fallback) const { return Number(name).value_or(fallback); }
    std::string Text(const char* name) const
    {
        auto it = command_.attributes.find(name);
        return it == command_.attributes.end() ? std::string() : it->second;
    }
    double X(double x) const { return Scale(x, image_.width()); }
    int Metric() const { return metric_; }
    double Y(double y) const { return Scale(y, image_.height()); }
    // The rectangle of four attributes, or null when one is missing.
    std::optional<QRectF> Box(const char* left, const char* top, const char* right, const char* bottom) const
    {
        auto l = Number(left), t = Number(top), r = Number(right), b = Number(bottom);
        if (!l || !t || !r || !b) {
            return std::nullopt;
        }
        return QRectF(QPointF(X(*l), Y(*t)), QPointF(X(*r), Y(*b))).normalized();
    }
    QPolygonF Points() const
    {
        std::istringstream in(Text("points"));
        QPolygonF polygon;
        double x = 0, y = 0;
        while (in >> x >> y) {
            polygon << QPointF(X(x), Y(y));
        }
        return polygon;
    }
    QColor Color(const char* color, const char* alpha, double defaultAlpha) const
    {
        auto c = static_cast<unsigned>(static_cast<long long>(NumberOr(color, 0)));
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF),
                      std::clamp(int(NumberOr(alpha, defaultAlpha)), 0, 255));
    }
    QPen Pen() const
    {
        if (Number("pen-alpha").value_or(255) == 0) {
            return Qt::NoPen;
        }
        QPen pen(Color("pen-color", "pen-alpha", 255));
        pen.setWidthF(NumberOr("pen-size", 1));
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }
    QBrush Brush() const
    {
        if (NumberOr("solid", 0) == 0) {
            return Qt::NoBrush;
        }
        return QBrush(Color("brush-color1", "brush-alpha1", 255));
    }
    const std::string& Name() const { return command_.name; }

private:
    double Scale(double value, int size) const
    {
        if (metric_ == 1) {
            return value * 0.01 * size;
        }
        if (metric_ == 3) {
            return value * size;
        }
        return value;
    }

    const PaintCommand& command_;
    const QImage& image_;
    int metric_ = 3;
};

QString ToQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The arc path of a sector between the ratio of the radius and the ellipse; angles in degrees,
// clockwise on the screen from +x, as the drawing objects' hit tests measure them.
QPainterPath SectorPath(const QRectF& box, double start, double sweep, double ratio, bool pie)
{
    QPainterPath path;
    if (pie || ratio <= 0) {
        path.moveTo(box.center());
        path.arcTo(box, -start, -sweep);
        path.closeSubpath();
        return path;
    }
    QRectF inner(0, 0, box.width() * ratio, box.height() * ratio);
    inner.moveCenter(box.center());
    path.arcMoveTo(box, -start);
    path.arcTo(box, -start, -sweep);
    path.arcTo(inner, -(start + sweep), sweep);
    path.closeSubpath();
    return path;
}

bool DrawPicture(QPainter& painter, const Command& c, const QRectF& box, const QImage& picture)
{
    if (picture.isNull()) {
        return false;
    }
    painter.save();
    painter.setOpacity(std::clamp(c.NumberOr("alpha", 255), 0.0, 255.0) / 255.0);
    painter.translate(box.center());
    painter.rotate(c.NumberOr("angle", 0));
    QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    int scaleType = static_cast<int>(c.NumberOr("scaletype", -1));
    QRectF source = picture.rect();
    if (c.NumberOr("cropscale", 0) != 0) {
        // The part the source rectangle names; the whole picture when it names none of it.
        auto x = c.Number("src-x"), y = c.Number("src-y"), w = c.Number("src-width"),
             h = c.Number("src-height");
        if (x && y && w && h) {
            const bool fractions = c.NumberOr("src-metric", 3) == 3;
            const double sx = fractions ? picture.width() : 1, sy = fractions ? picture.height() : 1;
            const QRectF part = QRectF(*x * sx, *y * sy, *w * sx, *h * sy).intersected(source);
            if (!part.isEmpty()) {
                source = part;
            }
        }
    }
    const QRectF croppedPart = source;
    QRectF target = local;
    if (scaleType == 0x110 || scaleType == 0x1110) {
        // Fit (0x110) or fill and crop (0x1110), keeping the picture's aspect.
        QSizeF size = croppedPart.size();
        size.scale(local.size(), scaleType == 0x110 ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        if (scaleType == 0x110) {
            target = QRectF(QPointF(), size);
            target.moveCenter(local.center());
        } else {
            QSizeF visible(local.width() * croppedPart.width() / size.width(),
                           local.height() * croppedPart.height() / size.height());
            source = QRectF(QPointF(), visible);
            source.moveCenter(croppedPart.center());
        }
    }
    painter.drawImage(target, picture, source);
    painter.restore();
    return true;
}

// The sizes of a text's edge and shadow: lengths in the command's metric, except that in the
// metric of fractions a value of 1 or more is taken as pixels (the built-in styles give edge
// distances and shadow offsets of a few pixels there; a fraction that large would cover the
// whole picture).
double TextLength(const Command& c, const char* name, double fallback)
{
    const double value = c.NumberOr(name, fallback);
    if (c.Metric() == 3 && std::abs(value) >= 1) {
        return value;
    }
    return c.X(value);
}

// What an animation state shows at a time: how many characters, whether the token follows
// them, and with which opacity.
struct AnimationFrame
{
    qsizetype characters = 0;
    bool token = false;
    double opacity = 1;
};

AnimationFrame Animate(const Command& c, qsizetype length, double time)
{
    AnimationFrame frame;
    frame.characters = length;
    const int state = static_cast<int>(c.NumberOr("animation-state", 0));
    const double fadeIn = std::max(0.0, c.NumberOr("animation-fadein", 0));
    const double progress = fadeIn > 0 ? std::clamp(time / fadeIn, 0.0, 1.0) : 1.0;
    if (state == 2 || state == 3) {
        frame.characters = static_cast<qsizetype>(std::floor(length * progress));
        // The token stands where the next character will appear, until the text is complete.
        frame.token = state == 3 && frame.characters < length;
    } else {
        frame.opacity = progress;
    }
    return frame;
}

// Greedy word wrap of one paragraph to the width; a word wider than the box keeps its line.
QStringList WrapParagraph(const GlyphOutlines& glyphs, const QString& paragraph, double width)
{
    QStringList lines;
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
        QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && glyphs.Advance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    lines << line;
    return lines;
}

// A box blur of a premultiplied picture, three passes each way: close to a Gaussian blur.
void Blur(QImage& image, int radius)
{
    if (radius <= 0 || image.isNull()) {
        return;
    }
    const int w = image.width();
    const int h = image.height();
    std::vector<uint32_t> line(size_t(std::max(w, h)));
    auto pass = [&](uint32_t* start, int count, int step) {
        for (int i = 0; i < count; ++i) {
            line[size_t(i)] = start[size_t(i) * size_t(step)];
        }
        const int window = 2 * radius + 1;
        for (int channel = 0; channel < 32; channel += 8) {
            int sum = 0;
            for (int i = -radius; i <= radius; ++i) {
                sum += int((line[size_t(std::clamp(i, 0, count - 1))] >> channel) & 0xFF);
            }
            for (int i = 0; i < count; ++i) {
                uint32_t& out = start[size_t(i) * size_t(step)];
                out = (out & ~(0xFFu << channel)) | (uint32_t(sum / window) << channel);
                sum += int((line[size_t(std::clamp(i + radius + 1, 0, count - 1))] >> channel) & 0xFF);
                sum -= int((line[size_t(std::clamp(i - radius, 0, count - 1))] >> channel) & 0xFF);
            }
        }
    };
    auto* pixels = reinterpret_cast<uint32_t*>(image.bits());
    const int stride = int(image.bytesPerLine() / 4);
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) {
            pass(pixels + size_t(y) * size_t(stride), w, 1);
        }
        for (int x = 0; x < w; ++x) {
            pass(pixels + x, h, stride);
        }
    }
}

// Draws the outline of a text with its shadow ("shadow-visible": offset "shadow-distancex",
// "shadow-distancey", blurred by "shadow-blursize", "shadow-color" and "shadow-alpha"), its
// edge ("edge-visible": a band "edge-dist" wide around the letters in "edge-color" and
// "edge-alpha") and its fill, in that order, each with the animation's opacity.
void DrawTextPath(QPainter& painter, const Command& c, const QPainterPath& text, const QColor& fill,
                  double opacity)
{
    if (opacity <= 0 || text.isEmpty()) {
        return;
    }
    painter.save();
    painter.setOpacity(opacity);
    painter.setPen(Qt::NoPen);
    const bool edge = c.NumberOr("edge-visible", 0) != 0;
    const double edgeWidth = std::max(0.0, TextLength(c, "edge-dist", 0)) * 2;
    QPainterPath outline = text;
    if (edge && edgeWidth > 0) {
        QPainterPathStroker stroker;
        stroker.setWidth(edgeWidth);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        outline = stroker.createStroke(text).united(text);
    }
    if (c.NumberOr("shadow-visible", 0) != 0) {
        const QPointF offset(TextLength(c, "shadow-distancex", 0), TextLength(c, "shadow-distancey", 0));
        const int blur = static_cast<int>(std::lround(std::max(0.0, TextLength(c, "shadow-blursize", 0))));
        const QColor color = c.Color("shadow-color", "shadow-alpha", 255);
        // The shadow is drawn on a layer of its own around the outline, blurred and laid under.
        const QRect area =
            painter.transform()
                .mapRect(outline.boundingRect().translated(offset))
                .toAlignedRect()
                .adjusted(-3 * blur - 2, -3 * blur - 2, 3 * blur + 2, 3 * blur + 2)
                .intersected(QRect(QPoint(0, 0), painter.device() ? QSize(painter.device()->width(),
                                                                          painter.device()->height())
                                                                  : QSize()));
        if (!area.isEmpty()) {
            QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                QPainter shadow(&layer);
                shadow.setRenderHint(QPainter::Antialiasing);
                shadow.translate(-area.topLeft());
                shadow.setTransform(painter.transform(), true);
                shadow.translate(offset);
                shadow.setPen(Qt::NoPen);
                shadow.setBrush(color);
                shadow.drawPath(outline);
            }
            Blur(layer, blur);
            painter.save();
            painter.resetTransform();
            painter.drawImage(area.topLeft(), layer);
            painter.restore();
        }
    }
    if (edge && edgeWidth > 0) {
        painter.setBrush(c.Color("edge-color", "edge-alpha", 255));
        painter.drawPath(outline.subtracted(text));
    }
    painter.setBrush(fill);
    painter.drawPath(text);
    painter.restore();
}

// The text along the ellipse of the box, from the start angle (degrees, clockwise on the
// screen from +x), each character turned along the curve, spaced by its advance.
QPainterPath RoundTextPath(const GlyphOutlines& glyphs, const QRectF& box, double start, const QString& text)
{
    std::vector<QString> characters;
    std::vector<double> advances;
    for (char32_t ch : text.toUcs4()) {
        characters.push_back(QString::fromUcs4(&ch, 1));
        advances.push_back(glyphs.Advance(characters.back()));
    }
    const std::vector<Qiv::GlyphPlace> places = Qiv::PlaceOnEllipse(
        box.center().x(), box.center().y(), box.width() / 2, box.height() / 2, start, advances);
    QPainterPath path;
    for (size_t i = 0; i < characters.size(); ++i) {
        QTransform place;
        place.translate(places[i].x, places[i].y);
        place.rotate(places[i].degrees);
        path.addPath(place.map(glyphs.Path(characters[i])));
    }
    return path;
}

// Lines laid out in the box by the alignments ("font-stringalignmenthorizontal" and
// "-vertical": 0 near, 1 centre, 2 far; centred when not given), with underline and strikeout
// bars, in the box's own coordinates (its centre at the origin).
QPainterPath BoxTextPath(const Command& c, const GlyphOutlines& glyphs, const QSizeF& box,
                         const QString& text, double pixelSize)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        lines << WrapParagraph(glyphs, paragraph, box.width());
    }
    const int horizontal = static_cast<int>(c.NumberOr("font-stringalignmenthorizontal", 1));
    const int vertical = static_cast<int>(c.NumberOr("font-stringalignmentvertical", 1));
    const double spacing = glyphs.LineSpacing();
    const double height = glyphs.Ascent() + glyphs.Descent() + spacing * (lines.size() - 1);
    double top = -box.height() / 2;
    if (vertical == 1) {
        top = -height / 2;
    } else if (vertical == 2) {
        top = box.height() / 2 - height;
    }
    const bool underline = c.NumberOr("font-underline", 0) != 0;
    const bool strikeout = c.NumberOr("font-strikeout", 0) != 0;
    const double bar = std::max(1.0, pixelSize / 14);
    QPainterPath path;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double width = glyphs.Advance(lines[i]);
        double left = -box.width() / 2;
        if (horizontal == 1) {
            left = -width / 2;
        } else if (horizontal == 2) {
            left = box.width() / 2 - width;
        }
        const double baseline = top + glyphs.Ascent() + spacing * double(i);
        path.addPath(glyphs.Path(lines[i]).translated(left, baseline));
        if (underline && width > 0) {
            path.addRect(QRectF(left, baseline + glyphs.Descent() / 3, width, bar));
        }
        if (strikeout && width > 0) {
            path.addRect(QRectF(left, baseline - glyphs.Ascent() * 0.3, width, bar));
        }
    }
    return path;
}

bool DrawText(QPainter& painter, const Command& c, double time)
{
    auto box = c.Box("rect-left", "rect-top", "rect-right", "rect-bottom");
    const QString whole = ToQString(c.Text("text"));
    if (!box || whole.isEmpty()) {
        return true;
    }
    const double pixelSize = std::max(1.0, std::round(c.X(c.NumberOr("font-size", 0.05))));
    TextFace face;
    face.family =
        c.Text("font-name").empty() ? QStringLiteral("DejaVu Sans") : ToQString(c.Text("font-name"));
    face.pixelSize = pixelSize;
    face.bold = c.NumberOr("font-bold", 0) != 0;
    face.italic = c.NumberOr("font-italic", 0) != 0;
    GlyphOutlines glyphs(face);
    if (!glyphs.IsValid()) {
        // No font on the system: nothing to draw with, which is no failure of the command.
        return true;
    }
    const QList<uint> characters = whole.toUcs4();
    const AnimationFrame frame = Animate(c, characters.size(), time);
    QString text =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), frame.characters);
    if (frame.token) {
        text += c.Text("token").empty() ? QStringLiteral("_") : ToQString(c.Text("token"));
    }
    // The fill colour, else the pen's, else black. A command that gives a brush type and no
    // "solid" switch (the builder's placeholder text) fills with its brush.
    QColor color = Qt::black;
    if (c.NumberOr("solid", 0) != 0 || (!c.Number("solid") && c.Number("brush-type"))) {
        color = c.Color("brush-color1", "brush-alpha1", 255);
    } else if (c.Number("pen-color")) {
        color = c.Color("pen-color", "pen-alpha", 255);
    }
    if (auto start = c.Number("ellipse-startangle")) {
        DrawTextPath(painter, c, RoundTextPath(glyphs, *box, *start, text), color, frame.opacity);
        return true;
    }
    painter.save();
    painter.translate(box->center());
    painter.rotate(-c.NumberOr("font-angle", 0));
    DrawTextPath(painter, c, BoxTextPath(c, glyphs, box->size(), text, pixelSize), color, frame.opacity);
    painter.restore();
    return true;
}

// "ImagePaint-DrawImageFromFileEx" without a box, with a destination rectangle in pixels ("dst-x", "dst-y",
// "dst-width", "dst-height"): the whole picture of the file "filepath", or without one of the source
// slot "src-buffer", stretched into it with "alpha". The rectangle may overhang the picture (a
// cropped thumbnail); what lies outside is cut off.
bool DrawIntoRectangle(QPainter& painter, const Command& c, const SourcePicture& sources)
{
    auto x = c.Number("dst-x"), y = c.Number("dst-y"), w = c.Number("dst-width"), h = c.Number("dst-height");
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0 || c.NumberOr("dst-metric", 0) != 0) {
        return false;
    }
    const std::string path = c.Text("filepath");
    QImage picture;
    if (!path.empty()) {
        picture = QImage(ToQString(path));
    } else if (sources) {
        picture = sources(static_cast<int>(c.NumberOr("src-buffer", -1)));
    }
    if (picture.isNull()) {
        return false;
    }
    painter.save();
    painter.setOpacity(std::clamp(c.NumberOr("alpha", 255), 0.0, 255.0) / 255.0);
    painter.drawImage(QRectF(*x, *y, *w, *h), picture);
    painter.restore();
    return true;
}

bool PaintOne(QPainter& painter, const Command& c, const StoredPicture& stored, const SourcePicture& sources,
              double time)
{
    const std::string& name = c.Name();
    // Without a box ("left" ...) the destination rectangle places the picture.
    if (name == "ImagePaint-DrawImageFromFileEx" && !c.Number("left") && c.Number("dst-x")) {
        return DrawIntoRectangle(painter, c, sources);
    }
    painter.setPen(c.Pen());
    painter.setBrush(c.Brush());
    if (name == "ImagePaint-DrawLine") {
        auto x1 = c.Number("x1"), y1 = c.Number("y1"), x2 = c.Number("x2"), y2 = c.Number("y2");
        if (!x1 || !y1 || !x2 || !y2) {
            return false;
        }
        painter.drawLine(QPointF(c.X(*x1), c.Y(*y1)), QPointF(c.X(*x2), c.Y(*y2)));
        return true;
    }
    if (name == "ImagePaint-DrawPolyline") {
        painter.drawPolyline(c.Points());
        return true;
    }
    if (name == "ImagePaint-DrawPolygon") {
        painter.drawPolygon(c.Points(), Qt::OddEvenFill);
        return true;
    }
    if (name == "ImagePaint-DrawAnimatedText") {
        return DrawText(painter, c, time);
    }
    if (name == "ImagePaint-SetPen" || name == "ImagePaint-SetBrush") {
        return true;
    }
    auto box = c.Box("left", "top", "right", "bottom");
    if (!box) {
        return false;
    }
    if (name == "ImagePaint-DrawRectangle") {
        painter.drawRect(*box);
    } else if (name == "ImagePaint-DrawEllipse") {
        painter.drawEllipse(*box);
    } else if (name == "ImagePaint-DrawPie" || name == "ImagePaint-DrawSector") {
        painter.drawPath(SectorPath(*box, c.NumberOr("startangle", 0), c.NumberOr("sweepangle", 360),
                                    c.NumberOr("radiusratio", 0), name == "ImagePaint-DrawPie"));
    } else if (name == "ImagePaint-DrawImageFromFile") {
        return DrawPicture(painter, c, *box, QImage(ToQString(c.Text("filepath"))));
    } else if (name == "ImagePaint-DrawImageFromFileEx" || name == "ImagePaint-DrawImageFromStorage") {
        // The destination is the command's box; the source is the whole picture, from the file
        // or from the memory storage.
        std::string path = c.Text("filepath");
        if (!path.empty()) {
            return DrawPicture(painter, c, *box, QImage(ToQString(path)));
        }
        QString key = ToQString(c.Text("objectid"));
        return stored && DrawPicture(painter, c, *box, stored(key.toStdU16String()));
    } else {
        return false;
    }
    return true;
}

} // namespace

bool PaintCommands(QImage& image, const std::vector<PaintCommand>& commands, const StoredPicture& stored,
                   const SourcePicture& sources, double time)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PaintCommand& command : commands) {
        if (!PaintOne(painter, Command(command, image), stored, sources, time)) {
            return false;
        }
    }
    return true;
}
