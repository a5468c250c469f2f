/*
 * Implements the GDI+ Graphics class on top of Qt's QPainter, drawing onto a device context or
 * into the pixels of an Image. Setters, transforms and clip calls only change the DrawState in
 * data_; a drawing call then builds a short-lived Surface, which opens a painter and applies that
 * state to it. Text passes through Prepare, TextFont and Layout, which the drawing and measuring
 * calls share so that they agree on line breaks. The clip is mapped to surface coordinates when it
 * is set, so the transform must be in place before SetClip.
 */
#include "platform/gdiplus/GdiPlusQt.h"

#include "platform/win/gdi/GdiQt.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <map>
#include <optional>

namespace Gdiplus {

// The part of a graphics that Save copies and Restore puts back. It is a plain value: a field
// added here is saved and restored with no further code, but has no effect until Surface or the
// text code reads it.
struct DrawState
{
    // World to page coordinates; the page unit and scale are applied after it, in WorldToSurface.
    QTransform world;
    SmoothingMode smoothing = SmoothingModeDefault;
    InterpolationMode interpolation = InterpolationModeBilinear;
    PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
    TextRenderingHint textHint = TextRenderingHintSystemDefault;
    CompositingMode compositing = CompositingModeSourceOver;
    CompositingQuality compositingQuality = CompositingQualityDefault;
    Unit pageUnit = UnitDisplay;
    REAL pageScale = 1;
    std::optional<QPainterPath> clip; // surface coordinates
};

// Everything behind a Graphics: its target, the current state, the saved states and the temporary
// DC that GetHDC lends out for an image. The constructors set either dc or image.
struct GraphicsData
{
    HDC dc = nullptr;
    // Not owned. The image must outlive the graphics, whose destructor may still write pixels back
    // into it.
    Image* image = nullptr;
    DrawState state;
    // Keyed by rising ids, so map order is the order of the Save calls; Restore depends on that to
    // drop the later ones.
    std::map<UINT, DrawState> saved;
    UINT nextId = 1;
    // Set only between GetHDC and ReleaseHDC on an image graphics. The three handles belong
    // together: tempBitmap is selected into tempDC, and tempOld is what it displaced there.
    HDC tempDC = nullptr;
    HBITMAP tempBitmap = nullptr;
    HGDIOBJ tempOld = nullptr;
};

namespace {

// Scales page units to pixels at a fixed 96 dpi. With UnitInch and a page scale of 0.5, one unit
// is 96 * 0.5 = 48 pixels; units not listed in the switch count as pixels.
QTransform PageTransform(const DrawState& s)
{
    double k = 1;
    switch (s.pageUnit) {
    case UnitPoint:
        k = 96.0 / 72.0;
        break;
    case UnitInch:
        k = 96.0;
        break;
    case UnitDocument:
        k = 96.0 / 300.0;
        break;
    case UnitMillimeter:
        k = 96.0 / 25.4;
        break;
    default:
        break;
    }
    k *= s.pageScale;
    return QTransform::fromScale(k, k);
}

// Qt applies the left factor first, so a point goes through the world transform and then the page
// scale. A world translation of 10 under UnitInch therefore moves it 960 pixels.
QTransform WorldToSurface(const DrawState& s)
{
    return s.world * PageTransform(s);
}

// Tells Surface how much of the coordinate set-up an operation needs.
enum class Kind
{
    // World and page transform, plus the half-pixel shift when antialiasing.
    Shapes,
    // The transform without the half-pixel shift; the text calls use this kind too.
    Images,
    // No transform at all: coordinates are those of the surface. Clear uses it.
    Raw
};

// A painter on the graphics' surface for one operation, with the state applied.
class Surface
{
public:
    // Opens a painter on the DC or, failing that, on the image, and applies the state in an order
    // that matters: clip first, then transform. When neither target can be painted on, p_ stays
    // null and the caller must test the object before using it.
    Surface(GraphicsData* d, Kind kind)
    {
        // A painter begins with the application's font: on the application's thread, the first
        // painter makes it there, before any worker's painter reads it.
        Platform::EnsureFonts();
        // The DC wins over the image. An indexed image is left without a painter, in line with the
        // constructor that reports OutOfMemory for it.
        if (d->dc) {
            scope_.emplace(d->dc);
            p_ = scope_->Painter();
        } else if (d->image && !d->image->Data()->image.isNull() &&
                   !(d->image->Data()->format & PixelFormatIndexed)) {
            own_.emplace(&d->image->Data()->image);
            p_ = own_->isActive() ? &*own_ : nullptr;
        }
        if (!p_) {
            return;
        }
        const DrawState& s = d->state;
        // The stored path is already in surface coordinates, so it has to be set before the world
        // transform below, which would otherwise map it a second time. A clip already on the
        // painter is narrowed, not replaced, so drawing cannot escape the DC's own clip.
        if (s.clip) {
            p_->setClipPath(*s.clip, p_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        }
        bool aa = s.smoothing == SmoothingModeAntiAlias || s.smoothing == SmoothingModeHighQuality ||
                  s.smoothing == SmoothingModeAntiAlias8x8;
        if (kind != Kind::Raw) {
            QTransform t = WorldToSurface(s);
            // The shift is the right-hand factor, so it is applied after all scaling and stays
            // half a surface pixel whatever the zoom. The two pixel offset modes tested here ask
            // for half-way centres themselves and need no shift.
            if (kind == Kind::Shapes && aa && s.pixelOffset != PixelOffsetModeHalf &&
                s.pixelOffset != PixelOffsetModeHighQuality) {
                // Pixel centres lie on whole coordinates in GDI+; Qt's antialiased coverage puts
                // them half-way (its aliased rasterizer already rounds to whole coordinates).
                t = t * QTransform::fromTranslate(0.5, 0.5);
            }
            // The true argument combines t with the transform already on the painter: t acts
            // first, then the one that came with the DC.
            p_->setWorldTransform(t, true);
        }
        p_->setRenderHint(QPainter::Antialiasing, aa);
        p_->setRenderHint(QPainter::SmoothPixmapTransform,
                          s.interpolation != InterpolationModeNearestNeighbor);
        p_->setRenderHint(QPainter::TextAntialiasing,
                          s.textHint != TextRenderingHintSingleBitPerPixel &&
                              s.textHint != TextRenderingHintSingleBitPerPixelGridFit);
        // Source copy overwrites the target including its alpha; otherwise the colours are blended
        // over what is there.
        p_->setCompositionMode(s.compositing == CompositingModeSourceCopy
                                   ? QPainter::CompositionMode_Source
                                   : QPainter::CompositionMode_SourceOver);
    }
    QPainter* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    QPainter* get() const { return p_; }

private:
    // p_ points into whichever of these two is engaged. Painting ends when the Surface is
    // destroyed, so keep it a local of a single operation.
    std::optional<Gdi::PaintScope> scope_;
    std::optional<QPainter> own_;
    QPainter* p_ = nullptr;
};

// Translates a GDI+ pen into a Qt one. The pen's brush is preferred, so gradients and textures
// carry over; the plain colour serves when it has none.
QPen ToQPen(const Pen* pen)
{
    Color c;
    pen->GetColor(&c);
    QBrush brush = pen->GetBrush() ? pen->GetBrush()->Data()->brush : QBrush(ToQColor(c));
    REAL width = pen->GetWidth();
    // A width of zero or less becomes a cosmetic pen, which Qt draws one pixel wide whatever the
    // transform.
    QPen q(brush, width > 0 ? width : 0);
    q.setCosmetic(width <= 0);
    // A QPen has a single cap style for both ends of a line, and the start cap decides it. The
    // square and round anchors are drawn as the plain caps of that shape; other caps become flat.
    switch (pen->GetStartCap()) {
    case LineCapSquare:
    case LineCapSquareAnchor:
        q.setCapStyle(Qt::SquareCap);
        break;
    case LineCapRound:
    case LineCapRoundAnchor:
        q.setCapStyle(Qt::RoundCap);
        break;
    default:
        q.setCapStyle(Qt::FlatCap);
        break;
    }
    switch (pen->GetLineJoin()) {
    case LineJoinBevel:
        q.setJoinStyle(Qt::BevelJoin);
        break;
    case LineJoinRound:
        q.setJoinStyle(Qt::RoundJoin);
        break;
    // The two miter styles differ beyond the miter limit: SvgMiterJoin falls back to a bevel,
    // while MiterJoin cuts the corner off at the limit.
    case LineJoinMiterClipped:
        q.setJoinStyle(Qt::SvgMiterJoin);
        break;
    default:
        q.setJoinStyle(Qt::MiterJoin);
        break;
    }
    q.setMiterLimit(pen->MiterLimit());
    if (!pen->DashPattern().empty()) {
        QList<qreal> pattern;
        for (REAL v : pen->DashPattern()) {
            // Entries are multiples of the pen width in both libraries, so no conversion is
            // needed; a zero entry is raised to a tiny length.
            pattern << std::max<qreal>(v, 0.01);
        }
        q.setDashPattern(pattern);
        q.setDashOffset(pen->GetDashOffset());
        // Must come after the start cap has been handled, because Qt draws dash ends with the same
        // cap style as line ends.
        if (pen->GetDashCap() == DashCapRound) {
            q.setCapStyle(Qt::RoundCap);
        }
    }
    return q;
}

// Shrinks a rectangle by half the pen width so that an inset pen stays inside it. A pen of width 4
// on (0, 0, 100, 50) follows (2, 2, 96, 46), and its outer edge falls on the original bounds.
// Other alignments, and widths up to 1, leave the rectangle as it is.
QRectF Inset(const Pen* pen, REAL x, REAL y, REAL w, REAL h)
{
    QRectF r(x, y, w, h);
    if (pen->GetAlignment() == PenAlignmentInset && pen->GetWidth() > 1) {
        qreal k = pen->GetWidth() / 2.0;
        r.adjust(k, k, -k, -k);
    }
    return r;
}

QPolygonF Polygon(const PointF* points, INT count)
{
    QPolygonF poly;
    for (INT i = 0; i < count; ++i) {
        poly << QPointF(points[i].X, points[i].Y);
    }
    return poly;
}

QPolygonF Polygon(const Point* points, INT count)
{
    QPolygonF poly;
    for (INT i = 0; i < count; ++i) {
        poly << QPointF(points[i].X, points[i].Y);
    }
    return poly;
}

// Builds an arc, or a closed wedge for a pie. GDI+ angles run clockwise and Qt's
// counter-clockwise, hence the negated angles: in the box (0, 0, 100, 100), start 0 and sweep 90
// lead from (100, 50) down to (50, 100).
QPainterPath ArcPath(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep, bool pie)
{
    QRectF box(x, y, w, h);
    QPainterPath path;
    if (pie) {
        // Starting at the centre makes arcTo add the first straight edge by itself; closeSubpath
        // adds the second. An open arc must start on the curve instead, or it would gain such an
        // edge.
        path.moveTo(box.center());
    } else {
        path.arcMoveTo(box, -start);
    }
    path.arcTo(box, -start, -sweep);
    if (pie) {
        path.closeSubpath();
    }
    return path;
}

// ---- Text layout ---------------------------------------------------------------------------------

struct TextLayout
{
    // The lines as they are painted, after wrapping and trimming.
    std::vector<QString> lines;
    qreal lineHeight = 0;
    // Distance from the top of a line to its baseline, which is where QPainter places text.
    qreal ascent = 0;
    // Free space on each side of a line, in pixels; zero for a typographic format.
    qreal pad = 0;
    qreal width = 0; // widest line
    // UTF-16 units in the kept lines, which MeasureString hands out as codepointsFitted.
    int fitted = 0;
};

// Copies the font and adapts it to the text rendering hint. Drawing and measuring must both use
// this copy, since hinting can change the advance widths and with them the line breaks.
QFont TextFont(const Font* font, const DrawState& s)
{
    QFont f = font->Data()->font;
    switch (s.textHint) {
    case TextRenderingHintSingleBitPerPixel:
    case TextRenderingHintSingleBitPerPixelGridFit:
        f.setStyleStrategy(QFont::NoAntialias);
        f.setHintingPreference(QFont::PreferFullHinting);
        break;
    case TextRenderingHintAntiAlias:
        f.setHintingPreference(QFont::PreferNoHinting);
        break;
    default:
        f.setHintingPreference(QFont::PreferFullHinting);
        break;
    }
    return f;
}

// Turns the caller's characters into the text to lay out; a negative length means the string ends
// with a null. With a hotkey prefix mode set, the marker is removed, so later indexes count in the
// shortened text.
QString Prepare(const WCHAR* string, INT length, const StringFormat* format)
{
    QString s = length < 0 ? QString::fromUtf16(string) : QString::fromUtf16(string, length);
    if (format && format->GetHotkeyPrefix() != HotkeyPrefixNone) {
        QString out;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // Skipping the ampersand and then copying what follows gives "&File" as "File" and
            // "A&&B" as "A&B". One at the very end has nothing to mark and is kept.
            if (s[i] == u'&' && i + 1 < s.size()) {
                ++i;
            }
            out += s[i];
        }
        s = out;
    }
    return s;
}

// Breaks text into lines, limits them to the height and trims them. A width or height of zero or
// less means no limit in that direction. With room for seven equally wide characters, "one two
// three" becomes "one two" and "three". Empty text still yields one empty line, unless the line
// limit flag finds no room for it.
TextLayout Layout(const QString& text, const QFont& font, const StringFormat* format, qreal width,
                  qreal height)
{
    const StringFormat* f = format ? format : StringFormat::GenericDefault();
    QFontMetricsF fm(font);
    TextLayout out;
    LineMetrics(font, out.ascent, out.lineHeight);
    // A sixth of the em is taken off both sides before wrapping, so a 12 pixel font in a width of
    // 100 has 96 left for text.
    out.pad = f->Typographic() ? 0 : font.pixelSize() / 6.0;
    const bool wrap = width > 0 && !(f->GetFormatFlags() & StringFormatFlagsNoWrap);
    const qreal avail = width > 0 ? std::max<qreal>(0, width - 2 * out.pad) : 1e9;
    QString normalized = text;
    // Without this a Windows line break would leave a carriage return at the end of the line,
    // where it would be measured and drawn.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList paragraphs = normalized.split(u'\n');
    std::vector<QString> lines;
    for (const QString& para : paragraphs) {
        // Paragraphs that fit, including empty ones, skip the word loop; an empty one is kept so
        // that blank lines take up height.
        if (!wrap || fm.horizontalAdvance(para) <= avail) {
            lines.push_back(para);
            continue;
        }
        QString line;
        qsizetype i = 0;
        while (i < para.size()) {
            // A word is taken together with the blanks in front of it, so appending it to the line
            // keeps the original spacing.
            qsizetype j = i;
            while (j < para.size() && para[j] == u' ') {
                ++j;
            }
            while (j < para.size() && para[j] != u' ') {
                ++j;
            }
            QString word = para.mid(i, j - i);
            if (fm.horizontalAdvance(line + word) <= avail) {
                line += word;
            } else if (!line.isEmpty()) {
                lines.push_back(line);
                // The blanks that led the word are dropped at the wrap, so a continued line starts
                // flush.
                line = word.trimmed();
            } else {
                line = word;
            }
            // A word wider than the line breaks between characters.
            while (fm.horizontalAdvance(line) > avail && line.size() > 1) {
                // Searches down for the longest prefix that fits, but never below one character.
                // Each round therefore shortens the line and the loop ends even when nothing fits.
                // With room for four characters, "abcdefghij" gives "abcd", "efgh" and "ij".
                qsizetype n = line.size() - 1;
                while (n > 1 && fm.horizontalAdvance(line.left(n)) > avail) {
                    --n;
                }
                lines.push_back(line.left(n));
                line = line.mid(n);
            }
            i = j;
        }
        lines.push_back(line);
    }
    size_t maxLines = lines.size();
    if (height > 0 && out.lineHeight > 0) {
        bool limit = (f->GetFormatFlags() & StringFormatFlagsLineLimit) != 0;
        double n = height / out.lineHeight;
        // With the line limit flag only whole lines count, otherwise a partly visible last one is
        // kept: height 50 at line height 20 is 2.5 lines, giving 2 or 3. The small tolerance keeps
        // rounding noise from adding or losing a line when the height is an exact multiple.
        maxLines = static_cast<size_t>(limit ? std::floor(n + 1e-6) : std::ceil(n - 1e-6));
        // Without the flag at least one line is shown, however small the height.
        if (!limit && maxLines == 0) {
            maxLines = 1;
        }
    }
    StringTrimming trimming = f->GetTrimming();
    bool ellipsis = trimming == StringTrimmingEllipsisCharacter || trimming == StringTrimmingEllipsisWord ||
                    trimming == StringTrimmingEllipsisPath;
    if (lines.size() > maxLines) {
        QStringList rest;
        // Collects the last visible line and everything after it before the resize discards them.
        // Eliding the joined text lets the last line run up to the edge and end in an ellipsis
        // that stands for the cut lines.
        for (size_t k = maxLines > 0 ? maxLines - 1 : 0; k < lines.size(); ++k) {
            rest << lines[k];
        }
        lines.resize(maxLines);
        if (ellipsis && maxLines > 0) {
            lines.back() = fm.elidedText(
                rest.join(u' '), trimming == StringTrimmingEllipsisPath ? Qt::ElideMiddle : Qt::ElideRight,
                avail);
        }
    }
    // Catches lines that are too wide without having been cut by height, as happens when wrapping
    // is switched off.
    if (ellipsis && width > 0) {
        for (QString& line : lines) {
            if (fm.horizontalAdvance(line) > avail) {
                line = fm.elidedText(
                    line, trimming == StringTrimmingEllipsisPath ? Qt::ElideMiddle : Qt::ElideRight, avail);
            }
        }
    }
    for (const QString& line : lines) {
        out.width = std::max(out.width, fm.horizontalAdvance(line));
        out.fitted += static_cast<int>(line.size());
    }
    out.lines = std::move(lines);
    return out;
}

// Offset that places something of size used within room. For 40 in 100 it is 30 centred and 60 at
// the far side; when used is larger than room the result is negative and the content overhangs.
qreal AlignOffset(StringAlignment a, qreal room, qreal used)
{
    switch (a) {
    case StringAlignmentCenter:
        return (room - used) / 2;
    case StringAlignmentFar:
        return room - used;
    default:
        return 0;
    }
}

// Applies the colour key and the colour matrix to a copy of the pixels. With neither set, the
// source is returned unchanged and no conversion takes place.
QImage Attributed(const QImage& source, const ImageAttributes* attributes)
{
    if (!attributes || (!attributes->hasKey && !attributes->hasMatrix)) {
        return source;
    }
    // This format has 32 bits per pixel and colours not multiplied by alpha, which both the QRgb
    // access and the comparisons below rely on.
    QImage img = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            QRgb p = line[x];
            if (attributes->hasKey) {
                const Color& lo = attributes->keyLow;
                const Color& hi = attributes->keyHigh;
                if (qRed(p) >= lo.GetR() && qRed(p) <= hi.GetR() && qGreen(p) >= lo.GetG() &&
                    qGreen(p) <= hi.GetG() && qBlue(p) >= lo.GetB() && qBlue(p) <= hi.GetB()) {
                    // A pixel with all three channels inside the key range, limits included,
                    // becomes fully transparent and skips the matrix, whose constant row could
                    // make it visible again.
                    line[x] = 0;
                    continue;
                }
            }
            if (attributes->hasMatrix) {
                const auto& m = attributes->matrix.m;
                // Row vector times matrix, with the fifth entry of 1 bringing in the constant row.
                // Red 51 is 0.2; with a red factor of 0.5 and a red constant of 0.3 it becomes
                // 0.4, stored as 102.
                double in[5] = {qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0, qAlpha(p) / 255.0, 1.0};
                double outc[4];
                for (int c = 0; c < 4; ++c) {
                    outc[c] = 0;
                    for (int r = 0; r < 5; ++r) {
                        outc[c] += in[r] * m[r][c];
                    }
                }
                // Clamps before scaling, since the matrix may push a channel outside 0 to 1 and
                // qRgba keeps only the low eight bits of each value.
                auto to8 = [](double v) {
                    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
                };
                line[x] = qRgba(to8(outc[0]), to8(outc[1]), to8(outc[2]), to8(outc[3]));
            }
        }
    }
    return img;
}

} // namespace

