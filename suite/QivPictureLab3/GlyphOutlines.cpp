#include "suite/QivPictureLab3/GlyphOutlines.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <mutex>
#include <string>

namespace {

// One FreeType library for the process; opening and closing faces and every fontconfig call go
// through this lock (the library is not safe for concurrent use; a face is used by its owner).
std::mutex& LibraryLock()
{
    static std::mutex lock;
    return lock;
}

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            made = nullptr;
        }
        return made;
    }();
    return library;
}

struct MatchedFile
{
    std::string path;
    int index = 0;
    bool bold = false;
    bool italic = false;
};

// The component's own fontconfig configuration, loaded once and kept for the process (held
// here, so it is never taken for a leak).
FcConfig* Fonts()
{
    static FcConfig* config = FcInitLoadConfigAndFonts();
    return config;
}

// The font file fontconfig chooses for the face, as it would for any program asking by name
// ("Arial" becomes its metric-compatible replacement).
bool MatchFile(const TextFace& face, MatchedFile& file)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) {
        return false;
    }
    const QByteArray family = face.family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, face.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, face.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(Fonts(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(Fonts(), pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        return false;
    }
    FcChar8* path = nullptr;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        file.path = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        file.index = index;
        file.bold = weight >= FC_WEIGHT_DEMIBOLD;
        file.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

constexpr double kFixed = 64.0; // FreeType's 26.6 fixed point

struct PathBuilder
{
    QPainterPath* path;
    double x;
};

QPointF ToPoint(const FT_Vector* v, const PathBuilder* b)
{
    return QPointF(b->x + v->x / kFixed, -v->y / kFixed);
}

int MoveTo(const FT_Vector* to, void* user)
{
    auto* b = static_cast<PathBuilder*>(user);
    b->path->closeSubpath();
    b->path->moveTo(ToPoint(to, b));
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto* b = static_cast<PathBuilder*>(user);
    b->path->lineTo(ToPoint(to, b));
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* b = static_cast<PathBuilder*>(user);
    b->path->quadTo(ToPoint(control, b), ToPoint(to, b));
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* b = static_cast<PathBuilder*>(user);
    b->path->cubicTo(ToPoint(c1, b), ToPoint(c2, b), ToPoint(to, b));
    return 0;
}

} // namespace

struct GlyphOutlines::Face
{
    FT_Face face = nullptr;
    // Weight and slant the file lacks are made from the outlines.
    bool embolden = false;
    bool oblique = false;
    double pixelSize = 12;
};

GlyphOutlines::GlyphOutlines(const TextFace& face)
{
    std::lock_guard<std::mutex> guard(LibraryLock());
    MatchedFile file;
    if (!Fonts() || !Library() || !MatchFile(face, file)) {
        return;
    }
    auto opened = std::make_unique<Face>();
    if (FT_New_Face(Library(), file.path.c_str(), file.index, &opened->face) != 0) {
        return;
    }
    opened->pixelSize = std::max(1.0, face.pixelSize);
    if (FT_Set_Char_Size(opened->face, 0, FT_F26Dot6(opened->pixelSize * kFixed), 72, 72) != 0) {
        FT_Done_Face(opened->face);
        return;
    }
    opened->embolden = face.bold && !file.bold;
    opened->oblique = face.italic && !file.italic;
    face_ = std::move(opened);
}

GlyphOutlines::~GlyphOutlines()
{
    if (face_ && face_->face) {
        std::lock_guard<std::mutex> guard(LibraryLock());
        FT_Done_Face(face_->face);
    }
}

bool GlyphOutlines::IsValid() const
{
    return face_ != nullptr;
}

double GlyphOutlines::Ascent() const
{
    return face_ ? face_->face->size->metrics.ascender / kFixed : 0;
}

double GlyphOutlines::Descent() const
{
    return face_ ? -face_->face->size->metrics.descender / kFixed : 0;
}

double GlyphOutlines::LineSpacing() const
{
    return face_ ? face_->face->size->metrics.height / kFixed : 0;
}

double GlyphOutlines::Advance(const QString& text) const
{
    if (!face_) {
        return 0;
    }
    double advance = 0;
    for (char32_t ch : text.toUcs4()) {
        if (FT_Load_Char(face_->face, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            advance += face_->face->glyph->advance.x / kFixed;
        }
    }
    if (face_->embolden) {
        advance += text.size() * face_->pixelSize / 24;
    }
    return advance;
}

QPainterPath GlyphOutlines::Path(const QString& text) const
{
    QPainterPath path;
    if (!face_) {
        return path;
    }
    path.setFillRule(Qt::WindingFill);
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    PathBuilder builder{&path, 0};
    const FT_Pos strength = FT_Pos(face_->pixelSize / 24 * kFixed);
    for (char32_t ch : text.toUcs4()) {
        if (FT_Load_Char(face_->face, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
            continue;
        }
        FT_GlyphSlot glyph = face_->face->glyph;
        double advance = glyph->advance.x / kFixed;
        if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (face_->embolden) {
                FT_Outline_Embolden(&glyph->outline, strength);
                advance += face_->pixelSize / 24;
            }
            if (face_->oblique) {
                // A slant of about 12 degrees, as fonts without an italic are usually shown.
                FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
                FT_Outline_Transform(&glyph->outline, &shear);
            }
            FT_Outline_Decompose(&glyph->outline, &funcs, &builder);
            path.closeSubpath();
        }
        builder.x += advance;
    }
    return path;
}
