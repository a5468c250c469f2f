#include "suite/QivPictureLab3/ImagePaint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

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
    QRectF target = local;
    if (scaleType == 0x110 || scaleType == 0x1110) {
        // Fit (0x110) or fill and crop (0x1110), keeping the picture's aspect.
        QSizeF size = picture.size();
        size.scale(local.size(), scaleType == 0x110 ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        if (scaleType == 0x110) {
            target = QRectF(QPointF(), size);
            target.moveCenter(local.center());
        } else {
            QSizeF visible(local.width() * picture.width() / size.width(),
                           local.height() * picture.height() / size.height());
            source = QRectF(QPointF(), visible);
            source.moveCenter(QRectF(picture.rect()).center());
        }
    }
    painter.drawImage(target, picture, source);
    painter.restore();
    return true;
}

// The text along the ellipse of the box, from the start angle (degrees, clockwise on the
// screen from +x), each character turned along the curve, spaced by its advance.
void DrawRoundText(QPainter& painter, const QRectF& box, double start, const QString& text)
{
    QFontMetricsF metrics(painter.font());
    double rx = box.width() / 2, ry = box.height() / 2;
    double angle = start * M_PI / 180;
    for (QChar ch : text) {
        double x = box.center().x() + rx * std::cos(angle);
        double y = box.center().y() + ry * std::sin(angle);
        // The tangent direction, turned so the letters stand outside the curve.
        double tangent = std::atan2(ry * std::cos(angle), -rx * std::sin(angle)) * 180 / M_PI + 180;
        painter.save();
        painter.translate(x, y);
        painter.rotate(tangent);
        painter.drawText(QPointF(0, 0), QString(ch));
        painter.restore();
        double radius = std::hypot(rx * std::sin(angle), ry * std::cos(angle));
        angle += radius > 0 ? metrics.horizontalAdvance(ch) / radius : 0;
    }
}

bool DrawText(QPainter& painter, const Command& c)
{
    auto box = c.Box("rect-left", "rect-top", "rect-right", "rect-bottom");
    std::string text = c.Text("text");
    // Fonts need the application object of the process: without one no text is drawn.
    if (!box || text.empty() || !QGuiApplication::instance()) {
        return true;
    }
    QFont font(ToQString(c.Text("font-name").empty() ? "DejaVu Sans" : c.Text("font-name")));
    font.setPixelSize(std::max(1, int(c.X(c.NumberOr("font-size", 0.05)))));
    font.setBold(c.NumberOr("font-bold", 0) != 0);
    font.setItalic(c.NumberOr("font-italic", 0) != 0);
    font.setUnderline(c.NumberOr("font-underline", 0) != 0);
    font.setStrikeOut(c.NumberOr("font-strikeout", 0) != 0);
    painter.save();
    painter.setFont(font);
    // The fill colour, else the pen's, else black. A command that gives a brush type and no
    // "solid" switch (the builder's placeholder text) fills with its brush.
    QColor color = Qt::black;
    if (c.NumberOr("solid", 0) != 0 || (!c.Number("solid") && c.Number("brush-type"))) {
        color = c.Color("brush-color1", "brush-alpha1", 255);
    } else if (c.Number("pen-color")) {
        color = c.Color("pen-color", "pen-alpha", 255);
    }
    painter.setPen(color);
    if (auto start = c.Number("ellipse-startangle")) {
        DrawRoundText(painter, *box, *start, ToQString(text));
        painter.restore();
        return true;
    }
    painter.translate(box->center());
    painter.rotate(-c.NumberOr("font-angle", 0));
    QRectF local(-box->width() / 2, -box->height() / 2, box->width(), box->height());
    painter.drawText(local, Qt::AlignCenter | Qt::TextWordWrap, ToQString(text));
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

bool PaintOne(QPainter& painter, const Command& c, const StoredPicture& stored, const SourcePicture& sources)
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
        return DrawText(painter, c);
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
                   const SourcePicture& sources)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PaintCommand& command : commands) {
        if (!PaintOne(painter, Command(command, image), stored, sources)) {
            return false;
        }
    }
    return true;
}