// ---- Construction --------------------------------------------------------------------------------

Graphics::Graphics(HDC hdc) : data_(new GraphicsData)
{
    // An unusable handle is reported through lastStatus_; data_ exists in any case, so the setters
    // can still be called.
    data_->dc = hdc;
    if (!hdc || GetObjectType(reinterpret_cast<HGDIOBJ>(hdc)) == 0) {
        lastStatus_ = InvalidParameter;
    }
}

// Draws into the image's own pixels. A null or empty image gives InvalidParameter; an indexed one
// gives OutOfMemory, the status GDI+ is known to report for it.
Graphics::Graphics(Image* image) : data_(new GraphicsData)
{
    data_->image = image;
    if (!image || image->Data()->image.isNull()) {
        lastStatus_ = InvalidParameter;
    } else if (image->GetPixelFormat() & PixelFormatIndexed) {
        lastStatus_ = OutOfMemory;
    }
}

// A DC still on loan is released here, so what was drawn through it reaches the image and its
// handles are freed.
Graphics::~Graphics()
{
    if (data_->tempDC) {
        ReleaseHDC(data_->tempDC);
    }
}

// Returns the graphics' own DC when it has one. For an image it lends a memory DC on a copy of the
// pixels: GDI drawing reaches the image only in ReleaseHDC, which also overwrites whatever this
// graphics drew in the meantime.
HDC Graphics::GetHDC()
{
    if (data_->dc) {
        return data_->dc;
    }
    // Only one temporary DC can be on loan; a second request before ReleaseHDC gets null.
    if (!data_->image || data_->tempDC) {
        return nullptr;
    }
    data_->tempBitmap = Gdi::BitmapFromImage(
        data_->image->Data()->image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    data_->tempDC = CreateCompatibleDC(nullptr);
    data_->tempOld = SelectObject(data_->tempDC, data_->tempBitmap);
    return data_->tempDC;
}

// Copies the temporary bitmap back into the image and frees the handles. Any other DC is ignored,
// including the graphics' own one, so callers may pair GetHDC with this call for both kinds of
// target.
void Graphics::ReleaseHDC(HDC hdc)
{
    if (!hdc || hdc != data_->tempDC) {
        return;
    }
    QImage raw = Gdi::PictureOf(data_->tempBitmap);
    QImage& target = data_->image->Data()->image;
    // The rows are copied as raw bytes, so the pixels must first be in the image's own format.
    QImage back = raw.convertToFormat(target.format());
    // Bounded by both images in height and row length, so neither buffer is overrun if their
    // strides differ.
    for (int y = 0; y < back.height() && y < target.height(); ++y) {
        std::memcpy(target.scanLine(y), back.constScanLine(y),
                    static_cast<size_t>(std::min(back.bytesPerLine(), target.bytesPerLine())));
    }
    // The old object goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(data_->tempDC, data_->tempOld);
    DeleteDC(data_->tempDC);
    DeleteObject(data_->tempBitmap);
    data_->tempDC = nullptr;
    data_->tempBitmap = nullptr;
}

// ---- State ---------------------------------------------------------------------------------------

#define GDIPLUS_STATE(Name, Type, field)                                                                     \
    Status Graphics::Set##Name(Type value)                                                                   \
    {                                                                                                        \
        data_->state.field = value;                                                                          \
        return Ok;                                                                                           \
    }                                                                                                        \
    Type Graphics::Get##Name() const                                                                         \
    {                                                                                                        \
        return data_->state.field;                                                                           \
    }

// The setters store the value unchecked and return Ok; it takes effect in the next operation. A
// later change of page unit or scale does not move an existing clip, which is already in surface
// coordinates.
GDIPLUS_STATE(SmoothingMode, SmoothingMode, smoothing)
GDIPLUS_STATE(InterpolationMode, InterpolationMode, interpolation)
GDIPLUS_STATE(PixelOffsetMode, PixelOffsetMode, pixelOffset)
GDIPLUS_STATE(TextRenderingHint, TextRenderingHint, textHint)
GDIPLUS_STATE(CompositingMode, CompositingMode, compositing)
GDIPLUS_STATE(CompositingQuality, CompositingQuality, compositingQuality)
GDIPLUS_STATE(PageUnit, Unit, pageUnit)
GDIPLUS_STATE(PageScale, REAL, pageScale)
#undef GDIPLUS_STATE

Status Graphics::SetTransform(const Matrix* matrix)
{
    if (!matrix) {
        return InvalidParameter;
    }
    data_->state.world = ToQTransform(*matrix);
    return Ok;
}

Status Graphics::GetTransform(Matrix* matrix) const
{
    if (!matrix) {
        return InvalidParameter;
    }
    FromQTransform(data_->state.world, matrix);
    return Ok;
}

Status Graphics::ResetTransform()
{
    data_->state.world = QTransform();
    return Ok;
}

// Goes through a GDI+ Matrix so that its Multiply settles the order, then stores the result back
// as a QTransform. The translate, scale and rotate calls all end here.
Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order)
{
    if (!matrix) {
        return InvalidParameter;
    }
    Matrix m;
    FromQTransform(data_->state.world, &m);
    m.Multiply(matrix, order);
    data_->state.world = ToQTransform(m);
    return Ok;
}

// The order decides whether the offset is scaled: with a world scale of 2, moving by 10 shifts the
// origin by 20 when prepended and by 10 when appended.
Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    Matrix m(1, 0, 0, 1, dx, dy);
    return MultiplyTransform(&m, order);
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    Matrix m(sx, 0, 0, sy, 0, 0);
    return MultiplyTransform(&m, order);
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order)
{
    Matrix m;
    m.Rotate(angle);
    return MultiplyTransform(&m, order);
}

// ---- Clipping ------------------------------------------------------------------------------------

namespace {

// Stands in for the unbounded plane, which a QPainterPath cannot express, so that set operations
// also work when no clip is set. It is finite, centred on the origin.
QPainterPath Huge()
{
    QPainterPath p;
    p.addRect(QRectF(-4194304, -4194304, 8388608, 8388608));
    return p;
}

// Merges a path, already in surface coordinates, into the clip. With a current clip spanning 0 to
// 10 and a new one spanning 5 to 15, xor leaves 0 to 5 and 10 to 15, exclude leaves 0 to 5 and
// complement leaves 10 to 15.
void Combine(DrawState& s, const QPainterPath& surfacePath, CombineMode mode)
{
    // Having no clip means everything is visible, so excluding a shape then leaves the whole plane
    // with a hole in it.
    QPainterPath current = s.clip ? *s.clip : Huge();
    switch (mode) {
    case CombineModeReplace:
        s.clip = surfacePath;
        break;
    case CombineModeIntersect:
        s.clip = current.intersected(surfacePath);
        break;
    case CombineModeUnion:
        s.clip = current.united(surfacePath);
        break;
    case CombineModeXor:
        s.clip = current.united(surfacePath).subtracted(current.intersected(surfacePath));
        break;
    case CombineModeExclude:
        s.clip = current.subtracted(surfacePath);
        break;
    case CombineModeComplement:
        s.clip = surfacePath.subtracted(current);
        break;
    }
}

} // namespace

// Takes the other graphics' clip as it stands, in surface coordinates, without applying either
// transform. The conditional yields a copy of the path, so g may be this same graphics.
Status Graphics::SetClip(const Graphics* g, CombineMode combineMode)
{
    if (!g) {
        return InvalidParameter;
    }
    Combine(data_->state, g->data_->state.clip ? *g->data_->state.clip : Huge(), combineMode);
    return Ok;
}

// The rectangle is mapped with the transform in force now; changing the transform later leaves the
// clip where it is. Mapping it as a path keeps its true shape under rotation.
Status Graphics::SetClip(const RectF& rect, CombineMode combineMode)
{
    QPainterPath p;
    p.addRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    Combine(data_->state, WorldToSurface(data_->state).map(p), combineMode);
    return Ok;
}

Status Graphics::SetClip(const Rect& rect, CombineMode combineMode)
{
    return SetClip(RectF(rect), combineMode);
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode combineMode)
{
    if (!path) {
        return InvalidParameter;
    }
    Combine(data_->state, WorldToSurface(data_->state).map(path->Data()->path), combineMode);
    return Ok;
}

Status Graphics::SetClip(const Region* region, CombineMode combineMode)
{
    if (!region) {
        return InvalidParameter;
    }
    // An infinite region is not mapped: it covers the surface under any transform.
    if (region->Data()->infinite) {
        Combine(data_->state, Huge(), combineMode);
    } else {
        Combine(data_->state, WorldToSurface(data_->state).map(region->Data()->path), combineMode);
    }
    return Ok;
}

Status Graphics::ResetClip()
{
    data_->state.clip.reset();
    return Ok;
}

// Reports the bounds in world coordinates. They come from the clip if one is set, otherwise from
// the image's size or the DC's clip box.
Status Graphics::GetClipBounds(RectF* rect) const
{
    if (!rect) {
        return InvalidParameter;
    }
    QRectF b;
    if (data_->state.clip) {
        b = data_->state.clip->boundingRect();
    } else if (data_->image) {
        b = QRectF(0, 0, data_->image->GetWidth(), data_->image->GetHeight());
    } else {
        RECT r{0, 0, 0, 0};
        GetClipBox(data_->dc, &r);
        b = QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // Under a rotation this is the rectangle enclosing the mapped bounds, and so larger than the
    // visible area.
    QRectF w = WorldToSurface(data_->state).inverted().mapRect(b);
    *rect = RectF(static_cast<REAL>(w.x()), static_cast<REAL>(w.y()), static_cast<REAL>(w.width()),
                  static_cast<REAL>(w.height()));
    return Ok;
}

// No clip at all counts as unlimited, not as empty.
BOOL Graphics::IsClipEmpty() const
{
    return data_->state.clip && data_->state.clip->isEmpty();
}

// Tests the point against the clip alone, after mapping it to the surface; with no clip the answer
// is true for any point.
BOOL Graphics::IsVisible(REAL x, REAL y) const
{
    QPointF p = WorldToSurface(data_->state).map(QPointF(x, y));
    return !data_->state.clip || data_->state.clip->contains(p);
}

// Ids start at 1 and keep rising after a Restore, so the id of a dropped state is not handed out
// again for a newer one.
GraphicsState Graphics::Save()
{
    UINT id = data_->nextId++;
    data_->saved[id] = data_->state;
    return id;
}

// Returns to a saved state and forgets it along with all later ones. After saves 1, 2 and 3,
// restoring 2 leaves only 1; restoring 3 then gives InvalidParameter, and the next Save returns 4.
Status Graphics::Restore(GraphicsState state)
{
    auto it = data_->saved.find(state);
    if (it == data_->saved.end()) {
        return InvalidParameter;
    }
    data_->state = it->second;
    // The state has to be copied out before this, since erasing destroys the entry it points to.
    data_->saved.erase(it, data_->saved.end());
    return Ok;
}

GraphicsContainer Graphics::BeginContainer()
{
    return Save();
}

// Saves the state, then maps srcrect onto dstrect ahead of the current world transform. With
// source (0, 0, 100, 100) and destination (10, 10, 50, 50), the point (100, 100) lands on (60,
// 60). The returned id is a Save id, which EndContainer passes to Restore.
GraphicsContainer Graphics::BeginContainer(const RectF& dstrect, const RectF& srcrect, Unit)
{
    GraphicsContainer id = Save();
    // An empty source rectangle would divide by zero, so the state is saved but no mapping is
    // added.
    if (srcrect.Width != 0 && srcrect.Height != 0) {
        QTransform t = QTransform::fromTranslate(-srcrect.X, -srcrect.Y) *
                       QTransform::fromScale(dstrect.Width / srcrect.Width, dstrect.Height / srcrect.Height) *
                       QTransform::fromTranslate(dstrect.X, dstrect.Y);
        data_->state.world = t * data_->state.world;
    }
    return id;
}

Status Graphics::EndContainer(GraphicsContainer state)
{
    return Restore(state);
}

// ---- Drawing -------------------------------------------------------------------------------------

Status Graphics::Clear(const Color& color)
{
    // No transform, so the whole surface is covered whatever the world matrix is; the clip still
    // applies.
    Surface p(data_.get(), Kind::Raw);
    if (!p) {
        return lastStatus_ = InvalidParameter;
    }
    // Replaces the mode Surface has set, so that a translucent or transparent colour overwrites
    // the pixels and is not blended over them.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRectF(-4194304, -4194304, 8388608, 8388608), ToQColor(color));
    return Ok;
}

// Checks arguments at the top of a drawing method. It returns from the method that uses it, and
// records the failure in lastStatus_ as well.
#define GDIPLUS_NEEDS(object)                                                                                \
    if (!(object)) {                                                                                         \
        return lastStatus_ = InvalidParameter;                                                               \
    }

// The pattern the drawing methods below follow: check the arguments, open a Surface, draw if there
// is one. Unlike Clear, they return Ok even when there was nothing to paint on.
Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    GDIPLUS_NEEDS(pen);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    return Ok;
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2),
                    static_cast<REAL>(y2));
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count)
{
    GDIPLUS_NEEDS(pen && points && count >= 2);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->drawPolyline(Polygon(points, count));
    }
    return Ok;
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count)
{
    GDIPLUS_NEEDS(pen && points && count >= 2);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->drawPolyline(Polygon(points, count));
    }
    return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    GDIPLUS_NEEDS(pen);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        // drawRect also fills with the painter's current brush, so an outline needs it switched
        // off; the other outline methods do the same for closed shapes and paths.
        p->setBrush(Qt::NoBrush);
        p->drawRect(Inset(pen, x, y, width, height));
    }
    return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawRectangle(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                         static_cast<REAL>(height));
}

Status Graphics::DrawRectangles(const Pen* pen, const RectF* rects, INT count)
{
    GDIPLUS_NEEDS(pen && rects && count >= 0);
    // Each rectangle opens and closes its own painter through DrawRectangle; a count of zero draws
    // nothing and is accepted.
    for (INT i = 0; i < count; ++i) {
        DrawRectangle(pen, rects[i]);
    }
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    GDIPLUS_NEEDS(brush);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->fillRect(QRectF(x, y, width, height), brush->Data()->brush);
    }
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillRectangle(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                         static_cast<REAL>(height));
}

Status Graphics::FillRectangles(const Brush* brush, const RectF* rects, INT count)
{
    GDIPLUS_NEEDS(brush && rects && count >= 0);
    for (INT i = 0; i < count; ++i) {
        FillRectangle(brush, rects[i]);
    }
    return Ok;
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    GDIPLUS_NEEDS(pen);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(Inset(pen, x, y, width, height));
    }
    return Ok;
}

Status Graphics::DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawEllipse(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                       static_cast<REAL>(height));
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    GDIPLUS_NEEDS(brush);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        // Without this the painter's current pen would add an outline around the fill.
        p->setPen(Qt::NoPen);
        p->setBrush(brush->Data()->brush);
        p->drawEllipse(QRectF(x, y, width, height));
    }
    return Ok;
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillEllipse(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                       static_cast<REAL>(height));
}

Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle)
{
    GDIPLUS_NEEDS(pen);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->setBrush(Qt::NoBrush);
        // The false argument asks for the bare curve; DrawPie and FillPie pass true to get the
        // wedge closed through the centre.
        p->drawPath(ArcPath(x, y, width, height, startAngle, sweepAngle, false));
    }
    return Ok;
}

Status Graphics::DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle)
{
    GDIPLUS_NEEDS(pen);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->setBrush(Qt::NoBrush);
        p->drawPath(ArcPath(x, y, width, height, startAngle, sweepAngle, true));
    }
    return Ok;
}

Status Graphics::FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle)
{
    GDIPLUS_NEEDS(brush);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->fillPath(ArcPath(x, y, width, height, startAngle, sweepAngle, true), brush->Data()->brush);
    }
    return Ok;
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count)
{
    // Two points are enough for an outline, while FillPolygon asks for three, the fewest that
    // enclose an area.
    GDIPLUS_NEEDS(pen && points && count >= 2);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->setBrush(Qt::NoBrush);
        p->drawPolygon(Polygon(points, count));
    }
    return Ok;
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count)
{
    GDIPLUS_NEEDS(pen && points && count >= 2);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->setBrush(Qt::NoBrush);
        p->drawPolygon(Polygon(points, count));
    }
    return Ok;
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode fillMode)
{
    GDIPLUS_NEEDS(brush && points && count >= 3);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(Qt::NoPen);
        p->setBrush(brush->Data()->brush);
        // The fill mode matters where the outline crosses itself: in a five-pointed star drawn in
        // one stroke, winding fills the middle and odd-even leaves it open.
        p->drawPolygon(Polygon(points, count),
                       fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    }
    return Ok;
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count, FillMode fillMode)
{
    GDIPLUS_NEEDS(brush && points && count >= 3);
    // Converts the points to floating point so that a single overload does the filling. Checking
    // count first matters, as it sets the length of the range read here.
    std::vector<PointF> f(points, points + count);
    return FillPolygon(brush, f.data(), count, fillMode);
}

Status Graphics::DrawBezier(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4,
                            REAL y4)
{
    GDIPLUS_NEEDS(pen);
    QPainterPath path(QPointF(x1, y1));
    path.cubicTo(x2, y2, x3, y3, x4, y4);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
    }
    return Ok;
}

Status Graphics::DrawBeziers(const Pen* pen, const PointF* points, INT count)
{
    // The first point starts the path and each curve adds three, so the count must be 4, 7, 10 and
    // so on. Seven points give two curves, taken at i = 1 and i = 4.
    GDIPLUS_NEEDS(pen && points && count >= 4 && (count - 1) % 3 == 0);
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    for (INT i = 1; i + 2 < count; i += 3) {
        path.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X,
                     points[i + 2].Y);
    }
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
    }
    return Ok;
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    GDIPLUS_NEEDS(pen && path);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->setPen(ToQPen(pen));
        p->setBrush(Qt::NoBrush);
        p->drawPath(path->Data()->path);
    }
    return Ok;
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    GDIPLUS_NEEDS(brush && path);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        // fillPath uses the fill rule stored in the path itself, so no fill mode is passed.
        p->fillPath(path->Data()->path, brush->Data()->brush);
    }
    return Ok;
}

Status Graphics::FillRegion(const Brush* brush, const Region* region)
{
    GDIPLUS_NEEDS(brush && region);
    Surface p(data_.get(), Kind::Shapes);
    if (p) {
        p->fillPath(region->Data()->infinite ? Huge() : region->Data()->path, brush->Data()->brush);
    }
    return Ok;
}

// ---- Images --------------------------------------------------------------------------------------

namespace {

// The source pixels; a copy when the image is the surface itself.
QImage SourceOf(GraphicsData* d, Image* image)
{
    // Painting a surface onto itself would otherwise read pixels the same call is changing. For
    // other images the returned QImage shares its pixels, which costs no copy.
    if (d->image == image) {
        return image->Data()->image.copy();
    }
    return image->Data()->image;
}

} // namespace

// Draws at the physical size, converting the image's resolution to 96 dpi: 300 pixels at 150 dpi
// become 300 * 96 / 150 = 192 units wide.
Status Graphics::DrawImage(Image* image, REAL x, REAL y)
{
    GDIPLUS_NEEDS(image && !image->Data()->image.isNull());
    REAL w = image->GetWidth() * 96.0f / image->GetHorizontalResolution();
    REAL h = image->GetHeight() * 96.0f / image->GetVerticalResolution();
    return DrawImage(image, x, y, w, h);
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height)
{
    GDIPLUS_NEEDS(image && !image->Data()->image.isNull());
    // Taken before the Surface opens a painter, which may be on these very pixels.
    QImage src = SourceOf(data_.get(), image);
    Surface p(data_.get(), Kind::Images);
    if (p) {
        p->drawImage(QRectF(x, y, width, height), src, QRectF(0, 0, src.width(), src.height()));
    }
    return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                     static_cast<REAL>(height));
}

// Draws the image as a parallelogram. The three points are where its upper-left, upper-right and
// lower-left corners go; the fourth corner follows from them.
Status Graphics::DrawImage(Image* image, const PointF* destPoints, INT count)
{
    GDIPLUS_NEEDS(image && destPoints && count == 3 && !image->Data()->image.isNull());
    QImage src = SourceOf(data_.get(), image);
    Matrix m(RectF(0, 0, static_cast<REAL>(src.width()), static_cast<REAL>(src.height())), destPoints);
    Surface p(data_.get(), Kind::Images);
    if (p) {
        // Combined in front of the transform Surface has set: image pixels map to the
        // parallelogram first and then from world to surface, so the image itself is drawn at the
        // origin.
        p->setWorldTransform(ToQTransform(m), true);
        p->drawImage(QPointF(0, 0), src);
    }
    return Ok;
}

Status Graphics::DrawImage(Image* image, const Point* destPoints, INT count)
{
    // The points have to be checked before they are converted below; the image is checked by the
    // overload called.
    GDIPLUS_NEEDS(destPoints && count == 3);
    PointF f[3] = {destPoints[0], destPoints[1], destPoints[2]};
    return DrawImage(image, f, 3);
}

// The destination takes the size of the source part, so one source pixel covers one unit and the
// image's resolution plays no role, unlike in the overload without a source rectangle.
Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                           Unit unit)
{
    return DrawImage(image, RectF(x, y, srcwidth, srcheight), srcx, srcy, srcwidth, srcheight, unit);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                           Unit unit)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(srcx),
                     static_cast<REAL>(srcy), static_cast<REAL>(srcwidth), static_cast<REAL>(srcheight),
                     unit);
}

// The overload that the other source-rectangle versions lead to. Without attributes it draws
// straight from the source image.
Status Graphics::DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth,
                           REAL srcheight, Unit, const ImageAttributes* imageAttributes, void*, void*)
{
    GDIPLUS_NEEDS(image && !image->Data()->image.isNull());
    QImage src = SourceOf(data_.get(), image);
    QRectF source(srcx, srcy, srcwidth, srcheight);
    if (imageAttributes) {
        // Cuts out the whole pixels touched by the source rectangle, so only those are converted,
        // then shifts the rectangle to match. In a large enough image, (10.5, 4, 20, 20) cuts from
        // x = 10 with width 21, and the rectangle becomes (0.5, 0, 20, 20), keeping its fraction.
        QRect whole = source.toAlignedRect().intersected(src.rect());
        src = Attributed(src.copy(whole), imageAttributes);
        source.translate(-whole.x(), -whole.y());
    }
    Surface p(data_.get(), Kind::Images);
    if (p) {
        p->drawImage(QRectF(destRect.X, destRect.Y, destRect.Width, destRect.Height), src, source);
    }
    return Ok;
}

Status Graphics::DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth,
                           INT srcheight, Unit unit, const ImageAttributes* imageAttributes, void* callback,
                           void* callbackData)
{
    return DrawImage(image, RectF(destRect), static_cast<REAL>(srcx), static_cast<REAL>(srcy),
                     static_cast<REAL>(srcwidth), static_cast<REAL>(srcheight), unit, imageAttributes,
                     callback, callbackData);
}

Status Graphics::DrawImage(Image* image, const RectF& destRect, const RectF& sourceRect, Unit unit,
                           const ImageAttributes* imageAttributes)
{
    return DrawImage(image, destRect, sourceRect.X, sourceRect.Y, sourceRect.Width, sourceRect.Height, unit,
                     imageAttributes);
}

// ---- Text ----------------------------------------------------------------------------------------

namespace {

// Paints laid-out lines downwards from top. With fromOrigin, left is the point each line is
// aligned to and room is not read; otherwise left and room describe the box the lines are aligned
// in.
void PaintLines(QPainter* p, const TextLayout& layout, const QFont& font, const Brush* brush, qreal left,
                qreal top, qreal room, StringAlignment align, bool fromOrigin)
{
    p->setFont(font);
    // Qt draws text with the pen, so the brush is wrapped in one; gradients then apply to the
    // letters.
    p->setPen(QPen(brush->Data()->brush, 0));
    QFontMetricsF fm(font);
    qreal y = top;
    for (const QString& line : layout.lines) {
        qreal w = fm.horizontalAdvance(line);
        qreal x;
        if (fromOrigin) {
            // Around a point, the pad separates text and point at the near and far side; centred
            // text has equal pads on both sides, which cancel out. Far-aligned text 40 wide with a
            // pad of 2 at 100 starts at 58 and ends at 98.
            x = align == StringAlignmentNear
                    ? left + layout.pad
                    : (align == StringAlignmentCenter ? left - w / 2 : left - w - layout.pad);
        } else {
            // Aligned in the space between the pads: for a room of 100, a pad of 2 and a line of
            // 40, centring gives 2 + (96 - 40) / 2 = 30.
            x = left + layout.pad + AlignOffset(align, room - 2 * layout.pad, w);
        }
        p->drawText(QPointF(x, y + layout.ascent), line);
        y += layout.lineHeight;
    }
}

} // namespace

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                            const Brush* brush)
{
    return DrawString(string, length, font, origin, nullptr, brush);
}

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                            const StringFormat* stringFormat, const Brush* brush)
{
    GDIPLUS_NEEDS(string && font && brush);
    const StringFormat* f = stringFormat ? stringFormat : StringFormat::GenericDefault();
    QFont q = TextFont(font, data_->state);
    // Zero width and height switch off wrapping and the line limit, so only line breaks in the
    // text start a new line.
    TextLayout layout = Layout(Prepare(string, length, f), q, f, 0, 0);
    qreal total = layout.lineHeight * static_cast<qreal>(layout.lines.size());
    // Line alignment works around the point: two lines of height 20 at Y = 100 start at 80 when
    // centred and at 60 when far.
    qreal top = origin.Y - (f->GetLineAlignment() == StringAlignmentCenter ? total / 2
                            : f->GetLineAlignment() == StringAlignmentFar  ? total
                                                                           : 0);
    // Opened as Images so that glyphs are not moved by the half-pixel shift meant for shapes.
    Surface p(data_.get(), Kind::Images);
    if (p) {
        PaintLines(p.get(), layout, q, brush, origin.X, top, 0, f->GetAlignment(), true);
    }
    return Ok;
}

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                            const StringFormat* stringFormat, const Brush* brush)
{
    GDIPLUS_NEEDS(string && font && brush);
    const StringFormat* f = stringFormat ? stringFormat : StringFormat::GenericDefault();
    // A rectangle with neither width nor height is only a point, and alignment then works around
    // it.
    if (layoutRect.Width <= 0 && layoutRect.Height <= 0) {
        return DrawString(string, length, font, PointF(layoutRect.X, layoutRect.Y), f, brush);
    }
    QFont q = TextFont(font, data_->state);
    TextLayout layout = Layout(Prepare(string, length, f), q, f, layoutRect.Width, layoutRect.Height);
    qreal total = layout.lineHeight * static_cast<qreal>(layout.lines.size());
    qreal top = layoutRect.Y +
                (layoutRect.Height > 0 ? AlignOffset(f->GetLineAlignment(), layoutRect.Height, total) : 0);
    Surface p(data_.get(), Kind::Images);
    if (p) {
        // Set after the transform, so the rectangle is in world coordinates, and intersected to
        // keep the graphics' own clip in force. It needs both dimensions; with one missing there
        // is no closed box to clip to.
        if (!(f->GetFormatFlags() & StringFormatFlagsNoClip) && layoutRect.Width > 0 &&
            layoutRect.Height > 0) {
            p->setClipRect(QRectF(layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height),
                           Qt::IntersectClip);
        }
        // Without a width, the box is as wide as the widest line plus its pads, so alignment still
        // lines the shorter lines up against that one.
        PaintLines(p.get(), layout, q, brush, layoutRect.X, top,
                   layoutRect.Width > 0 ? layoutRect.Width : layout.width + 2 * layout.pad, f->GetAlignment(),
                   false);
    }
    return Ok;
}

// Measures with the same font and layout as DrawString, so the result depends on the current text
// rendering hint. The last two outputs are optional; the box includes the pad on both sides.
Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                               const StringFormat* stringFormat, RectF* boundingBox, INT* codepointsFitted,
                               INT* linesFilled) const
{
    if (!string || !font || !boundingBox) {
        return lastStatus_ = InvalidParameter;
    }
    const StringFormat* f = stringFormat ? stringFormat : StringFormat::GenericDefault();
    QFont q = TextFont(font, data_->state);
    TextLayout layout = Layout(Prepare(string, length, f), q, f, layoutRect.Width, layoutRect.Height);
    qreal w = layout.width + 2 * layout.pad;
    qreal h = layout.lineHeight * static_cast<qreal>(layout.lines.size());
    // The box is cut to the layout rectangle before it is aligned. Text 40 wide with a pad of 2
    // measures 44 and, centred in 100, starts at 28, which puts the painted text at 30.
    if (layoutRect.Width > 0) {
        w = std::min<qreal>(w, layoutRect.Width);
    }
    if (layoutRect.Height > 0) {
        h = std::min<qreal>(h, layoutRect.Height);
    }
    qreal x = layoutRect.X + (layoutRect.Width > 0 ? AlignOffset(f->GetAlignment(), layoutRect.Width, w) : 0);
    qreal y =
        layoutRect.Y + (layoutRect.Height > 0 ? AlignOffset(f->GetLineAlignment(), layoutRect.Height, h) : 0);
    *boundingBox =
        RectF(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
    if (codepointsFitted) {
        *codepointsFitted = layout.fitted;
    }
    if (linesFilled) {
        *linesFilled = static_cast<INT>(layout.lines.size());
    }
    return Ok;
}

// Measures at the origin and keeps only the size. The size is written whatever the status, so
// callers should look at the returned status first.
Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const SizeF& layoutRectSize,
                               const StringFormat* stringFormat, SizeF* size, INT* codepointsFitted,
                               INT* linesFilled) const
{
    if (!size) {
        return lastStatus_ = InvalidParameter;
    }
    RectF box;
    Status s = MeasureString(string, length, font, RectF(0, 0, layoutRectSize.Width, layoutRectSize.Height),
                             stringFormat, &box, codepointsFitted, linesFilled);
    *size = SizeF(box.Width, box.Height);
    return s;
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                               const StringFormat* stringFormat, RectF* boundingBox) const
{
    Status s =
        MeasureString(string, length, font, RectF(origin.X, origin.Y, 0, 0), stringFormat, boundingBox);
    // An unbounded rectangle gives no room to align in, so the box is moved here to sit around the
    // point as DrawString paints it. The box is two pads wider than the text, which matches the
    // pad handling in PaintLines.
    if (s == Ok && stringFormat) {
        if (stringFormat->GetAlignment() == StringAlignmentCenter) {
            boundingBox->X -= boundingBox->Width / 2;
        } else if (stringFormat->GetAlignment() == StringAlignmentFar) {
            boundingBox->X -= boundingBox->Width;
        }
        if (stringFormat->GetLineAlignment() == StringAlignmentCenter) {
            boundingBox->Y -= boundingBox->Height / 2;
        } else if (stringFormat->GetLineAlignment() == StringAlignmentFar) {
            boundingBox->Y -= boundingBox->Height;
        }
    }
    return s;
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                               RectF* boundingBox) const
{
    return MeasureString(string, length, font, layoutRect, nullptr, boundingBox);
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                               RectF* boundingBox) const
{
    return MeasureString(string, length, font, origin, nullptr, boundingBox);
}

// Gives the area covered by each range set on the format, using the positions at which DrawString
// paints the text in the same rectangle. A range that spans several lines yields a region of
// several rectangles.
Status Graphics::MeasureCharacterRanges(const WCHAR* string, INT length, const Font* font,
                                        const RectF& layoutRect, const StringFormat* stringFormat,
                                        INT regionCount, Region* regions) const
{
    // The caller provides the array, so its size must match the number of ranges exactly; a null
    // format is refused because the ranges come from it.
    if (!string || !font || !stringFormat || !regions ||
        regionCount != stringFormat->GetMeasurableCharacterRangeCount()) {
        return lastStatus_ = InvalidParameter;
    }
    const StringFormat* f = stringFormat;
    QFont q = TextFont(font, data_->state);
    const QString text = Prepare(string, length, f);
    TextLayout layout = Layout(text, q, f, layoutRect.Width, layoutRect.Height);
    QFontMetricsF fm(q);
    const qreal total = layout.lineHeight * static_cast<qreal>(layout.lines.size());
    const qreal top =
        layoutRect.Y +
        (layoutRect.Height > 0 ? AlignOffset(f->GetLineAlignment(), layoutRect.Height, total) : 0);
    const qreal room = layoutRect.Width > 0 ? layoutRect.Width : layout.width + 2 * layout.pad;
    // Where each line starts in the text: the lines are pieces of it in order, with the blanks
    // and line breaks at the wraps left out.
    std::vector<qsizetype> starts;
    qsizetype cursor = 0;
    for (const QString& line : layout.lines) {
        // Searching from the end of the previous line skips the dropped blanks and breaks: for
        // "one two three" wrapped after "two", the starts are 0 and 8. A line altered by an
        // ellipsis may not be found and is then placed at the cursor.
        const qsizetype at = line.isEmpty() ? cursor : text.indexOf(line, cursor);
        starts.push_back(at < 0 ? cursor : at);
        cursor = (at < 0 ? cursor : at) + line.size();
    }
    const std::vector<CharacterRange>& ranges = f->MeasurableCharacterRanges();
    for (INT r = 0; r < regionCount; ++r) {
        // A default GDI+ region is infinite, and a union with that would stay infinite.
        regions[r].MakeEmpty();
        // Counted in the prepared text, where hotkey markers are already gone.
        const qsizetype first = ranges[size_t(r)].First;
        const qsizetype last = first + ranges[size_t(r)].Length;
        for (size_t k = 0; k < layout.lines.size(); ++k) {
            const QString& line = layout.lines[k];
            // Intersects the range with the line. In the example above, a range at 4 of length 9
            // covers 4 to 7 on the first line and 8 to 13 on the second; lines it does not touch
            // are skipped.
            const qsizetype from = std::max(first, starts[k]);
            const qsizetype to = std::min(last, starts[k] + line.size());
            if (from >= to) {
                continue;
            }
            const qreal left =
                layoutRect.X + layout.pad +
                AlignOffset(f->GetAlignment(), room - 2 * layout.pad, fm.horizontalAdvance(line));
            // Both edges are measured as the width of the text from the start of the line, so they
            // follow the advances of the characters in front of them.
            const qreal x0 = left + fm.horizontalAdvance(line.left(from - starts[k]));
            const qreal x1 = left + fm.horizontalAdvance(line.left(to - starts[k]));
            const qreal y = top + layout.lineHeight * static_cast<qreal>(k);
            regions[r].Union(RectF(static_cast<REAL>(x0), static_cast<REAL>(y), static_cast<REAL>(x1 - x0),
                                   static_cast<REAL>(layout.lineHeight)));
        }
    }
    return Ok;
}

} // namespace Gdiplus
